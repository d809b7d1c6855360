// The account screen's e-mail check: the domain's ASCII form, then the address rule.
#include "startup/email_address.h"
#include "startup/loading.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    std::string address;
    bool valid;
};

TEST(EmailCheck, JudgesAddressesByTheRuleWithTheDomainInAsciiForm) {
    const std::string longLabel(64, 'a'), longestLabel(63, 'a');
    const Case cases[] = {
        {"mina@example.com", true},
        {"Mina.Park@Example.COM", true},
        {"mina+games@mail.example.co.kr", true},
        {"m_i-na@sub_domain.example.com", true},
        {"\"mi na\"@example.com", true}, // a quoted local part
        {"\"mi@na\"@example.com", true}, // which may hold an "@"
        {"mina@[192.168.0.1]", true},    // an address literal
        {"mina@한국.kr", true},          // a domain of another script, converted
        {"mina@example.한국", true},     // and a last label of another script
        {"m미나1@example.com", true},    // word characters of any script in between
        {"m미나@example.com", false},    // but a Latin letter or digit right before the "@"
        {"mina@" + longestLabel + ".com", true},
        {"mina@" + longLabel + ".com", false}, // a label the conversion refuses
        {"mina.@example.com", false},          // a dot right before the "@"
        {"mi..na@example.com", false},         // two dots in a row
        {".mina@example.com", false},
        {"미나@example.com", false},       // the first character is a Latin letter or digit
        {"\"mina\\\"@example.com", false}, // the closing quote is escaped
        {"mina@", false},
        {"@example.com", false},
        {"mina", false},
        {"", false},
        {"mina@example", false},                           // no last label
        {"mina@example.c", false},                         // a last label of one character
        {"mina@example.abcdefghijklmnopqrstuvwxy", false}, // of 25
        {"mina@-example.com", false},
        {"mina@example.com-", false},
        {"mina@[192.168.0]", false},
        {"mina@[1921.168.0.1]", false},
        {"mi na@example.com", false},
        {"mina@exa mple.com", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(startup::plausibleEmail(c.address), c.valid) << c.address;
}

TEST(EmailCheck, TheDomainComesBackInItsAsciiForm) {
    EXPECT_EQ(startup::emailWithAsciiDomain("mina@한국.kr"), "mina@xn--3e0b707e.kr");
    EXPECT_EQ(startup::emailWithAsciiDomain("Mina@Example.COM"), "Mina@example.com");
    EXPECT_EQ(startup::emailWithAsciiDomain("mina@[10.0.0.1]"), "mina@[10.0.0.1]");
    EXPECT_EQ(startup::emailWithAsciiDomain("mina@"), std::nullopt);
    EXPECT_EQ(startup::emailWithAsciiDomain("mina@" + std::string(64, 'a') + ".com"), std::nullopt);
}

} // namespace
