// Test double: wraps a real service and answers chosen calls with an injected failure (any status
// code, error name and message), so every failure path of a caller can be driven from a test.
//     backend::FaultService faults(real);
//     backend::attach(world, faults);
//     faults.fail(backend::op::kTransactionWrite, "413", "", "row too big");   // the next call only
//     faults.fail(backend::op::kTokenLogin, "401", "BadUnauthorizedException", "", FaultService::kAlways);
//     faults.loseReply(backend::op::kSettleMatch);   // served, but the reply never comes back
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "services/backend/service.h"

namespace backend {

class FaultService : public Service {
  public:
    static constexpr int kAlways = -1;

    explicit FaultService(Service& inner) : inner_(inner) {}

    // The next `times` calls of `opName` (kAlways: every call) answer this failure; the request does
    // not reach the real service. Later rules for the same operation queue behind earlier ones.
    void fail(std::string opName, std::string status, std::string error = {}, std::string message = {},
              int times = 1);
    // Same, with any reply (a success with a made-up body, say).
    void respond(std::string opName, Reply reply, int times = 1);
    // The next `times` calls of `opName` reach the real service and are served, but their replies are
    // lost on the way back (answered "503" as a dropped connection is).
    void loseReply(std::string opName, int times = 1);
    void clear();

    int calls(std::string_view opName) const; // requests seen for that operation
    const std::vector<Request>& requests() const { return seen_; }

    Reply call(const Request& request) override;

  private:
    struct Rule {
        std::string op;
        Reply reply;
        int times;
        bool afterServing = false;
    };
    Service& inner_;
    std::vector<Rule> rules_;
    std::vector<Request> seen_;
};

} // namespace backend
