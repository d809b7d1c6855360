#pragma once
// What the two network servers' WebSocket connections have in common: the stream's options, the write
// queue (one message written at a time, bounded by count and bytes), and the end of a connection: closed
// for a fault with the reason in the log and the close frame, gone when the peer went away, forgotten by
// the server exactly once. Each server derives its session from this and adds its reading.
//
// Everything except shutdown() runs on the session's own loop (its stream's executor). The stream is
// plain TCP or TLS over it (netbase::Stream).

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "services/net/tls.h"

namespace netbase {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

using ServerLog = std::function<void(const std::string& line)>;

// How much may wait for a client that reads slowly or not at all. Past either count the client is cut
// off: it is not reading, and keeping its backlog would let one client grow the server without bound.
// 0 turns a limit off.
struct OutputLimits {
    std::size_t maxMessages = 0;
    std::size_t maxBytes = 0;
};

inline std::string_view textOf(const std::string& s) {
    return s;
}
template <class T> std::string_view textOf(const std::shared_ptr<T>& p) {
    return p->text;
}

template <class Next, class Item>
class WsSession : public std::enable_shared_from_this<WsSession<Next, Item>> {
  public:
    virtual ~WsSession() = default;
    WsSession(const WsSession&) = delete;
    WsSession& operator=(const WsSession&) = delete;

    // Any thread: closes the connection with "server stopping".
    void shutdown() {
        asio::post(ws_.get_executor(), [self = this->shared_from_this()] { self->close("server stopping"); });
    }

    const std::string& name() const { return name_; }

  protected:
    template <class... StreamArgs>
    WsSession(std::string name, ServerLog log, OutputLimits limits, StreamArgs&&... args)
        : ws_(std::forward<StreamArgs>(args)...), name_(std::move(name)), log_(std::move(log)),
          limits_(limits) {}

    // On a TLS stream: the TLS handshake (bounded in time), then `then`; a failed one is logged and the
    // socket dropped. On a plain stream: `then` at once.
    template <class Then>
    void handshakeTls(Then then, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        if constexpr (IsTlsStream<Next>::value) {
            auto& lowest = beast::get_lowest_layer(ws_);
            constexpr bool timed = requires {
                lowest.expires_never();
            };
            // A beast stream times the handshake itself; a bare socket (one that may move to another
            // loop later) gets a timer that drops it.
            std::shared_ptr<asio::steady_timer> deadline;
            if constexpr (timed) {
                lowest.expires_after(limit);
            } else {
                deadline = std::make_shared<asio::steady_timer>(ws_.get_executor(), limit);
                deadline->async_wait([weak = this->weak_from_this()](beast::error_code ec) {
                    auto self = weak.lock();
                    if (!ec && self) self->closeSocket();
                });
            }
            ws_.next_layer().async_handshake(
                ssl::stream_base::server, [self = this->shared_from_this(), then = std::move(then),
                                           deadline](beast::error_code ec) mutable {
                    if (deadline) deadline->cancel();
                    if (ec) {
                        self->say(self->name_ + ": TLS handshake failed: " + ec.message());
                        self->drop();
                        return;
                    }
                    if constexpr (timed) beast::get_lowest_layer(self->ws_).expires_never();
                    then();
                });
        } else {
            then();
        }
    }

    // The options every connection of a server gets, before the WebSocket handshake.
    // `handshakeLimit` bounds the WebSocket handshake (and the close handshake).
    void configure(std::size_t maxMessageBytes, std::chrono::milliseconds idleTimeout, const char* serverName,
                   std::chrono::milliseconds handshakeLimit = std::chrono::seconds(10)) {
        ws_.read_message_max(maxMessageBytes);
        websocket::stream_base::timeout t{};
        t.handshake_timeout = handshakeLimit;
        t.idle_timeout = idleTimeout.count() > 0 ? websocket::stream_base::duration(idleTimeout)
                                                 : websocket::stream_base::none();
        t.keep_alive_pings = true;
        ws_.set_option(t);
        ws_.set_option(websocket::stream_base::decorator([serverName](websocket::response_type& res) {
            res.set(beast::http::field::server, serverName);
        }));
        ws_.text(true);
    }

