// The WebSocket transport of the room client, over TLS when the settings say so. Its I/O runs on a
// thread of its own; the World's frame only queues what it sends and takes what arrived, so a slow or
// lost network never stalls a frame.

#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "services/net/tls.h"
#include "services/rooms/transport.h"

namespace rooms {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// The service's own messages (room states) stay far below this; more is a broken peer.
constexpr std::size_t kClientReadMax = 64 * 1024;

// Hides the Tls template parameter, so that NetTransport can hold either kind of link through one
// pointer.
class Connection {
  public:
    virtual ~Connection() = default;
    virtual void start(std::string hello) = 0;
    virtual void post(std::string text) = 0;
    virtual void take(std::vector<Message>& out) = 0;
    virtual void stop() = 0;
};

// One connection: its io_context, socket and thread. Everything but post()/take()/stop() runs on that
// thread. Handlers hold a plain pointer: stop() joins the thread before the connection is destroyed.
template <bool Tls> class Link final : public Connection {
  public:
    // `tls`: the client's TLS context, for a TLS link (it outlives the link).
    explicit Link(NetworkSettings s, asio::ssl::context* tls)
        : settings_(std::move(s)), ws_(makeStream(ioc_, tls)) {}
    ~Link() override { stop(); }

    void start(std::string hello) override {
        // No lock or post is needed yet: the I/O thread does not exist. The hello is first in the
        // queue, so it goes out before anything posted later.
        outbox_.push_back(std::move(hello));
        auto self = this;
        resolver_.async_resolve(settings_.host, std::to_string(settings_.port),
                                [self](beast::error_code ec, tcp::resolver::results_type results) {
                                    if (ec)
                                        return self->fail("cannot resolve " + self->settings_.host + ": " +
                                                          ec.message());
                                    self->connectTo(results);
                                });
        // Started after the resolve is queued, because run() returns at once when the io_context
        // has no work.
        thread_ = std::thread([self] { self->ioc_.run(); });
    }

    // Game thread.
    void post(std::string text) override {
        asio::post(ioc_, [self = this, text = std::move(text)]() mutable {
            if (self->done_) return;
            self->outbox_.push_back(std::move(text));
            // A size of 1 means no write is under way, as a text being written stays at the front
            // until it is sent. If the hello is still going out, this text makes the size 2 and
            // the write's completion picks it up.
            if (self->ready_ && self->outbox_.size() == 1) self->write();
        });
    }

    // Game thread.
    void take(std::vector<Message>& out) override {
        std::lock_guard g(lock_);
        for (auto& m : inbox_)
            out.push_back(std::move(m));
        inbox_.clear();
    }

    // Game thread: drops the connection at once (the service sees it go) and joins the I/O thread.
    void stop() override {
        if (!thread_.joinable()) return;
        // Closing happens on the I/O thread, which owns the socket. If a failure has already let
        // run() return, this handler never runs and the join below returns at once.
        asio::post(ioc_, [self = this] {
            // Set first so that a handler still to run reports no Closed message for a deliberate
            // stop.
            self->done_ = true;
            beast::error_code ignored;
            beast::get_lowest_layer(self->ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
            beast::get_lowest_layer(self->ws_).socket().close(ignored);
            self->ioc_.stop();
        });
        if (thread_.joinable()) thread_.join();
    }

  private:
    static websocket::stream<netbase::Stream<Tls>> makeStream(asio::io_context& ioc,
                                                              asio::ssl::context* tls) {
        if constexpr (Tls)
            return websocket::stream<netbase::Stream<Tls>>(ioc, *tls);
        else
            return websocket::stream<netbase::Stream<Tls>>(ioc);
    }

    void connectTo(const tcp::resolver::results_type& results) {
        auto& stream = beast::get_lowest_layer(ws_);
        // One deadline, set here and lifted in onHandshake(), not renewed here for the steps in
        // between. A setting of 2 gives 2000 ms; name resolution is over by now and is not
        // counted.
        stream.expires_after(
            std::chrono::milliseconds(static_cast<long>(settings_.connectTimeoutSeconds * 1000)));
        stream.async_connect(results, [self = this](beast::error_code ec, const tcp::endpoint&) {
            if (ec)
                return self->fail("cannot reach the room service at " + self->settings_.host + ":" +
                                  std::to_string(self->settings_.port) + ": " + ec.message());
            beast::error_code ignored;
            // Without this, Nagle's algorithm could hold a small message back until the previous
            // one is acknowledged. A failure to set it is ignored, as the link works without it.
            beast::get_lowest_layer(self->ws_).socket().set_option(tcp::no_delay(true), ignored);
            netbase::clientHandshakeTls(self->ws_, self->settings_.host, [self](beast::error_code ec2) {
                if (ec2) return self->fail("TLS handshake with the room service failed: " + ec2.message());
                self->ws_.async_handshake(self->settings_.host + ":" + std::to_string(self->settings_.port),
                                          "/", [self](beast::error_code ec3) { self->onHandshake(ec3); });
            });
        });
    }

    void onHandshake(beast::error_code ec) {
        if (ec) return fail("room service handshake failed: " + ec.message());
        // The stream's own deadline must go, or it would end a healthy connection later; the
        // websocket timeout set next takes over. For a client the suggested one has no idle limit,
        // so a quiet room is not cut off for its silence.
        beast::get_lowest_layer(ws_).expires_never();
        ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
        // A larger incoming message fails the read, which ends the connection through fail().
        ws_.read_message_max(kClientReadMax);
        ws_.text(true);
        ready_ = true;
        if (!outbox_.empty()) write();
        read();
    }

    void read() {
        // One read is outstanding at a time: the next starts only after this message is decoded
        // and queued, so inbox_ keeps the order of arrival.
        ws_.async_read(buffer_, [self = this](beast::error_code ec, std::size_t) {
            if (ec) {
                if (ec == websocket::error::closed) {
                    auto reason = self->ws_.reason();
                    return self->fail("closed by the room service" +
                                      (reason.reason.empty()
                                           ? std::string()
                                           : ": " + std::string(reason.reason.data(), reason.reason.size())));
                }
                return self->fail("connection to the room service lost: " + ec.message());
            }
            auto data = self->buffer_.cdata();
            std::string error;
            auto m = decode(std::string_view(static_cast<const char*>(data.data()), data.size()), error);
            // Only after decode(), which reads the bytes in place; the Message holds its own
            // copies.
            self->buffer_.consume(self->buffer_.size());
            // One undecodable message ends the whole connection rather than being skipped.
            if (!m) return self->fail("bad message from the room service: " + error);
            {
                std::lock_guard g(self->lock_);
                self->inbox_.push_back(std::move(*m));
            }
            self->read();
        });
    }

    void write() {
        // The buffer only points at the front text, so it is popped on completion, not before.
        // post() may add to the deque meanwhile, since push_back does not move its elements.
        ws_.async_write(asio::buffer(outbox_.front()), [self = this](beast::error_code ec, std::size_t) {
            if (ec) return self->fail("sending to the room service failed: " + ec.message());
            self->outbox_.pop_front();
            if (!self->outbox_.empty()) self->write();
        });
    }

    void fail(std::string reason) {
        // Closing the socket makes the pending operations fail too; only the first failure is
        // reported, so the game sees one Closed message per link.
        if (done_) return;
        done_ = true;
        ready_ = false;
        outbox_.clear();
        Message closed;
        closed.kind = Kind::Closed;
        closed.text = std::move(reason);
        {
            std::lock_guard g(lock_);
            // Queued behind the messages already received, so the game handles those before it
            // learns of the loss.
            inbox_.push_back(std::move(closed));
        }
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().close(ignored);
    }

    NetworkSettings settings_;
    asio::io_context ioc_;
    tcp::resolver resolver_{ioc_};
    websocket::stream<netbase::Stream<Tls>> ws_;
    beast::flat_buffer buffer_;
    std::deque<std::string> outbox_;
    bool ready_ = false, done_ = false;
    // Guards inbox_, which the I/O thread fills and take() empties. Once the thread runs, the
    // outbox and the flags are left to it and need no lock.
    std::mutex lock_;
    std::vector<Message> inbox_;
    std::thread thread_;
};

class NetTransport : public Transport {
  public:
    explicit NetTransport(NetworkSettings s) : settings_(std::move(s)) {
        if (!settings_.tls) return;
        try {
            tls_.emplace(netbase::clientTls(settings_.caFile));
        } catch (const std::exception& e) {
            tlsError_ = e.what(); // reported as the connection's failure
        }
    }
    ~NetTransport() override { close(); }

    void open(const std::string& gameVersion, const RelayPass& pass) override {
        close();
        Message hello;
        hello.kind = Kind::Hello;
        hello.text = gameVersion;
        hello.name = pass.player;
        hello.ticket = pass.ticket;
        // Reported through poll() like any other lost connection. Returning here matters: tls_ is
        // empty, so the choice below would take the plain link.
        if (!tlsError_.empty()) {
            Message closed;
            closed.kind = Kind::Closed;
            closed.text = tlsError_;
            failed_.push_back(std::move(closed));
            return;
        }
        if (tls_)
            conn_ = std::make_unique<Link<true>>(settings_, &*tls_);
        else
            conn_ = std::make_unique<Link<false>>(settings_, nullptr);
        conn_->start(encode(hello));
    }

    // Sends the text the caller has already encoded; without a connection it is dropped.
    void send(Message&&, std::string&& encoded) override {
        if (conn_) conn_->post(std::move(encoded));
    }

    void poll(std::vector<Message>& out) override {
        for (auto& m : failed_)
            out.push_back(std::move(m));
        failed_.clear();
        if (conn_) conn_->take(out);
    }

    void close() override {
        if (!conn_) return;
        conn_->stop();
        conn_.reset();
    }

  private:
    NetworkSettings settings_;
    // Declared before conn_, and so destroyed after the link that points to it.
    std::optional<asio::ssl::context> tls_;
    std::string tlsError_;
    std::vector<Message> failed_; // a connection that could not even start
    std::unique_ptr<Connection> conn_;
};

} // namespace

std::unique_ptr<Transport> makeNetworkTransport(const NetworkSettings& settings) {
    return std::make_unique<NetTransport>(settings);
}

} // namespace rooms
