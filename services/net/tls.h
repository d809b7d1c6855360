#pragma once
// The TLS the network servers and their clients share: the stream a connection runs on (plain or TLS),
// the server's certificate set-up with the rule that an address off loopback is served only with TLS,
// and the client's set-up and handshake, which check the server's certificate and host name.

#include <optional>
#include <string>
#include <type_traits>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket/ssl.hpp>

namespace netbase {

namespace asio = boost::asio;
namespace ssl = asio::ssl;
namespace beast = boost::beast;

// What a connection's WebSocket runs on.
template <bool Tls>
using Stream = std::conditional_t<Tls, beast::ssl_stream<beast::tcp_stream>, beast::tcp_stream>;

template <class S> struct IsTlsStream : std::false_type {};
template <class S> struct IsTlsStream<beast::ssl_stream<S>> : std::true_type {};

// Loopback, also as an IPv4 address mapped into IPv6.
bool loopback(const asio::ip::address& a);

// Checks a server's listen settings and loads its certificate. Both files or neither; neither = no TLS
// (an empty result), allowed only on a loopback address, since `whatCrosses` (what the clients send)
// would cross the network in the clear. Throws std::runtime_error with the reason.
std::optional<ssl::context> serverTls(const std::string& address, const std::string& certFile,
                                      const std::string& keyFile, const std::string& whatCrosses);

// A client's TLS: the server's certificate is checked against `caFile` (a PEM file; empty = the
// system's trusted roots). Throws std::runtime_error when the file cannot be loaded.
ssl::context clientTls(const std::string& caFile);

// On a client's TLS stream, once connected: names the host (SNI), checks the certificate is the host's
// and does the TLS handshake, then `done(ec)`. On a plain stream: `done({})` at once.
template <class WebSocket, class Done>
void clientHandshakeTls(WebSocket& ws, const std::string& host, Done done) {
    if constexpr (IsTlsStream<typename WebSocket::next_layer_type>::value) {
        auto& tls = ws.next_layer();
        if (!SSL_set_tlsext_host_name(tls.native_handle(), host.c_str())) {
            done(beast::error_code(static_cast<int>(::ERR_get_error()), asio::error::get_ssl_category()));
            return;
        }
        tls.set_verify_callback(ssl::host_name_verification(host));
        tls.async_handshake(ssl::stream_base::client, std::move(done));
    } else {
        done(beast::error_code{});
    }
}

} // namespace netbase
