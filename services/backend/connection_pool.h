// The store's connections: each call takes one for its length and gives it back, so calls on
// different threads run side by side, each in a transaction of its own, and the database's own locks
// (rows on PostgreSQL, the one writer on SQLite) keep them apart.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "services/backend/sql.h"

namespace backend::sql {

class ConnectionPool {
  public:
    using Open = std::function<std::unique_ptr<Connection>()>;
    // At most `size` connections, opened by `open` when a call finds none free; `wait`: how long a
    // call waits for one when all are taken before answering Busy.
    ConnectionPool(Open open, std::size_t size, std::chrono::milliseconds wait);
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    class Lease {
      public:
        Lease() = default;
        Lease(ConnectionPool* pool, std::unique_ptr<Connection> c) : pool_(pool), conn_(std::move(c)) {}
        Lease(Lease&& o) noexcept = default;
        Lease& operator=(Lease&& o) noexcept {
            giveBack();
            pool_ = o.pool_;
            conn_ = std::move(o.conn_);
            return *this;
        }
        ~Lease() { giveBack(); }
        Connection& operator*() const { return *conn_; }
        Connection* operator->() const { return conn_.get(); }

      private:
        void giveBack() {
            if (pool_ && conn_) pool_->giveBack(std::move(conn_));
        }
        ConnectionPool* pool_ = nullptr;
        std::unique_ptr<Connection> conn_;
    };

    Lease take();
    // A connection opened elsewhere (the one start-up used) joins the free ones.
    void add(std::unique_ptr<Connection> c);
    std::size_t size() const { return size_; }
    std::size_t opened() const;

  private:
    void giveBack(std::unique_ptr<Connection> c);

    Open open_;
    const std::size_t size_;
    const std::chrono::milliseconds wait_;
    mutable std::mutex mu_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<Connection>> free_;
    std::size_t opened_ = 0; // free ones and leased ones
};

} // namespace backend::sql
