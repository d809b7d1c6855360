// A loopback TCP proxy that holds every byte for a fixed time before passing it on, both ways: a slow
// network between the game and a server on the same machine.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace childkit {

class DelayProxy {
  public:
    using Clock = std::chrono::steady_clock;

    // Listens on 127.0.0.1 (a free port) and passes each connection on to 127.0.0.1:`upstream`.
    DelayProxy(std::uint16_t upstream, std::chrono::milliseconds delay) : upstream_(upstream), delay_(delay) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(listener_, 8) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        port_ = ntohs(a.sin_port);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }
    ~DelayProxy() {
        stop_ = true;
        if (acceptor_.joinable()) acceptor_.join();
        for (auto& l : links_)
            l->cv.notify_all();
        for (auto& t : threads_)
            t.join();
        for (auto& l : links_)
            ::close(l->fd);
        if (listener_ >= 0) ::close(listener_);
    }
    DelayProxy(const DelayProxy&) = delete;
    DelayProxy& operator=(const DelayProxy&) = delete;

    std::uint16_t port() const { return port_; } // 0 when it could not listen

  private:
    // One direction of a connection: bytes read from `from`, held, then written to `to`.
    struct Link {
        int fd = -1; // the socket this link reads from (closed by the proxy at the end)
        int to = -1;
        std::mutex m;
        std::condition_variable cv;
        std::deque<std::pair<Clock::time_point, std::string>> held;
        bool closed = false;
    };

    void acceptLoop() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) continue;
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(upstream_);
            if (::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
                ::close(client);
                ::close(server);
                continue;
            }
            for (auto [from, to] : {std::pair{client, server}, std::pair{server, client}}) {
                auto link = std::make_shared<Link>();
                link->fd = from;
                link->to = to;
                links_.push_back(link);
                threads_.emplace_back([this, link] { readLoop(*link); });
                threads_.emplace_back([this, link] { writeLoop(*link); });
            }
        }
    }
    void readLoop(Link& l) {
        char buf[16384];
        while (!stop_) {
            pollfd p{l.fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const ssize_t n = ::recv(l.fd, buf, sizeof buf, 0);
            std::lock_guard lock(l.m);
            if (n <= 0) {
                l.closed = true;
                l.cv.notify_all();
                return;
            }
            l.held.emplace_back(Clock::now() + delay_, std::string(buf, static_cast<std::size_t>(n)));
            l.cv.notify_all();
        }
    }
    void writeLoop(Link& l) {
        std::unique_lock lock(l.m);
        while (!stop_) {
            if (l.held.empty()) {
                // The other side hung up and everything it sent went out: pass the hang-up on.
                if (l.closed) {
                    ::shutdown(l.to, SHUT_WR);
                    return;
                }
                l.cv.wait_for(lock, std::chrono::milliseconds(50));
                continue;
            }
            auto [due, bytes] = l.held.front();
            if (Clock::now() < due) {
                l.cv.wait_until(lock, due);
                continue;
            }
            l.held.pop_front();
            lock.unlock();
            for (std::size_t sent = 0; sent < bytes.size();) {
                const ssize_t n = ::send(l.to, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<std::size_t>(n);
            }
            lock.lock();
        }
    }

    std::uint16_t upstream_;
    std::chrono::milliseconds delay_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread acceptor_;
    std::vector<std::shared_ptr<Link>> links_; // touched by the acceptor only, until it has joined
    std::vector<std::thread> threads_;
};

} // namespace childkit
