// The battle chat between two clients: masked on sending and again on receipt, shown as plain text
// cut to a length, dropped while muted, and never relayed against the computer.
#include <gtest/gtest.h>

#include "battle/battle_chat.h"
#include "battle/chat_filter_hooks.h"
#include "battle/toy_magazine.h"
#include "engine/ui.h"
#include "services/rooms/room_view.h"
#include "tests/battle/support/hub_match.h"

namespace tt::testing {
namespace {

BattleChat& chatOf(MatchClient& c) {
    return *c.world().find("Canvas/Chat")->getComponent<BattleChat>();
}
std::string bubbleText(MatchClient& c, const char* bubble) {
    auto* t = c.world().find("Canvas")->findChild(std::string("Chat/") + bubble + "/Image/Text");
    return t ? t->getComponent<eng::Text>()->text : "<none>";
}

void say(MatchClient& c, const std::string& line) {
    auto& chat = chatOf(c);
    chat.ChatBack->setActive(true);
    chat.ChatInput->getComponent<eng::InputField>()->setText(line);
    chat.Bubbl();
}

TEST(ChatBattle, LinesAreMaskedOnBothPhonesAndMutedLinesAreDropped) {
    TwoClientMatch m;
    say(m.red(), "야 씨발 WTF gg");
    m.frames(3);
    EXPECT_EQ(bubbleText(m.red(), "MyBubble"), "야 ** *** gg");
    EXPECT_EQ(bubbleText(m.blue(), "FriendBubble"), "야 ** *** gg");
    EXPECT_FALSE(chatOf(m.red()).ChatBack->activeSelf());
    EXPECT_TRUE(chatOf(m.red()).ChatInput->getComponent<eng::InputField>()->text().empty());

    // A line that bypasses the sender's filter is masked by the receiver and shown without markup.
    m.red()
        .world()
        .find("Canvas/Chat")
        ->getComponent<rooms::RoomView>()
        ->call("FriendsBub", rooms::Target::Others,
               std::string("<color=red>shit</color>") + std::string(200, 'x'));
    m.frames(3);
    const std::string shown = bubbleText(m.blue(), "FriendBubble");
    EXPECT_EQ(shown.find("shit"), std::string::npos);
    EXPECT_EQ(shown.find('<'), std::string::npos);
    EXPECT_FALSE(m.blue()
                     .world()
                     .find("Canvas")
                     ->findChild("Chat/FriendBubble/Image/Text")
                     ->getComponent<eng::Text>()
                     ->richText);
    EXPECT_LE(shown.size(), BattleChat::kMaxLineUnits * 3);

    // Muted: nothing more arrives; the record keeps the choice.
    chatOf(m.blue()).ChatX();
    EXPECT_TRUE(m.blue().record().ChatNo);
    EXPECT_TRUE(chatOf(m.blue()).ChatNoMark->activeSelf());
    say(m.red(), "hello");
    m.frames(3);
    EXPECT_NE(bubbleText(m.blue(), "FriendBubble"), "hello");
    chatOf(m.blue()).ChatX();
    EXPECT_NE(bubbleText(m.blue(), "FriendBubble"), "hello"); // earlier lines do not come back

    // An empty field sends nothing and leaves the panel open.
    say(m.red(), "");
    EXPECT_TRUE(chatOf(m.red()).ChatBack->activeSelf());
}

TEST(ChatBattle, WithoutAFilterAReceivedLineIsStillPlainAndBounded) {
    TwoClientMatch m;
    chatFilterHooks(m.blue().world()) = {}; // this phone has no word filter
    m.red()
        .world()
        .find("Canvas/Chat")
        ->getComponent<rooms::RoomView>()
        ->call("FriendsBub", rooms::Target::Others, std::string("<b>shit</b>\n") + std::string(200, 'x'));
    m.frames(3);
    const std::string shown = bubbleText(m.blue(), "FriendBubble");
    EXPECT_EQ(shown.substr(0, 19), "\u2039b\u203Ashit\u2039/b\u203A"); // unmasked, but no markup
    EXPECT_EQ(shown.find('\n'), std::string::npos);
    // Each bracket takes three bytes but one UTF-16 unit.
    EXPECT_EQ(shown.size(), 19 + (BattleChat::kMaxLineUnits - 11));
}

TEST(ChatBattle, AgainstTheComputerOnlyTheOwnBubbleShows) {
    MatchClient c("chat", 3);
    c.enterBattle(11, true, defaultDeck(), defaultDeck());
    say(c, "hi there");
    c.world().step();
    EXPECT_EQ(bubbleText(c, "MyBubble"), "hi there");
    EXPECT_TRUE(c.world().find("Canvas")->findChild("Chat/MyBubble")->activeSelf());
}

} // namespace
} // namespace tt::testing
