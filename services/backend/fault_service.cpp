/*
 * Each request is recorded, then checked against the rules in the order they were added. The first
 * rule naming its operation supplies the reply, and a request with no rule goes to the wrapped
 * service.
 */
#include "services/backend/fault_service.h"

#include <algorithm>

namespace backend {

void FaultService::fail(std::string opName, std::string status, std::string error, std::string message,
                        int times) {
    respond(std::move(opName), Reply::fail(std::move(status), std::move(message), std::move(error)), times);
}

void FaultService::respond(std::string opName, Reply reply, int times) {
    rules_.push_back(Rule{std::move(opName), std::move(reply), times});
}

void FaultService::loseReply(std::string opName, int times) {
    rules_.push_back(Rule{std::move(opName), Reply::fail("503", "connection lost"), times, true});
}

void FaultService::clear() {
    rules_.clear();
}

int FaultService::calls(std::string_view opName) const {
    return static_cast<int>(
        std::count_if(seen_.begin(), seen_.end(), [&](const Request& r) { return r.op == opName; }));
}

Reply FaultService::call(const Request& request) {
    seen_.push_back(request);
    for (auto it = rules_.begin(); it != rules_.end(); ++it) {
        if (it->op != request.op) continue;
        Reply r = it->reply;
        const bool serve = it->afterServing;
        // A positive count drops by one per match and the rule goes at zero; -1 never runs down.
        // Erasing invalidates the iterator, so the reply and flag are copied out first.
        if (it->times > 0 && --it->times == 0) rules_.erase(it);
        if (serve) inner_.call(request);
        return r;
    }
    return inner_.call(request);
}

} // namespace backend
