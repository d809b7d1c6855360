#pragma once
// TLS for the network servers' tests: a throwaway certificate, and the listen set-ups both servers
// refuse to start with.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

namespace servertest {

// A self-signed certificate for 127.0.0.1 and its key, written as PEM files.
inline void writeSelfSignedCert(const std::filesystem::path& cert, const std::filesystem::path& key) {
    EVP_PKEY* pkey = EVP_EC_gen("P-256");
    ASSERT_NE(pkey, nullptr);
    X509* x = X509_new();
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    X509_gmtime_adj(X509_getm_notBefore(x), -60);
    X509_gmtime_adj(X509_getm_notAfter(x), 3600);
    X509_set_pubkey(x, pkey);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    X509_set_issuer_name(x, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
    X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1");
    ASSERT_NE(san, nullptr);
    X509_add_ext(x, san, -1);
    X509_EXTENSION_free(san);
    ASSERT_GT(X509_sign(x, pkey, EVP_sha256()), 0);
    FILE* f = std::fopen(cert.c_str(), "w");
    PEM_write_X509(f, x);
    std::fclose(f);
    f = std::fopen(key.c_str(), "w");
    PEM_write_PrivateKey(f, pkey, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
    X509_free(x);
    EVP_PKEY_free(pkey);
}

struct BadListen {
    std::string address, cert, key;
    const char* says; // in the refusal
};

// Set-ups a server must not start with: off loopback without TLS, half of a certificate and key, files
// that are not one, an address that is none. `cert` and `key` are a good pair in `dir`.
inline std::vector<BadListen> badListenSetups(const std::filesystem::path& dir,
                                              const std::filesystem::path& cert,
                                              const std::filesystem::path& key) {
    return {
        {"0.0.0.0", "", "", "without TLS"},
        {"::", "", "", "without TLS"},
        {"127.0.0.1", cert.string(), "", "both a certificate and a key"},
        {"127.0.0.1", "", key.string(), "both a certificate and a key"},
        {"127.0.0.1", cert.string(), (dir / "missing.pem").string(), "cannot load"},
        {"127.0.0.1", cert.string(), cert.string(), "cannot load"},
        {"not-an-address", "", "", "bad listen address"},
    };
}

// Calls `start` (which starts a server with the settings it is given) with each bad set-up put into
// `settings`, and checks it refuses, saying why.
template <class Settings, class Start>
void expectEachRefused(const std::vector<BadListen>& setups, Settings settings, Start start) {
    for (const auto& k : setups) {
        SCOPED_TRACE(k.address + " " + k.cert + " " + k.key);
        settings.address = k.address;
        settings.port = 0;
        settings.tlsCert = k.cert;
        settings.tlsKey = k.key;
        try {
            start(settings);
            ADD_FAILURE() << "started";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(k.says), std::string::npos) << e.what();
        }
    }
}

} // namespace servertest
