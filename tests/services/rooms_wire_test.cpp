// The relay's short way for calls and animator messages: a message it takes must mean exactly what
// the full parser makes of it, with the sender's number the relay stamped and no other.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/rooms/protocol.h"
#include "services/rooms/relay_wire.h"

namespace {

using rooms::Kind;
using rooms::Target;

// Whenever the short way takes `text`, the full parser accepts it with the same kind and target, and
// the stamped bytes decode to the same message with the stamped sender.
void expectExact(const std::string& text, int player = 2) {
    // A text that scanRelayed declines ends the check here without a failure, so the damage test
    // can pass in any broken text. A test that needs a message to be taken has to assert that
    // itself.
    auto head = rooms::scanRelayed(text);
    if (!head) return;
    std::string error;
    auto full = rooms::decode(text, error);
    ASSERT_TRUE(full) << "taken but refused by decode (" << error << "): " << text;
    EXPECT_EQ(full->kind, head->kind) << text;
    // The target is compared for calls; the animator messages here carry no "t" field to hold the
    // head's target against.
    if (full->kind == Kind::Call) {
        EXPECT_EQ(full->target, head->target) << text;
    }
    std::string stamped;
    rooms::stampSender(text, player, stamped);
    auto back = rooms::decode(stamped, error);
    ASSERT_TRUE(back) << "stamped form refused (" << error << "): " << stamped;
    EXPECT_EQ(back->player, player) << stamped;
    // full came from the unstamped text, so it gets the sender by hand; otherwise the two
    // encodings could differ in the sender alone. Comparing encodings then covers names and
    // arguments in one step, as far as encode writes them.
    full->player = player;
    EXPECT_EQ(rooms::encode(*back), rooms::encode(*full)) << stamped;
}

const std::string kMovingToy =
    R"({"k":"call","e":"BattleHub","n":"MovingToy","t":"all","a":["07","Adam",3]})";

// One message the short way must take, with the kind and target scanRelayed has to report. For an
// animator message, which has no "t" here, the expected target is All.
struct Case {
    const char* what;
    std::string text;
    Kind kind;
    Target target;
};

const std::vector<Case>& takenCases() {
    // Built on the first call and shared by the tests that loop over it. A text added here must be
    // one scanRelayed takes, and the last test also damages it byte by byte, so its length adds to
    // that test's work.
    static const std::vector<Case> cases = {
        {"a plain call", kMovingToy, Kind::Call, Target::All},
        {"whitespace everywhere",
         " {\n \"k\" : \"call\" ,\t\"e\":\"BattleHub\",\r\n\"n\" : \"MovingToy\", \"t\":\"others\" , \"a\" : "
         "[ 1 "
         ", -2.5e3 , true , \"x\" ] } ",
         Kind::Call, Target::Others},
        {"escapes in texts",
         R"({"k":"call","e":"Chat","n":"Say","t":"all","a":["say \"hi\"\n","\/p","t\tx\\"]})", Kind::Call,
         Target::All},
        {"a text that looks like the sender field",
         R"({"k":"call","e":"Chat","n":"Say","t":"all","a":["{\"s\":5}",",\"s\":7"]})", Kind::Call,
         Target::All},
        {"an animator parameter named like the sender field",
         R"({"k":"anim","e":"view","a":{"s":true,"Fist":1.5}})", Kind::Anim, Target::All},
        {"Korean text", R"({"k":"call","e":"Chat","n":"Say","t":"others","a":["레드 팀"]})", Kind::Call,
         Target::Others},
        {"the arguments first", R"({"a":[0.25],"t":"others","n":"Aim","e":"BattleHub","k":"call"})",
         Kind::Call, Target::Others},
        {"no arguments", R"({"k":"call","e":"BattleHub","n":"Ready","t":"all"})", Kind::Call, Target::All},
        {"an empty list", R"({"k":"call","e":"BattleHub","n":"Ready","t":"all","a":[]})", Kind::Call,
         Target::All},
        {"no animator parameters", R"({"k":"anim","e":"view","a":{}})", Kind::Anim, Target::All},
        {"int limits", R"({"k":"call","e":"H","n":"N","t":"all","a":[2147483647,-2147483648,-0,0]})",
         Kind::Call, Target::All},
        {"a repeated animator parameter", R"({"k":"anim","e":"view","a":{"Fist":true,"Fist":false}})",
         Kind::Anim, Target::All},
    };
    return cases;
}

TEST(RelayWire, PlainCallsAndAnimatorMessagesTakeTheShortWayAndMeanTheSame) {
    for (const auto& c : takenCases()) {
        SCOPED_TRACE(c.what);
        auto head = rooms::scanRelayed(c.text);
        // A refusal must fail here, because expectExact would let it pass silently. It also ends
        // the whole test, leaving later cases unchecked.
        ASSERT_TRUE(head);
        EXPECT_EQ(head->kind, c.kind);
        EXPECT_EQ(head->target, c.target);
        expectExact(c.text, 2);
        // The largest 32-bit signed number makes the stamp ten digits long, against one digit
        // above.
        expectExact(c.text, 2147483647);
    }
}

