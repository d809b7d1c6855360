/*
 * Lends connections to threads: take() reuses a free one, opens another while below the limit, or
 * waits. The Lease hands it back through giveBack(), which wakes one waiter; a single mutex guards
 * the free list and the count.
 */
#include "services/backend/connection_pool.h"

#include <algorithm>

namespace backend::sql {

// A size of 0 becomes 1, or take() could never open anything.
ConnectionPool::ConnectionPool(Open open, std::size_t size, std::chrono::milliseconds wait)
    : open_(std::move(open)), size_(std::max<std::size_t>(size, 1)), wait_(wait) {}

ConnectionPool::Lease ConnectionPool::take() {
    std::unique_lock lock(mu_);
    if (free_.empty() && opened_ < size_) {
        // Opened outside the lock (a PostgreSQL connection takes a round trip or several), with its
        // place kept so that no more than `size` are ever open.
        ++opened_;
        lock.unlock();
        try {
            return Lease(this, open_());
        } catch (...) {
            lock.lock();
            --opened_;
            freed_.notify_one();
            throw;
        }
    }
    if (!freed_.wait_for(lock, wait_, [&] { return !free_.empty() || opened_ < size_; }))
        throw Error("every store connection is in use", Fault::Busy);
    // A failed open elsewhere left a place but no connection: start over, with a fresh wait.
    if (free_.empty()) {
        lock.unlock();
        return take();
    }
    std::unique_ptr<Connection> c = std::move(free_.back());
    free_.pop_back();
    return Lease(this, std::move(c));
}

void ConnectionPool::add(std::unique_ptr<Connection> c) {
    std::lock_guard lock(mu_);
    ++opened_;
    free_.push_back(std::move(c));
    freed_.notify_one();
}

std::size_t ConnectionPool::opened() const {
    std::lock_guard lock(mu_);
    return opened_;
}

void ConnectionPool::giveBack(std::unique_ptr<Connection> c) {
    std::lock_guard lock(mu_);
    // The count is unchanged: unlike in add(), this connection was counted already.
    free_.push_back(std::move(c));
    freed_.notify_one();
}

} // namespace backend::sql
