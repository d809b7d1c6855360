// A back end whose replies to transaction writes can be lost: the write is carried out, the caller
// hears "504". For proving that a retried write spends once.
#pragma once

#include "services/backend/service.h"

namespace betest {

// Passes every call on; the chosen number of transaction writes are carried out and their replies lost.
class LosingService : public backend::Service {
  public:
    explicit LosingService(backend::Service& inner) : inner_(inner) {}
    int lose = 0, writes = 0;
    backend::Reply call(const backend::Request& q) override {
        backend::Reply r = inner_.call(q);
        if (q.op == backend::op::kTransactionWrite) {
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
};

} // namespace betest
