/*
 * Builds the TLS contexts for both ends of a connection. The server side first decides from the
 * listen address and the two file names whether it runs with TLS at all, then loads the
 * certificate and key; the client side sets which authorities it trusts. Load failures are
 * rethrown as std::runtime_error with their reason.
 */
#include "services/net/tls.h"

#include <stdexcept>

namespace netbase {

bool loopback(const asio::ip::address& a) {
    return a.is_loopback() || (a.is_v6() && a.to_v6().is_v4_mapped() &&
                               asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6()).is_loopback());
}

std::optional<ssl::context> serverTls(const std::string& address, const std::string& certFile,
                                      const std::string& keyFile, const std::string& whatCrosses) {
    boost::system::error_code ec;
    // Parses a numeric address and does no name lookup, so "localhost" is refused.
    auto a = asio::ip::make_address(address, ec);
    if (ec) throw std::runtime_error("bad listen address \"" + address + "\": " + ec.message());
    if (certFile.empty() != keyFile.empty())
        throw std::runtime_error("TLS needs both a certificate and a key file");
    if (certFile.empty()) {
        if (!loopback(a))
            throw std::runtime_error("refusing to listen on " + address + " without TLS: " + whatCrosses +
                                     " would cross the network in the clear (give a certificate and a "
                                     "key, or listen on loopback)");
        return std::nullopt;
    }
    std::optional<ssl::context> ctx(std::in_place, ssl::context::tls_server);
    ctx->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                     ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | ssl::context::single_dh_use);
    try {
        ctx->use_certificate_chain_file(certFile);
        ctx->use_private_key_file(keyFile, ssl::context::pem);
    } catch (const std::exception& e) {
        throw std::runtime_error("cannot load the TLS certificate or key: " + std::string(e.what()));
    }
    return ctx;
}

ssl::context clientTls(const std::string& caFile) {
    ssl::context ctx(ssl::context::tls_client);
    ctx.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                    ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
    // An OpenSSL client does not insist on a valid server certificate unless told to; the host
    // name is checked separately, in clientHandshakeTls.
    ctx.set_verify_mode(ssl::verify_peer);
    try {
        // A given file is used in place of the system's roots, not beside them.
        if (caFile.empty())
            ctx.set_default_verify_paths();
        else
            ctx.load_verify_file(caFile);
    } catch (const std::exception& e) {
        throw std::runtime_error("cannot load the trusted certificates " + caFile + ": " + e.what());
    }
    return ctx;
}

} // namespace netbase
