/*
 * Callers on any thread append records to a queue, and one worker thread sends them to the back
 * end in the order they were given. The queue and the stop flag share one mutex, and one condition
 * variable wakes the worker for new work and for the stop. The mutex is released during a call to
 * the back end, so a slow call doesn't hold up the callers.
 */
#include "services/rooms/record_courier.h"

#include <nlohmann/json.hpp>

namespace rooms {

// A record is capped at its escaped length; the request's envelope (the call, its seal) is small.
static_assert(kMaxRecordBytes + 8 * 1024 <= backend::kMaxRequestBytes,
              "a full room record must still fit in one request to the back end");

// thread_ is the last member declared, so the queue, the mutex and the service exist before run()
// touches them.
RecordCourier::RecordCourier(backend::NetworkServiceSettings backend,
                             std::function<void(const std::string&)> log)
    : service_(std::move(backend)), log_(std::move(log)), thread_([this] { run(); }) {}

RecordCourier::~RecordCourier() {
    {
        std::lock_guard g(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void RecordCourier::give(SealedRecord record) {
    {
        std::lock_guard g(lock_);
        queue_.push_back(std::move(record));
    }
    wake_.notify_all();
}

RecordHandOver RecordCourier::handOver() {
    return [this](SealedRecord r) { give(std::move(r)); };
}

void RecordCourier::run() {
    for (;;) {
        SealedRecord r;
        {
            std::unique_lock g(lock_);
            wake_.wait(g, [&] { return stopping_ || !queue_.empty(); });
            // The wait is over and nothing is queued, so this is the stop; records still queued at
            // that point are sent first.
            if (queue_.empty()) return;
            r = std::move(queue_.front());
            queue_.pop_front();
        }
        const std::string first = r.text.substr(0, r.text.find('\n'));
        const nlohmann::json head = nlohmann::json::parse(first, nullptr, false);
        const std::string id = head.is_object() ? head.value("id", std::string("?")) : std::string("?");
        backend::Request q(backend::op::kMatchRecord, {}, {{"record", r.text}, {"seal", r.seal}});
        for (int t = 1;; ++t) {
            const backend::Reply reply = service_.call(q);
            if (reply.ok()) {
                if (log_) log_("record " + id + " handed to the back end");
                break;
            }
            // Only a missing connection is worth another try. With 5 tries 2000 ms apart, the
            // fifth failure ends it after four waits.
            if (!backend::isNoConnection(reply) || t >= kTries) {
                if (log_)
                    log_("record " + id + " not taken by the back end: " + reply.status + " " +
                         reply.message);
                break;
            }
            std::unique_lock g(lock_);
            // New records also notify wake_, but the predicate looks only at stopping_, so they
            // don't cut the wait short. Once stopping_ is set this returns at once, which leaves
            // each remaining record a single try.
            if (wake_.wait_for(g, kTryAgain, [&] { return stopping_; })) {
                if (log_) log_("record " + id + " not handed over: stopping");
                break;
            }
        }
    }
}

} // namespace rooms
