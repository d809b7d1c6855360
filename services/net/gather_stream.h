#pragma once
// A stream over a socket that can gather what is written to it and pass it on in one send. While it is
// held, each write is copied aside and reported done at once; release() sends all of it in one write. A
// client several messages are waiting for then gets them in one segment and one wake-up instead of one
// each: on loopback the kernel's send is most of what a relayed message costs the server.
//
// Every byte written passes through here in order (the WebSocket stream's own pongs and close frame too),
// so it sits under a WebSocket or a TLS stream unchanged. It assumes what such a stream guarantees: one
// write outstanding at a time, everything on the connection's own thread.
//
// What is gathered is bounded: past kMaxGathered bytes it is sent at once, and while a gathered send is
// under way a further write waits for it (so a client that stops reading backs the writer up as before).

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket/teardown.hpp>

namespace netbase {

template <class Next> class GatherStream {
  public:
    using next_layer_type = Next;
    using lowest_layer_type = typename Next::lowest_layer_type;
    using executor_type = typename Next::executor_type;

    static constexpr std::size_t kMaxGathered = 64 * 1024;

    template <class... Args> explicit GatherStream(Args&&... args) : next_(std::forward<Args>(args)...) {}

    executor_type get_executor() noexcept { return next_.get_executor(); }
    Next& next_layer() noexcept { return next_; }
    const Next& next_layer() const noexcept { return next_; }
    lowest_layer_type& lowest_layer() noexcept { return next_.lowest_layer(); }
    const lowest_layer_type& lowest_layer() const noexcept { return next_.lowest_layer(); }

    // Who a send under way keeps alive (the connection this stream belongs to), and what to call each
    // time the stream has nothing left gathered or under way after a send.
    void setOwner(std::weak_ptr<void> owner, std::function<void()> onIdle) {
        owner_ = std::move(owner);
        onIdle_ = std::move(onIdle);
    }

    // From now on writes are gathered until release(). Refused (false) while a gathered send is under way:
    // what is written then waits for it, so the write queue above still sees a slow reader.
    bool hold() {
        if (sending()) return false;
        held_ = true;
        return true;
    }
    // Sends what was gathered, in one write; writes go straight through again.
    void release() {
        held_ = false;
        if (!gathered_.empty() && !sending()) sendGathered();
    }
    // Nothing gathered, held or being sent: the socket may be handed to another loop.
    bool idle() const { return !held_ && gathered_.empty() && !sending(); }

    template <class Buffers, class Token> auto async_read_some(const Buffers& buffers, Token&& token) {
        return next_.async_read_some(buffers, std::forward<Token>(token));
    }

    template <class Buffers, class Token> auto async_write_some(const Buffers& buffers, Token&& token) {
        return boost::asio::async_initiate<Token, void(boost::system::error_code, std::size_t)>(
            [this](auto handler, const Buffers& b) { this->startWrite(b, std::move(handler)); }, token,
            buffers);
    }

    // After everything gathered is sent (at once when there is nothing): the WebSocket close tears the
    // socket down only once its close frame has really gone.
    template <class F> void afterSent(F f) {
        release();
        if (auto s = send_.lock()) {
            s->then.push_back(std::move(f));
            return;
        }
        f(boost::system::error_code{});
    }

  private:
    // A gathered send under way, and what waits for it. Owned by the send's handler alone, so what waits
    // (which may hold the connection) goes with it if the loop is torn down before it completes.
    struct Send {
        std::string bytes;
        std::vector<std::function<void(boost::system::error_code)>> then;
    };

    bool sending() const { return !send_.expired(); }

    template <class Buffers, class Handler> void startWrite(const Buffers& buffers, Handler handler) {
        if (held_) {
            const std::size_t n = boost::asio::buffer_size(buffers);
            const std::size_t at = gathered_.size();
            gathered_.resize(at + n);
            boost::asio::buffer_copy(boost::asio::buffer(gathered_.data() + at, n), buffers);
            boost::asio::post(get_executor(), boost::beast::bind_front_handler(
                                                  std::move(handler), boost::system::error_code{}, n));
            if (gathered_.size() >= kMaxGathered) {
                held_ = false;
                sendGathered();
            }
            return;
        }
        if (auto s = send_.lock()) {
            // Waits for the gathered bytes; the buffers stay valid until the write completes.
            auto h = std::make_shared<Handler>(std::move(handler));
            s->then.push_back([this, buffers, h](boost::system::error_code ec) {
                if (ec) {
                    boost::asio::post(get_executor(),
                                      boost::beast::bind_front_handler(std::move(*h), ec, std::size_t{0}));
                    return;
                }
                next_.async_write_some(buffers, std::move(*h));
            });
            return;
        }
        next_.async_write_some(buffers, std::move(handler));
    }

    void sendGathered() {
        auto owner = owner_.lock();
        if (!owner) { // the connection is going: nothing more goes out
            gathered_.clear();
            return;
        }
        auto s = std::make_shared<Send>();
        s->bytes.swap(gathered_);
        send_ = s;
        // The buffer is the Send's, which the handler owns; `owner` keeps this stream alive until it runs.
        auto& bytes = s->bytes;
        boost::asio::async_write(next_, boost::asio::buffer(bytes),
                                 [this, s = std::move(s), owner](boost::system::error_code ec, std::size_t) {
                                     send_.reset();
                                     // Keep the larger buffer for the next gathering.
                                     if (gathered_.empty() && s->bytes.capacity() <= kMaxGathered) {
                                         s->bytes.clear();
                                         gathered_.swap(s->bytes);
                                     }
                                     for (auto& f : s->then)
                                         f(ec);
                                     if (idle() && onIdle_) onIdle_();
                                 });
    }

    Next next_;
    std::string gathered_;
    bool held_ = false;
    std::weak_ptr<Send> send_;
    std::weak_ptr<void> owner_;
    std::function<void()> onIdle_;
};

// The WebSocket close's last step, found by argument lookup: once what was gathered is sent, the socket
// below is torn down as usual. (Only the asynchronous close: the servers never close blocking.)
template <class Next, class Handler>
void async_teardown(boost::beast::role_type role, GatherStream<Next>& stream, Handler&& handler) {
    auto h = std::make_shared<std::decay_t<Handler>>(std::forward<Handler>(handler));
    stream.afterSent([&stream, role, h](boost::system::error_code) {
        boost::beast::websocket::async_teardown(role, stream.next_layer(), std::move(*h));
    });
}

} // namespace netbase
