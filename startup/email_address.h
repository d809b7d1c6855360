#pragma once
// The account screen's e-mail check. The domain is first turned into its ASCII form by the IDNA
// conversion of internationalised domain names (Punycode labels, libidn2); the address must then fit
// the address rule:
//   - local part: quoted ("..." with at least one character, the closing quote not escaped), or plain:
//     a Latin letter or digit, then word characters (of any script), - ! # $ % & ' * + / = ? ^ ` { } | ~
//     and single dots, ending with a Latin letter or digit right before the "@";
//   - domain: an address literal "[1.2.3.4]" (four groups of 1 to 3 digits), or labels that each start
//     with a letter or digit and end with a dot, then a last label of 2 to 24 letters, digits and
//     hyphens that starts and ends with a letter or digit.
// Letter case does not matter.
//
//   if (auto ascii = tt::emailWithAsciiDomain("mina@한국.kr")) ...  // "mina@xn--3e0b707e.kr"

#include <optional>
#include <string>
#include <string_view>

namespace startup {

// The address with its domain in ASCII form; nullopt when there is no "@" followed by a domain, or when
// the conversion refuses the domain (a label longer than 63 characters, a character no domain takes).
std::optional<std::string> emailWithAsciiDomain(std::string_view address);
// Whether an address (its domain already converted) fits the address rule.
bool fitsEmailRule(std::string_view address);

} // namespace startup