    // Queues one message for writing. A client with more waiting than the limits is cut off; false then
    // (and when it is already closing: the message is dropped).
    bool push(Item item) {
        if (closing_) return false;
        const std::size_t size = textOf(item).size();
        // One message always goes, however large: the limits are on what piles up behind it.
        if (!queue_.empty() && ((limits_.maxMessages && queue_.size() + 1 > limits_.maxMessages) ||
                                (limits_.maxBytes && queuedBytes_ + size > limits_.maxBytes))) {
            cutOff("not reading: " + std::to_string(queue_.size()) + " messages (" +
                   std::to_string(queuedBytes_) + " bytes) waiting");
            return false;
        }
        queuedBytes_ += size;
        queue_.push_back(std::move(item));
        if (queue_.size() == 1) write();
        return true;
    }

    std::size_t queuedMessages() const { return queue_.size(); }
    std::size_t queuedBytes() const { return queuedBytes_; }

    // The peer went away (or the connection broke): logged once, forgotten, socket closed.
    void gone(const std::string& why) {
        if (!forgotten_) say(name_ + " left: " + why);
        closing_ = true;
        forget();
        closeSocket();
    }

    // Closes this client for a fault, with the reason in the log and in the close frame.
    void close(const std::string& why) {
        if (closing_) return;
        closing_ = true;
        say("closing " + name_ + ": " + why);
        forget();
        if (!ws_.is_open()) {
            closeSocket();
            return;
        }
        beforeClose();
        websocket::close_reason reason(websocket::close_code::policy_error, why.substr(0, 120));
        // The stream's handshake timeout bounds the close handshake.
        ws_.async_close(reason,
                        [self = this->shared_from_this()](beast::error_code) { self->closeSocket(); });
    }

    // Before the WebSocket opened: nothing to forget, nothing to say.
    void drop() {
        closing_ = true;
        closeSocket();
    }

    bool closing() const { return closing_; }
    void say(const std::string& line) const {
        if (log_) log_(line);
    }

    // Leaves the server's tables. Called once, when the connection closes or goes.
    virtual void forgotten() = 0;
    // Everything queued has been written (nothing is being written now).
    virtual void drained() {}
    // The close frame is about to be written: whatever the stream holds back must go first, since the
    // close waits for the peer's answer.
    virtual void beforeClose() {}

    websocket::stream<Next> ws_;

  private:
    void write() {
        ws_.async_write(asio::buffer(textOf(queue_.front()).data(), textOf(queue_.front()).size()),
                        [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                            if (ec) {
                                self->gone("write failed: " + ec.message());
                                return;
                            }
                            // The message being written stays alive until here, even when the client
                            // was closed meanwhile.
                            if (self->closing_) {
                                self->queue_.clear();
                                self->queuedBytes_ = 0;
                                return;
                            }
                            self->queuedBytes_ -= textOf(self->queue_.front()).size();
                            self->queue_.pop_front();
                            if (!self->queue_.empty())
                                self->write();
                            else
                                self->drained();
                        });
    }

    // A client that does not read cannot take a close frame either: the socket just goes.
    void cutOff(const std::string& why) {
        if (closing_) return;
        closing_ = true;
        say("closing " + name_ + ": " + why);
        forget();
        closeSocket();
    }

    void forget() {
        if (forgotten_) return;
        forgotten_ = true;
        forgotten();
    }

    void closeSocket() {
        beast::error_code ignored;
        socketOf(beast::get_lowest_layer(ws_)).close(ignored);
    }
    // The socket under a plain socket or under a beast stream.
    template <class S> static auto& socketOf(S& s) {
        if constexpr (requires { s.socket(); })
            return s.socket();
        else
            return s;
    }

    std::string name_;
    ServerLog log_;
    OutputLimits limits_;
    std::deque<Item> queue_; // being written, then waiting
    std::size_t queuedBytes_ = 0;
    bool closing_ = false;
    bool forgotten_ = false;
};

} // namespace netbase