TEST(RelayWire, TheSenderIsTheFirstFieldAndNothingElseChanges) {
    // The buffer starts out longer than the result, so a stampSender that appended or left an old
    // tail would fail the comparison.
    std::string out = "left over from the message before, which was longer than this one";
    rooms::stampSender(R"( {"k":"anim","e":"view","a":{"s":1}})", 1, out);
    // The stamp goes right after the opening brace, past the leading space, and the parameter "s"
    // inside "a" stays as it was.
    EXPECT_EQ(out, R"( {"s":1,"k":"anim","e":"view","a":{"s":1}})");
}

TEST(RelayWire, AnythingNotPlainIsLeftToTheFullParser) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"the client's own sender number", R"({"k":"call","e":"H","n":"N","t":"all","s":1})"},
        {"a sender number after the arguments", R"({"k":"call","e":"H","n":"N","t":"all","a":[1],"s":2})"},
        {"a repeated kind", R"({"k":"call","k":"scene","e":"H","n":"N","t":"all"})"},
        {"a repeated target", R"({"k":"call","e":"H","n":"N","t":"all","t":"others"})"},
        {"a \\u escape", R"({"k":"call","e":"H","n":"N","t":"all","a":["\u0041"]})"},
        {"an escaped key", R"({"k":"call","e":"H","n":"N","t":"all","\u0073":1})"},
        {"an unknown field", R"({"k":"call","e":"H","n":"N","t":"all","x":1})"},
        {"another kind", R"({"k":"scene","sc":"Zero"})"},
        {"an owner change", R"({"k":"owner","e":"view","o":2})"},
        {"an int past 32 bits", R"({"k":"call","e":"H","n":"N","t":"all","a":[2147483648]})"},
        {"a float past float", R"({"k":"call","e":"H","n":"N","t":"all","a":[1e39]})"},
        {"a float past double", R"({"k":"call","e":"H","n":"N","t":"all","a":[1e999]})"},
        {"a leading zero", R"({"k":"call","e":"H","n":"N","t":"all","a":[01]})"},
        {"null", R"({"k":"call","e":"H","n":"N","t":"all","a":[null]})"},
        {"a nested list", R"({"k":"call","e":"H","n":"N","t":"all","a":[[1]]})"},
        {"ill-formed UTF-8", "{\"k\":\"call\",\"e\":\"H\",\"n\":\"N\",\"t\":\"all\",\"a\":[\"\xff\"]}"},
        {"a surrogate in UTF-8",
         "{\"k\":\"call\",\"e\":\"H\",\"n\":\"N\",\"t\":\"all\",\"a\":[\"\xed\xa0\x80\"]}"},
        {"a control character", "{\"k\":\"call\",\"e\":\"H\",\"n\":\"N\",\"t\":\"all\",\"a\":[\"\x01\"]}"},
        {"a long name", R"({"k":"call","e":")" + std::string(65, 'e') + R"(","n":"N","t":"all"})"},
        {"an empty name", R"({"k":"call","e":"","n":"N","t":"all"})"},
        {"an unknown target", R"({"k":"call","e":"H","n":"N","t":"me"})"},
        {"no target", R"({"k":"call","e":"H","n":"N"})"},
        {"something after the object", kMovingToy + " x"},
        {"not an object", R"(["call"])"},
        {"an animator message with a list", R"({"k":"anim","e":"view","a":[true]})"},
        {"an animator message with a call's name", R"({"k":"anim","e":"view","n":"N","a":{}})"},
        {"a call with parameters", R"({"k":"call","e":"H","n":"N","t":"all","a":{"x":1}})"},
        {"cut short", kMovingToy.substr(0, kMovingToy.size() - 1)},
        {"over the size cap",
         R"({"k":"call","e":"H","n":"N","t":"all","a":[")" + std::string(8200, 'x') + "\"]}"},
    };
    std::string tooMany = R"({"k":"call","e":"H","n":"N","t":"all","a":[)";
    for (int i = 0; i < 29; ++i)
        tooMany += i ? ",1" : "1";
    tooMany += "]}";
    EXPECT_FALSE(rooms::scanRelayed(tooMany));
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(rooms::scanRelayed(text)) << text;
    }
}

// Every byte of every plain message changed to a few others, and every message cut at every length:
// whatever the short way still takes must mean what the full parser makes of it.
TEST(RelayWire, NoDamagedMessageIsTakenWithAnotherMeaning) {
    // The 0-9 in the middle is three characters, not a range. 0x80 is a UTF-8 continuation byte
    // and 0xC3 starts a two-byte sequence, so they can break the Korean text or turn it into other
    // valid text.
    const std::string replacements = std::string("\"\\,:}]{[0-9 .eE+tfn\x80\xc3\x01");
    for (const auto& c : takenCases()) {
        SCOPED_TRACE(c.what);
        for (std::size_t i = 0; i < c.text.size(); ++i) {
            for (char r : replacements) {
                std::string t = c.text;
                t[i] = r;
                expectExact(t);
            }
            // Takes the first i bytes, from the empty text up to one byte short of the whole,
            // which the first test covers.
            expectExact(c.text.substr(0, i));
            std::string dropped = c.text;
            // Dropping one byte can change a number's form: [0.25] without its point becomes
            // [025], with a leading zero, and -2147483648 without its sign no longer fits an int.
            dropped.erase(i, 1);
            expectExact(dropped);
        }
    }
}

} // namespace
