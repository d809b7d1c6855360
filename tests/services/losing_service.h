// A back end whose replies to transaction writes (or another chosen operation) can be lost: the call
// is carried out, the caller hears "504". For proving that a retried write spends once.
#pragma once

#include <string>

#include "services/backend/service.h"

namespace betest {

// Passes every call on; the chosen number of calls of `op` are carried out and their replies lost.
class LosingService : public backend::Service {
  public:
    explicit LosingService(backend::Service& inner, std::string op = backend::op::kTransactionWrite)
        : inner_(inner), op_(std::move(op)) {}
    int lose = 0, writes = 0; // replies still to lose; calls of `op` seen
    backend::Reply call(const backend::Request& q) override {
        backend::Reply r = inner_.call(q);
        if (q.op == op_) {
            ++writes;
            if (lose > 0) {
                --lose;
                return backend::Reply::fail("504", "no answer");
            }
        }
        return r;
    }

  private:
    backend::Service& inner_;
    std::string op_;
};

} // namespace betest
