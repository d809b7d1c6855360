/*
 * Checks a typed e-mail address in two steps. emailWithAsciiDomain() rewrites the domain in ASCII
 * through libidn2, and fitsEmailRule() then splits the converted address into local part and
 * domain and accepts it when each half fits one of its two forms. The small predicates each judge
 * one such form and keep no state.
 */
#include "startup/email_address.h"

#include <idn2.h>

#include <cstdlib>

namespace startup {

namespace {

bool latinOrDigit(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
// A word character of any script: a Latin letter or digit, "_", or any character beyond ASCII (each of
// its UTF-8 bytes is at least 0x80).
bool wordByte(unsigned char c) {
    return latinOrDigit(c) || c == '_' || c >= 0x80;
}

bool quotedLocal(std::string_view l) {
    return l.size() >= 3 && l.front() == '"' && l.back() == '"' && l[l.size() - 2] != '\\';
}

bool plainLocal(std::string_view l) {
    // With both ends tested first, a dot at the end is already ruled out, and the loop can start
    // at 1, where l[i - 1] exists. "a.b" passes; "a..b" fails at the second dot.
    if (l.empty() || !latinOrDigit(static_cast<unsigned char>(l.front())) ||
        !latinOrDigit(static_cast<unsigned char>(l.back())))
        return false;
    constexpr std::string_view kMarks = "-!#$%&'*+/=?^`{}|~";
    for (std::size_t i = 1; i < l.size(); ++i) {
        const auto c = static_cast<unsigned char>(l[i]);
        if (c == '.') {
            if (l[i - 1] == '.') return false;
        } else if (!wordByte(c) && kMarks.find(static_cast<char>(c)) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

bool addressLiteral(std::string_view d) {
    if (d.size() < 9 || d.front() != '[' || d.back() != ']') return false;
    d = d.substr(1, d.size() - 2);
    for (int group = 0; group < 4; ++group) {
        std::size_t n = 0;
        while (n < d.size() && d[n] >= '0' && d[n] <= '9')
            ++n;
        if (n < 1 || n > 3) return false;
        d.remove_prefix(n);
        if (group < 3) {
            if (d.empty() || d.front() != '.') return false;
            d.remove_prefix(1);
        }
    }
    return d.empty();
}

// The labels before the last dot and the one after it follow different rules: only the earlier
// ones may hold "_" or characters beyond ASCII. For "mail.site.kr" the loop checks "mail" and
// "site", then "kr" is tested on its own. An empty label, as in "a..kr", is refused.
bool domainName(std::string_view d) {
    const std::size_t lastDot = d.rfind('.');
    if (lastDot == std::string_view::npos) return false;
    // The labels before the last, each ending with its dot.
    std::string_view head = d.substr(0, lastDot + 1);
    while (!head.empty()) {
        const std::size_t dot = head.find('.');
        const std::string_view label = head.substr(0, dot);
        if (label.empty() || !latinOrDigit(static_cast<unsigned char>(label.front()))) return false;
        for (char c : label)
            if (!wordByte(static_cast<unsigned char>(c)) && c != '-') return false;
        head.remove_prefix(dot + 1);
    }
    const std::string_view last = d.substr(lastDot + 1);
    if (last.size() < 2 || last.size() > 24) return false;
    if (!latinOrDigit(static_cast<unsigned char>(last.front())) ||
        !latinOrDigit(static_cast<unsigned char>(last.back())))
        return false;
    for (char c : last)
        if (!latinOrDigit(static_cast<unsigned char>(c)) && c != '-') return false;
    return true;
}

} // namespace

std::optional<std::string> emailWithAsciiDomain(std::string_view address) {
    const std::size_t at = address.find('@');
    if (at == std::string_view::npos || at + 1 >= address.size()) return std::nullopt;
    // libidn2 reads up to a terminating zero, which a string_view does not promise, hence the
    // copy.
    const std::string domain(address.substr(at + 1));
    // An address literal is no domain name: nothing to convert.
    if (addressLiteral(domain)) return std::string(address);
    char* ascii = nullptr;
    const int rc = idn2_to_ascii_8z(domain.c_str(), &ascii, IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL);
    if (rc != IDN2_OK || !ascii) {
        // Characters the strict rules refuse are tried once more under the compatibility mapping.
        idn2_free(ascii);
        ascii = nullptr;
        if (idn2_to_ascii_8z(domain.c_str(), &ascii, IDN2_NFC_INPUT | IDN2_TRANSITIONAL) != IDN2_OK ||
            !ascii) {
            idn2_free(ascii);
            return std::nullopt;
        }
    }
    // The converted text is allocated by libidn2 and has to be released with idn2_free(), so it is
    // copied into the result first.
    std::string out = std::string(address.substr(0, at + 1)) + ascii;
    idn2_free(ascii);
    return out;
}

bool fitsEmailRule(std::string_view a) {
    // The "@" that ends the local part: a quoted local part may itself hold one.
    std::size_t at;
    if (!a.empty() && a.front() == '"') {
        // The search starts at 1 so that the opening quote is not taken for the closing one. In
        // "a@b"@site.kr, quotes included, the closing quote is found at 4 and the split falls on
        // the "@" at 5.
        const std::size_t close = a.find("\"@", 1);
        if (close == std::string_view::npos) return false;
        at = close + 1;
    } else {
        at = a.find('@');
    }
    if (at == std::string_view::npos || at == 0) return false;
    const std::string_view local = a.substr(0, at), domain = a.substr(at + 1);
    if (!(quotedLocal(local) || plainLocal(local))) return false;
    return addressLiteral(domain) || domainName(domain);
}

} // namespace startup
