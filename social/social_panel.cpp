/*
 * Builds the lobby's chat, ranking and island pages and keeps them drawn. installSocialPanel()
 * registers the builder; the build functions store references to the labels in SocialPanel and
 * bind the buttons to its methods. Once started, update() polls the chat, places the lists and
 * redraws a page only while it shows and its data, language, scroll position or redraw time calls
 * for it. Handlers rarely draw themselves: they change state and reset nextPoll_, rankDrawn_ or
 * islandDrawnAt_, and the next update() does the rest.
 */
#include "social/social_panel.h"

#include <algorithm>
#include <functional>

#include "engine/input.h"
#include "engine/ui.h"
#include "engine/utf8.h"
#include "lobby/lobby_awake.h"
#include "lobby/lobby_scene.h"
#include "lobby/scroll_drag.h"
#include "records/captions.h"
#include "services/backend/world_client.h"
#include "ui/kit.h"

namespace social {

namespace {

// Layout of the panel inside the lobby's middle area (1080 × 1370, origin at its centre).
constexpr float kTabsY = 520;
// Row heights of the chat's lists: a line of 30-point text with room between lines.
// The lobby's chat ticker: a bar between the fight button and the ticket slots, the one band of the
// fight panel that the castle, its arrows and the buttons leave free.
constexpr eng::Vec2 kTickerAt{0, -250};
constexpr float kPublicRow = 72, kWhisperRow = 70, kMemberRow = 64;
// The top edges of the two lists' first rows, and the width and point size of their texts.
constexpr float kPublicTop = 324, kWhisperTop = 105;
// x is the text's width and y its point size. The same pair lays out the labels and counts their
// rows in shownLines(), so a line gets as many rows as its label needs; changing one use alone
// would break that.
constexpr eng::Vec2 kPublicText{540, 30}, kWhisperText{500, 28};
// Units a list's texts keep from the edges of their rows.
constexpr float kTextTrim = 6, kTapTrim = 2;
const eng::Color kInk = eng::Color::rgb8(250, 244, 230);
const eng::Color kPaper = eng::Color::rgb8(58, 52, 70);
const eng::Color kTab = ui::kGold;
const eng::Color kOwnColor = eng::Color::rgb8(0, 255, 19);
const eng::Color kInfoColor = eng::Color::rgb8(158, 72, 28);
const eng::Color kWhisperColor = eng::Color::rgb8(190, 150, 255);
// The ranking's two colour pairs: the top hundred in red, the places after it in blue.
const eng::Color kRankColors[4] = {eng::Color::rgb8(197, 116, 116), eng::Color::rgb8(255, 143, 143),
                                   eng::Color::rgb8(144, 214, 242), eng::Color::rgb8(94, 141, 206)};

// A caption from the game's table, following the language.
eng::Object& caption(eng::Object& parent, const std::string& name, const std::string& key, eng::Vec2 size,
                     eng::Vec2 at, int font, eng::Color color) {
    // The label is created empty and gets its words from the key.
    eng::Object& o = ui::text(parent, name, "", size, at, font, color);
    Vaultmere::captionLabel(o, key);
    return o;
}

eng::Object& tapButton(eng::Object& parent, const std::string& name, const std::string& key, eng::Vec2 size,
                       eng::Vec2 at, eng::Color color, std::function<void()> action) {
    return ui::button(parent, name, key, size, at, {ui::Face::Tile, color, 0, kInk}, std::move(action));
}

eng::Object& inputField(eng::Object& parent, const std::string& name, const std::string& hintKey,
                        eng::Vec2 size, eng::Vec2 at) {
    eng::Object& f = ui::panel(parent, name, size, at, eng::Color::white(), "UI/panel");
    f.addComponent<eng::InputField>();
    Vaultmere::captionKey(f, hintKey); // the hint follows a change of language
    return f;
}

// A reference that is unset, or an object without a Text, is passed over. Without a colour the
// label keeps its last one, so a slot that is reused for lines of different kinds must be given a
// colour on each draw.
void setText(const eng::ObjectRef& o, const std::string& value, std::optional<eng::Color> color = {}) {
    if (eng::Object* obj = o.get())
        if (auto* t = obj->getComponent<eng::Text>()) {
            t->text = value;
            if (color) t->color = *color;
        }
}

void setShown(const eng::ObjectRef& o, bool shown) {
    if (eng::Object* obj = o.get()) obj->setActive(shown);
}

// One of a list's slots (its tap area, name and text), moved to stand over `rows` rows from `top`.
void placeSlot(const eng::ObjectRef* parts, float top, int rows, float rowHeight) {
    // The order of the parts matters: index 0 is the tap area and gets the smaller trim, then come
    // the name and the text.
    for (int k = 0; k < 3; ++k)
        if (eng::Object* o = parts[k].get())
            if (auto* r = o->getComponent<eng::RectTransform>()) {
                // y is the middle of the rows covered. Two rows of 72 from top 324 give y = 324 -
                // 72 = 252, a tap area 144 - 2 = 142 high and texts 138 high.
                r->anchoredPosition.y = top - static_cast<float>(rows) * rowHeight / 2;
                r->sizeDelta.y = static_cast<float>(rows) * rowHeight - (k == 0 ? kTapTrim : kTextTrim);
            }
}

// The lines a list shows and the rows each takes: from its scroll position down while they fit, or,
// at the foot, the newest lines that fit.
std::vector<std::pair<std::size_t, int>> shownLines(const std::deque<ChatLine>& lines,
                                                    const ChatScroll& scroll, eng::Vec2 text) {
    // Rows are measured with the width and point size of the list the text is drawn in, so the
    // result differs between the public and the whisper list.
    const auto rowsOf = [&](std::size_t k) {
        return chatRows(lines[k].text, text.x, static_cast<int>(text.y), scroll.rowHeight, scroll.rows);
    };
    std::size_t first = scroll.first(lines.size());
    if (scroll.atFoot(lines.size())) {
        first = lines.size();
        for (int used = 0; first > 0 && used + rowsOf(first - 1) <= scroll.rows;)
            used += rowsOf(--first);
    }
    std::vector<std::pair<std::size_t, int>> out;
    // Walks down from the first line and pairs each line's index with its rows; the number of
    // pairs never exceeds the number of slots.
    for (std::size_t k = first, used = 0;
         k < lines.size() && out.size() < static_cast<std::size_t>(scroll.rows); ++k) {
        const int rows = rowsOf(k);
        // A line is shown whole or not at all; the rows it would have needed stay empty.
        if (used + static_cast<std::size_t>(rows) > static_cast<std::size_t>(scroll.rows)) break;
        out.emplace_back(k, rows);
        used += static_cast<std::size_t>(rows);
    }
    return out;
}

eng::Object& line(eng::Object& parent, const std::string& name, eng::Vec2 size, eng::Vec2 at, int font) {
    eng::Object& o = ui::text(parent, name, "", size, at, font, kInk);
    o.getComponent<eng::Text>()->align = eng::Text::Align::Left;
    return o;
}

// A tap area without a caption of its own (a chat line, a list row); the texts drawn on it are its
// children or drawn after it.
eng::Object& tapArea(eng::Object& parent, const std::string& name, eng::Vec2 size, eng::Vec2 at,
                     eng::Color color, std::function<void()> action) {
    // A fully clear area gets no sprite, since there is nothing to draw; it is there for its
    // button.
    eng::Object& b = ui::panel(parent, name, size, at, color, color.a > 0 ? "UI/bar" : "");
    b.addComponent<eng::Button>().onClick->addListener(std::move(action));
    return b;
}

// A dialog over the page: a dimmed backdrop that takes every tap, and its board.
eng::Object& dialog(eng::Object& page, const std::string& name, eng::Vec2 boardSize, eng::Vec2 at,
                    eng::ObjectRef& ref) {
    // ref keeps the backdrop, not the board that is returned, so showing or hiding ref takes the
    // board and everything built on it along. The dialog starts hidden.
    eng::Object& back = ui::panel(page, name, {1080, 1370}, {0, 0}, eng::Color::rgb8(0, 0, 0, 170), "");
    ref = back.ref();
    eng::Object& board = ui::panel(back, "Box", boardSize, at, kPaper, "UI/panel");
    back.setActive(false);
    return board;
}

void buildChannelList(eng::Object& page, SocialPanel& p) {
    eng::Object& box = dialog(page, "ChannelList", {960, 940}, {0, 0}, p.channelPanel);
    caption(box, "Title", "chat.channelsTitle", {860, 80}, {0, 390}, 42, kTab);
    for (int i = 0; i < kShownChannels; ++i) {
        // The handler gets the row's number and not a channel, because the channel behind a row
        // changes with each refresh; pickChannel() looks it up at the tap.
        eng::Object& row = tapArea(box, "Row" + std::to_string(i), {880, 100}, {0, 260 - i * 115.f},
                                   eng::Color::rgb8(88, 80, 104), [&p, i]() { p.pickChannel(i); });
        p.channelRows[i] = row.ref();
        p.channelAliases[i] = line(row, "Alias", {560, 80}, {-140, 0}, 36).ref();
        p.channelCounts[i] = ui::text(row, "Count", "", {200, 80}, {300, 0}, 36, kInk).ref();
    }
    tapButton(box, "Back", "chat.back", {300, 90}, {0, -400}, kTab, [&p]() { p.closeChannels(); });
}

void buildParticipantPopup(eng::Object& page, SocialPanel& p) {
    eng::Object& box = dialog(page, "UserPanel", {640, 560}, {0, 100}, p.userPanel);
    p.userName = ui::text(box, "Nickname", "", {580, 80}, {0, 200}, 42, kTab).ref();
    tapButton(box, "Whisper", "chat.whisper", {500, 90}, {0, 85}, kTab, [&p]() { p.whisperSelected(); });
    eng::Object& block =
        tapButton(box, "Block", "chat.block", {500, 90}, {0, -30}, kTab, [&p]() { p.blockSelected(); });
    // Kept because the button serves both ways: openParticipant() sets its caption to block or
    // unblock for the chosen player.
    p.blockLabel = block.findChild("Label")->ref();
    tapButton(box, "Close", "chat.close", {500, 90}, {0, -145}, kTab, [&p]() { p.closeParticipant(); });
}

void buildWhisperPanel(eng::Object& page, SocialPanel& p) {
    eng::Object& box = dialog(page, "WhisperPanel", {960, 420}, {0, 0}, p.whisperPanel);
    p.whisperTarget = ui::text(box, "Target", "", {880, 80}, {0, 130}, 40, kWhisperColor).ref();
    p.whisperInput = inputField(box, "Input", "chat.hint", {620, 100}, {-150, 10}).ref();
    tapButton(box, "Send", "chat.send", {240, 100}, {330, 10}, kTab, [&p]() { p.sendWhisper(); });
    tapButton(box, "Close", "chat.close", {300, 90}, {0, -125}, kTab, [&p]() { p.closeWhisper(); });
}

void buildBlockedList(eng::Object& page, SocialPanel& p) {
    eng::Object& box = dialog(page, "BlockedList", {960, 1040}, {0, 0}, p.blockedPanel);
    caption(box, "Title", "chat.blockedTitle", {860, 80}, {0, 440}, 42, kTab);
    caption(box, "Hint", "chat.blockedHint", {860, 60}, {0, 370}, 30, kInk);
    for (int i = 0; i < kShownBlocked; ++i) {
        // i is the place on the page; unblockRow() adds the current page's offset to reach the
        // name.
        eng::Object& row = tapArea(box, "Row" + std::to_string(i), {880, 90}, {0, 270 - i * 105.f},
                                   eng::Color::rgb8(88, 80, 104), [&p, i]() { p.unblockRow(i); });
        p.blockedRows[i] = row.ref();
        p.blockedNames[i] = line(row, "Name", {820, 80}, {0, 0}, 36).ref();
    }
    // Stands at the height of the first row, which is free whenever this shows: drawBlocked()
    // turns it on only for an empty list.
    p.blockedNone = caption(box, "None", "chat.blockedNone", {860, 80}, {0, 270}, 36, kInk).ref();
    tapButton(box, "Close", "chat.close", {300, 90}, {0, -450}, kTab, [&p]() { p.closeBlocked(); });
    tapButton(box, "Prev", "rank.prev", {240, 90}, {-320, -450}, kTab, [&p]() { p.pageBlocked(-1); });
    tapButton(box, "Next", "rank.next", {240, 90}, {320, -450}, kTab, [&p]() { p.pageBlocked(1); });
}

// A list of the chat page: its panel scrolls by drag and wheel (ScrollDrag) over an empty content that
// stands for every line kept.
eng::Object& chatList(eng::Object& page, const std::string& name, eng::Vec2 size, eng::Vec2 at, int rows,
                      float rowHeight, ChatScroll& scroll) {
    eng::Object& list = ui::panel(page, name, size, at, kPaper, "UI/panel");
    auto& view = list.addComponent<eng::ScrollView>();
    // Starts as large as the view, so there is nothing to scroll; ChatScroll::fit() makes it
    // taller as lines come in. The labels are children of the list and not of this content, so
    // they stay put and only their texts change.
    view.content = ui::place(list, "Content", size, {0, 0}).ref();
    view.interactable = false; // the view is no control of its own: its rows are, and ScrollDrag drags
    list.addComponent<tt::ScrollDrag>();
    scroll.view = list.ref();
    // These two values turn a scroll offset into a line index and back, so they must match the
    // slots the caller builds.
    scroll.rows = rows;
    scroll.rowHeight = rowHeight;
    return list;
}

void buildChatPage(eng::Object& page, SocialPanel& p) {
    ui::panel(page, "Cover", {1040, 100}, {0, 400}, kPaper, "UI/panel");
    p.alias = line(page, "Alias", {300, 80}, {-350, 400}, 38).ref();
    p.count = ui::text(page, "Count", "", {140, 80}, {-110, 400}, 38, kInk).ref();
    tapButton(page, "ChannelsBtn", "chat.channels", {230, 86}, {95, 400}, kTab, [&p]() { p.openChannels(); });
    eng::Object& leave =
        tapButton(page, "LeaveBtn", "chat.leave", {230, 86}, {390, 400}, kTab, [&p]() { p.leaveOrJoin(); });
    // The same button leaves or joins, and drawChat() changes this label to match.
    p.leaveLabel = leave.findChild("Label")->ref();
    // The channel's lines on the left, its participants on the right.
    eng::Object& pub =
        chatList(page, "PublicList", {770, 660}, {-135, 0}, kShownPublicLines, kPublicRow, p.publicScroll);
    for (int i = 0; i < kShownPublicLines; ++i) {
        // The middle of row i: 324 - 36 = 288 for the first, 72 less for each one after.
        // drawChat() moves the slots again once lines take several rows.
        const float y = kPublicTop - kPublicRow / 2 - i * kPublicRow;
        p.publicTaps[i] = tapArea(pub, "Line" + std::to_string(i), {750, kPublicRow - 2}, {0, y},
                                  eng::Color::rgb8(0, 0, 0, 0), [&p, i]() { p.tapLine(false, i); })
                              .ref();
        p.publicNames[i] = line(pub, "Name" + std::to_string(i), {210, 66}, {-267, y}, 30).ref();
        p.publicTexts[i] =
            line(pub, "Text" + std::to_string(i), {kPublicText.x, 66}, {110, y}, kPublicText.y).ref();
    }
    eng::Object& members =
        chatList(page, "Participants", {260, 660}, {390, 0}, kShownMembers, kMemberRow, p.memberScroll);
    caption(members, "Title", "chat.participants", {240, 60}, {0, 290}, 30, kTab);
    for (int i = 0; i < kShownMembers; ++i)
        p.memberRows[i] = ui::text(members, "Member" + std::to_string(i), "", {240, 64},
                                   {0, 220 - i * kMemberRow}, 28, kInk)
                              .ref();
    // Whispers and the chat's own answers.
    eng::Object& whispers = chatList(page, "WhisperList", {1040, 230}, {0, -460}, kShownWhisperLines,
                                     kWhisperRow, p.whisperScroll);
    for (int i = 0; i < kShownWhisperLines; ++i) {
        const float y = kWhisperTop - kWhisperRow / 2 - i * kWhisperRow;
        // Narrower than the public tap areas to leave room for the blocked-list button: this one
        // ends at x = -120 + 380 = 260 and the button starts at 390 - 115 = 275.
        p.whisperTaps[i] = tapArea(whispers, "WhisperLine" + std::to_string(i), {760, kWhisperRow - 2},
                                   {-120, y}, eng::Color::rgb8(0, 0, 0, 0), [&p, i]() { p.tapLine(true, i); })
                               .ref();
        p.whisperNames[i] = line(whispers, "WhisperName" + std::to_string(i), {240, 66}, {-380, y}, 28).ref();
        p.whisperTexts[i] =
            line(whispers, "Whisper" + std::to_string(i), {kWhisperText.x, 66}, {0, y}, kWhisperText.y).ref();
    }
    tapButton(whispers, "BlockedBtn", "chat.blockedBtn", {230, 80}, {390, 60}, kTab,
              [&p]() { p.openBlocked(); });
    eng::Object& input = inputField(page, "Input", "chat.hint", {780, 100}, {-120, -630});
    p.input = input.ref();
    // Enter (the keyboard's Done) sends the line as the button does.
    input.getComponent<eng::InputField>()->onSubmit.addListener([&p]() { p.sendTyped(); });
    tapButton(page, "SendBtn", "chat.send", {240, 100}, {400, -630}, kTab, [&p]() { p.sendTyped(); });
    buildChannelList(page, p);
    buildParticipantPopup(page, p);
    buildWhisperPanel(page, p);
    buildBlockedList(page, p);
}

void buildRankPage(eng::Object& page, SocialPanel& p) {
    caption(page, "RankTitle", "rank.title", {900, 70}, {0, 440}, 40, kTab);
    ui::panel(page, "myrank", {1040, 100}, {0, 350}, kPaper, "UI/panel");
    caption(page, "MineLabel", "rank.mine", {240, 80}, {-380, 350}, 34, kTab);
    p.myName = line(page, "name", {380, 80}, {-40, 350}, 34).ref();
    p.myScore = ui::text(page, "ThumbsUp", "", {180, 80}, {250, 350}, 34, kInk).ref();
    p.myPlace = ui::text(page, "Rank", "", {180, 80}, {430, 350}, 34, kInk).ref();
    // Shares the place of the player's name; drawRanking() shows one or the other.
    p.myNo = caption(page, "no", "rank.no", {380, 80}, {-40, 350}, 34, kInk).ref();
    // The three first places, each in its own area above the list.
    const char* areas[3] = {"FirstRanker", "SecondRanker", "ThirdRanker"};
    const eng::Color medals[3] = {ui::kGold, eng::Color::rgb8(197, 204, 214), eng::Color::rgb8(205, 127, 50)};
    for (int i = 0; i < 3; ++i) {
        eng::Object& area =
            ui::panel(page, areas[i], {330, 130}, {-350 + i * 350.f, 220}, kPaper, "UI/panel");
        p.topPlaces[i] = ui::text(area, "Place", "", {300, 40}, {0, 38}, 28, medals[i]).ref();
        p.topNames[i] = ui::text(area, "name", "", {300, 44}, {0, -2}, 32, kInk).ref();
        p.topScores[i] = ui::text(area, "ThumbsUp", "", {300, 40}, {0, -40}, 28, kInk).ref();
    }
    for (int i = 0; i < kShownRankRows; ++i) {
        const float y = 110 - i * 70.f;
        // The colour is only a start value: drawRanking() sets it again from the place shown, as
        // the rows are reused for every page.
        p.rankRows[i] =
            ui::panel(page, "ranker" + std::to_string(i), {1040, 64}, {0, y}, kRankColors[i % 2], "UI/bar")
                .ref();
        p.rankPlaces[i] =
            ui::text(page, "Rank" + std::to_string(i), "", {180, 62}, {-420, y}, 32, kPaper).ref();
        eng::Object& name = line(page, "name" + std::to_string(i), {520, 62}, {-40, y}, 32);
        name.getComponent<eng::Text>()->color = kPaper;
        p.rankNames[i] = name.ref();
        p.rankScores[i] =
            ui::text(page, "ThumbsUp" + std::to_string(i), "", {220, 62}, {380, y}, 32, kPaper).ref();
    }
    tapButton(page, "Prev", "rank.prev", {300, 90}, {-200, -620}, kTab, [&p]() { p.pageRanking(-1); });
    tapButton(page, "Next", "rank.next", {300, 90}, {200, -620}, kTab, [&p]() { p.pageRanking(1); });
}

void buildIslandPage(eng::Object& page, SocialPanel& p) {
    // Both island pages fill the same area. drawIsland() shows this one until an island is founded
    // and the other one afterwards.
    eng::Object& found = ui::panel(page, "InIt", {1040, 900}, {0, 0}, kPaper, "UI/panel");
    p.foundPage = found.ref();
    caption(found, "FoundTitle", "island.found", {900, 80}, {0, 370}, 44, kTab);
    for (std::size_t i = 0; i < kTribes.size(); ++i) {
        const std::string tribe = kTribes[i];
        // Columns lie 260 apart from the left: -390, -130, 130 and so on.
        const float x = -390 + static_cast<float>(i) * 260;
        ui::panel(found, "Model" + tribe, {220, 200}, {x, 170}, eng::Color::rgb8(255, 255, 255),
                  "Island/" + tribe);
        // The tribe's name is used as it stands in the caption key and in the picture's path, so a
        // new tribe needs both. The handler holds its own copy of the name because the loop's
        // string is gone by the time of a tap.
        tapButton(found, tribe, "island.tribe." + tribe, {240, 90}, {x, 20}, kTab,
                  [&p, tribe]() { p.chooseTribe(tribe); });
    }
    p.nameField = inputField(found, "Name", "island.nameHint", {700, 100}, {0, -150}).ref();
    tapButton(found, "FoundBtn", "island.found", {400, 100}, {0, -300}, kTab, [&p]() { p.foundIsland(); });

    eng::Object& main = ui::panel(page, "Main", {1040, 900}, {0, 0}, kPaper, "UI/panel");
    p.islandPage = main.ref();
    p.islandName = ui::text(main, "IslandName", "", {800, 80}, {0, 370}, 44, kTab).ref();
    // The picture is a start value; drawIsland() replaces it with that of the record's tribe.
    p.islandModel =
        ui::panel(main, "Island", {340, 280}, {0, 170}, eng::Color::rgb8(255, 255, 255), "Island/HUMAN")
            .ref();
    // The index i also picks the Resource in drawIsland(), so the rows must follow the order of
    // that enum.
    for (std::size_t i = 0; i < kResourceNames.size(); ++i) {
        const float y = -20 - static_cast<float>(i) * 100;
        const std::string res = kResourceNames[i];
        caption(main, res, "island." + res, {240, 80}, {-370, y}, 36, kInk);
        p.stocks[i] = ui::text(main, res + "Stock", "", {260, 80}, {-60, y}, 36, kInk).ref();
        p.made[i] = ui::text(main, res + "Made", "", {180, 80}, {170, y}, 36, kOwnColor).ref();
    }
    // At y = -20 the button stands on the first row, index 0, which is Resource::Mine.
    tapButton(main, "CollectBtn", "island.collect", {220, 90}, {390, -20}, kTab, [&p]() { p.collectMine(); });
    main.setActive(false);
}

} // namespace

void SocialPanel::enabled() {
    // The panel may be enabled many times, but the session and the island are set up on the first
    // one only.
    if (!started_) start();
}

void SocialPanel::start() {
    // Set before the client is looked up, so a world without one is not tried again: chat_ and
    // island_ stay unset, and the methods that use them check for that.
    started_ = true;
    eng::World& w = world();
    backend::Client* client = backend::hasClient(w) ? &backend::client(w) : nullptr;
    if (!client) return;
    // chat_ only points at a session handed out by keptChatSession(), whereas the island belongs
    // to the panel.
    chat_ = &keptChatSession(w, *client);
    chat_->start();
    island_ = std::make_unique<Island>(w, *client);
    island_->load();
    // Comes last, because showing the chat page asks chat_ for its channels.
    showPage(0);
}

void SocialPanel::showPage(int page) {
    for (int i = 0; i < 3; ++i)
        if (eng::Object* o = pages[i].get()) o->setActive(i == page);
    // A joined player already has a channel, so the list is fetched here only for one who still
    // needs it.
    if (page == 0 && chat_ && !chat_->joined()) chat_->refreshChannels();
    if (page == 1) openRanking();
    if (page == 2 && island_) {
        // The server's clock and the local time are noted together; later moments are this clock
        // plus the local time passed, with no further request. Each visit to the page reads both
        // anew.
        islandClock_ = island_->serverNow();
        islandShownAt_ = world().time();
        // A negative value makes the next update() draw the page at once.
        islandDrawnAt_ = -1;
    }
}

void SocialPanel::sendTyped() {
    auto* field = input.get() ? input->getComponent<eng::InputField>() : nullptr;
    if (!field || !chat_) return;
    const std::string typed = field->text();
    // The check comes before the field is cleared, and the length is counted in UTF-16 units, not
    // bytes.
    if (typed.empty() || eng::utf8::utf16Units(typed) > kMaxChatUnits) return; // kept for the player to cut
    field->setText("");
    chat_->submit(typed);
    nextPoll_ = 0;  // the line comes back at once
    toFoot_ = true; // and shows, as does a command's answer
}

// One button for both ways. Out of a channel it only asks for the channels again; the join itself
// is not called from here.
void SocialPanel::leaveOrJoin() {
    if (!chat_) return;
    if (chat_->joined())
        chat_->leave();
    else
        chat_->refreshChannels();
    nextPoll_ = 0;
}

// --- chat dialogs ---------------------------------------------------------------------------------

void SocialPanel::openChannels() {
    if (!chat_) return;
    chat_->refreshChannels();
    // Drawn before the dialog shows, so that it does not open with the rows of an earlier visit.
    drawChannels();
    setShown(channelPanel, true);
}

void SocialPanel::drawChannels() {
    const auto& list = chat_->channels();
    const eng::Color full = eng::Color::rgb8(218, 75, 75);
    for (int i = 0; i < kShownChannels; ++i) {
        eng::Object* row = channelRows[i].get();
        if (!row) continue;
        const bool shown = static_cast<std::size_t>(i) < list.size();
        // The rows are a fixed set: those past the end of the list are hidden, and channels past
        // the last row are not shown.
        row->setActive(shown);
        if (!shown) continue;
        const ChannelNode& n = list[static_cast<std::size_t>(i)];
        const bool mine = chat_->joined() && n.alias == chat_->alias();
        // The player's own channel wins over full: a channel with every seat taken that the player
        // sits in is drawn in the own colour, not in red.
        setText(channelAliases[i], n.alias, mine ? kOwnColor : kInk);
        setText(channelCounts[i],
                Vaultmere::formatCaptionFor(world(), "chat.members",
                                            {std::to_string(n.members), std::to_string(n.seats)}),
                mine       ? kOwnColor
                : n.full() ? full
                           : kInk);
    }
}

void SocialPanel::pickChannel(int row) {
    // The row is checked against the present list, which may be shorter than the one that was
    // drawn.
    if (!chat_ || row < 0 || static_cast<std::size_t>(row) >= chat_->channels().size()) return;
    const ChannelNode& n = chat_->channels()[static_cast<std::size_t>(row)];
    if (chat_->joined() && n.alias == chat_->alias()) return closeChannels(); // back to the cover
    if (n.full()) return;                                                     // no seat: nothing
    // When the join is not accepted the dialog stays open, so the player can pick another channel.
    if (!chat_->joinChannel(static_cast<std::size_t>(row))) return;
    nextPoll_ = 0;
    closeChannels();
}

void SocialPanel::closeChannels() {
    setShown(channelPanel, false);
}

void SocialPanel::tapLine(bool whisperList, int row) {
    // Reads what the last draw noted for the slot. An empty sender means an empty slot, a notice
    // or a line of the player's own, and such a tap opens nothing.
    const std::string& sender = whisperList ? whisperSenders_[row] : publicSenders_[row];
    if (!sender.empty()) openParticipant(sender);
}

void SocialPanel::openParticipant(const std::string& nickname) {
    if (!chat_ || nickname.empty()) return;
    // The nickname is kept as the session knows it; only the label gets the form from shownText().
    // Blocking and whispering must use the kept one.
    selected_ = nickname;
    setText(userName, shownText(nickname));
    if (eng::Object* l = blockLabel.get())
        Vaultmere::captionLabel(*l, chat_->isBlocked(nickname) ? "chat.unblock" : "chat.block");
    setShown(userPanel, true);
}

void SocialPanel::whisperSelected() {
    const std::string nick = selected_;
    // The popup is hidden first, so the whisper dialog does not open with it still showing.
    closeParticipant();
    openWhisper(nick);
}

void SocialPanel::blockSelected() {
    const std::string nick = selected_;
    closeParticipant();
    if (!chat_ || nick.empty()) return;
    // Asks again instead of trusting the caption, since the block state may have changed while the
    // popup stood open.
    if (chat_->isBlocked(nick))
        chat_->unblock(nick);
    else
        chat_->block(nick);
}

void SocialPanel::closeParticipant() {
    setShown(userPanel, false);
}

void SocialPanel::openWhisper(const std::string& nickname) {
    // The unaltered nickname for sendWhisper(); the label below gets the display form.
    whisperTo_ = nickname;
    setText(whisperTarget, Vaultmere::formatCaptionFor(world(), "chat.whisperTo", {shownText(nickname)}));
    setShown(whisperPanel, true);
}

void SocialPanel::sendWhisper() {
    auto* field = whisperInput.get() ? whisperInput->getComponent<eng::InputField>() : nullptr;
    if (!field || !chat_) return;
    const std::string typed = field->text();
    if (typed.empty() || eng::utf8::utf16Units(typed) > kMaxChatUnits) return;
    field->setText("");
    // The same submit as for a public line, with the recipient as second argument. The dialog
    // stays open for a further whisper.
    chat_->submit(typed, whisperTo_);
    nextPoll_ = 0;
    toFoot_ = true;
}

void SocialPanel::closeWhisper() {
    setShown(whisperPanel, false);
}

void SocialPanel::openBlocked() {
    if (!chat_) return;
    blockedPage_ = 0;
    chat_->refreshBlocked();
    drawBlocked();
    setShown(blockedPanel, true);
}

void SocialPanel::drawBlocked() {
    // A copy of what is on screen. unblockRow() looks names up here, so a tap hits the name the
    // player saw even if the session's list has changed since.
    blockedShown_ = chat_->blockedList();
    // Rounds up: with 8 rows a page, 17 names give (17 + 7) / 8 = 3 pages. An empty list still
    // counts as one page, which keeps the range for the clamp valid.
    const int pages =
        std::max<int>(1, (static_cast<int>(blockedShown_.size()) + kShownBlocked - 1) / kShownBlocked);
    // Needed after an unblock as well: when the last name of the last page goes, the view falls
    // back to the page before.
    blockedPage_ = std::clamp(blockedPage_, 0, pages - 1);
    for (int i = 0; i < kShownBlocked; ++i) {
        const auto at = static_cast<std::size_t>(blockedPage_ * kShownBlocked + i);
        const bool shown = at < blockedShown_.size();
        setShown(blockedRows[i], shown);
        if (shown) setText(blockedNames[i], shownText(blockedShown_[at]));
    }
    if (eng::Object* none = blockedNone.get()) none->setActive(blockedShown_.empty());
}

void SocialPanel::unblockRow(int row) {
    const auto at = static_cast<std::size_t>(blockedPage_ * kShownBlocked + row);
    // Stops a row past the end of the kept copy, such as an empty row of the last page.
    if (!chat_ || row < 0 || at >= blockedShown_.size()) return;
    chat_->unblock(blockedShown_[at]);
    // Draws right away instead of waiting for the next revision, which also renews blockedShown_
    // for the next tap.
    drawBlocked();
}

void SocialPanel::pageBlocked(int delta) {
    if (!chat_) return;
    // May leave the range for a moment; drawBlocked() clamps it, so Prev on the first page and
    // Next on the last stay where they are.
    blockedPage_ += delta;
    drawBlocked();
}

void SocialPanel::closeBlocked() {
    setShown(blockedPanel, false);
}

// --- ranking and island ---------------------------------------------------------------------------

void SocialPanel::openRanking() {
    if (rank_ || !backend::hasClient(world())) return; // read once per lobby visit
    // Kept even when no table was found. rank_ is then set all the same, and later visits show the
    // empty board without a new request.
    rank_ = loadRankBoard(backend::client(world()));
    rankDrawn_.reset();
}

void SocialPanel::foundIsland() {
    auto* field = nameField.get() ? nameField->getComponent<eng::InputField>() : nullptr;
    if (!field || !island_) return;
    // The answer may come later. On success showPage(2) reads the server's clock and forces a
    // redraw, which swaps the founding form for the island; otherwise the form and the typed name
    // stay.
    island_->found(field->text(), tribe_, [this](bool ok) {
        if (ok) showPage(2);
    });
}

void SocialPanel::collectMine() {
    // Without the server's clock there is no start for the calculation, so the tap does nothing.
    if (!island_ || !islandClock_) return;
    // Local seconds are added to the server's time as milliseconds: 2.5 seconds after the page was
    // shown adds 2500.
    const auto now = *islandClock_ + static_cast<std::int64_t>((world().time() - islandShownAt_) * 1000);
    island_->collectMine(now);
    // Redraws whatever the result, because a refused harvest can also change the record when it
    // syncs with the server.
    islandDrawnAt_ = -1;
}

bool SocialPanel::chatPageShown() {
    // Being active itself is not enough: with another lobby tab open the page's parents may be
    // hidden, and then it must neither draw nor take the back key.
    eng::Object* chatPage = pages[0].get();
    return chatPage && chatPage->activeInHierarchy();
}

void SocialPanel::update() {
    if (!chat_) return;
    const float now = world().time();
    // Polls whichever page shows, since the ticker on the main screen needs new lines too. It runs
    // before the drawing below, so what it brings in can show in the same frame.
    if (now >= nextPoll_) {
        chat_->poll();
        nextPoll_ = now + kChatPollSeconds;
    }
    if (chatPageShown() && world().input().keyDown(eng::Key::Back)) {
        // The back key closes an open dialog first; on the bare chat page it leaves the channel.
        bool closed = false;
        // The loop does not stop at the first hit: every dialog that is open closes with one
        // press, and the channel is left only if none was.
        for (const eng::ObjectRef* d : {&channelPanel, &userPanel, &whisperPanel, &blockedPanel})
            if (eng::Object* o = d->get(); o && o->activeSelf()) {
                o->setActive(false);
                closed = true;
            }
        if (!closed && chat_->joined()) {
            chat_->leave();
            nextPoll_ = 0;
        }
    }
    const int language = static_cast<int>(Vaultmere::languageOf(world()));
    // Stands outside the page check, because the ticker is on another screen than the chat page.
    if (tickerDrawn_ != chat_->revision()) {
        tickerDrawn_ = chat_->revision();
        drawTicker();
    }
    // Must come before the scroll positions are read below; otherwise they would be those from
    // before the new lines, and the page would be drawn twice.
    followLines();
    // Everything that can change the chat page's look. The scroll positions go in as line indexes,
    // so a drag of less than half a row causes no redraw.
    const std::array<std::uint64_t, 5> shown = {chat_->revision(), static_cast<std::uint64_t>(language),
                                                publicScroll.first(chat_->publicLines.size()),
                                                whisperScroll.first(chat_->whisperLines.size()),
                                                memberScroll.first(chat_->participants().size())};
    if (chatPageShown() && chatDrawn_ != shown) {
        chatDrawn_ = shown;
        drawChat();
    }
    // rankDrawn_ is empty after openRanking(), and an empty optional equals no pair, so the board
    // is drawn once after loading and then on a change of page or language.
    if (pages[1].get() && pages[1]->activeInHierarchy() &&
        rankDrawn_ != std::make_pair(rankPage_, language)) {
        rankDrawn_ = std::make_pair(rankPage_, language);
        drawRanking();
    }
    // Production grows with time and not through an event, so the page is also redrawn at a fixed
    // interval.
    if (pages[2].get() && pages[2]->activeInHierarchy() &&
        (islandDrawnAt_ < 0 || now - islandDrawnAt_ >= kIslandRedrawSeconds)) {
        islandDrawnAt_ = now;
        drawIsland();
    }
}

// The index of the line at the top, between 0 and the number of lines that do not fit. Without a
// view it gives the largest index, the foot of the list.
std::size_t ChatScroll::first(std::size_t count) const {
    const std::size_t most =
        count > static_cast<std::size_t>(rows) ? count - static_cast<std::size_t>(rows) : 0;
    const auto* sv = view.get() ? view->getComponent<eng::ScrollView>() : nullptr;
    if (!sv) return most;
    const float y = std::max(0.f, sv->contentPosition().y);
    // Rounds to the nearest row: with rows of 72 an offset of 100 gives 1 and one of 110 gives 2.
    // The cap keeps an overscrolled view from pointing past the last screenful.
    return std::min(most, static_cast<std::size_t>(y / rowHeight + 0.5f));
}

// With 20 lines and 9 rows the foot is reached at first = 11. A list that fits into its rows is at
// the foot all the time.
bool ChatScroll::atFoot(std::size_t count) const {
    return first(count) + static_cast<std::size_t>(rows) >= count;
}

void ChatScroll::fit(std::size_t count, bool toFoot) const {
    auto* sv = view.get() ? view->getComponent<eng::ScrollView>() : nullptr;
    auto* viewRect = view.get() ? view->getComponent<eng::RectTransform>() : nullptr;
    eng::Object* content = sv ? sv->content.get() : nullptr;
    auto* rect = content ? content->getComponent<eng::RectTransform>() : nullptr;
    if (!rect || !viewRect) return;
    // As tall as the view plus a row for every line past what the rows show: the scroll position then
    // runs from 0 (the oldest line at the top) to the newest line at the foot.
    const std::size_t hidden =
        count > static_cast<std::size_t>(rows) ? count - static_cast<std::size_t>(rows) : 0;
    // The line at the top is noted before the content changes its height, so a reader's place is
    // kept in lines.
    const std::size_t keep = first(count);
    // For 12 lines in 9 rows of 72, hidden is 3: the content is 216 taller than the view, and an
    // offset of 216 is the foot.
    rect->sizeDelta.y = viewRect->sizeDelta.y + static_cast<float>(hidden) * rowHeight;
    const std::size_t at = toFoot ? hidden : std::min(keep, hidden);
    sv->setContentPosition({sv->contentPosition().x, static_cast<float>(at) * rowHeight});
}

// New lines keep a list at its foot when it was there (or when the player just sent something); a list
// scrolled back stays on the lines the player is reading.
void SocialPanel::followLines() {
    // Pairs each list with the count seen at the last call and the count now; the first is a
    // pointer so that the loop can update it.
    const std::pair<ChatScroll*, std::pair<std::size_t*, std::size_t>> lists[] = {
        {&publicScroll, {&publicCount_, chat_->publicLines.size()}},
        {&whisperScroll, {&whisperCount_, chat_->whisperLines.size()}},
        {&memberScroll, {&memberCount_, chat_->participants().size()}}};
    for (const auto& [scroll, counts] : lists) {
        auto& [was, now] = counts;
        // An unchanged list is left alone, so a drag under way is not snapped to whole rows in
        // each frame.
        if (*was == now && !toFoot_) continue;
        // Asks with the old count. With 9 rows and first = 11, a list of 20 lines is at its foot,
        // but measured against 21 it would already look scrolled back, and no list would ever
        // follow.
        const bool follow = toFoot_ || scroll->atFoot(*was);
        // The participants keep their place even then, since their newest entry is no reason to
        // jump to the end.
        scroll->fit(now, follow && scroll != &memberScroll);
        *was = now;
    }
    toFoot_ = false;
}

void SocialPanel::drawTicker() {
    const auto& latest = chat_->latest();
    // The bar shows from the channel's first line on.
    if (eng::Object* name = mainNickname.get(); name && name->parent())
        name->parent()->setActive(latest.has_value());
    if (!latest) return;
    setText(mainNickname, Vaultmere::formatCaptionFor(world(), "chat.name", {latest->name}));
    setText(mainText, latest->text);
}

void SocialPanel::drawChat() {
    ++chatDraws_;
    eng::World& w = world();
    const bool in = chat_->joined();
    setText(alias, in ? chat_->alias() : Vaultmere::captionFor(w, "chat.noChannel"));
    setText(count,
            in ? Vaultmere::formatCaptionFor(
                     w, "chat.members", {std::to_string(chat_->members()), std::to_string(chat_->seats())})
               : "");
    if (eng::Object* l = leaveLabel.get()) Vaultmere::captionLabel(*l, in ? "chat.leave" : "chat.join");
    if (!in) closeParticipant(); // the player's own leave closes the popup
    // A slot per line shown, as many rows tall as its text; the slots left over stand empty below.
    const auto& lines = chat_->publicLines.lines();
    const auto shown = shownLines(lines, publicScroll, kPublicText);
    // Runs down as the top edge of the next slot: after a first line of two rows it goes from 324
    // to 180.
    float top = kPublicTop;
    for (int i = 0; i < kShownPublicLines; ++i) {
        // Cleared first on every draw, so a slot that is now empty does not open the popup of the
        // player it showed before.
        publicSenders_[i].clear();
        const eng::ObjectRef parts[3] = {publicTaps[i], publicNames[i], publicTexts[i]};
        // Slots without a line count as one row, so they go on down the list in order.
        const int rows = i < static_cast<int>(shown.size()) ? shown[static_cast<std::size_t>(i)].second : 1;
        placeSlot(parts, top, rows, kPublicRow);
        // From here top is the lower edge of this slot, and that is what the check below compares
        // with the foot of the list; its 1 unit of slack absorbs rounding.
        top -= static_cast<float>(rows) * kPublicRow;
        // A slot past the list's last row (the lines above took several) takes no taps.
        setShown(publicTaps[i], top >= kPublicTop - static_cast<float>(kShownPublicLines) * kPublicRow - 1);
        if (i >= static_cast<int>(shown.size())) {
            setText(publicNames[i], "");
            setText(publicTexts[i], "");
            continue;
        }
        const ChatLine& l = lines[shown[static_cast<std::size_t>(i)].first];
        // A notice is coloured as a notice even if it is also marked as the player's own.
        const eng::Color c = l.info ? kInfoColor : l.own ? kOwnColor : kInk;
        setText(publicNames[i], Vaultmere::formatCaptionFor(w, "chat.name", {l.name}), c);
        setText(publicTexts[i], l.text, c);
        if (!l.info && !l.own) publicSenders_[i] = l.sender;
    }
    const auto& wl = chat_->whisperLines.lines();
    // The same steps as for the public list, with its own scroll position, width and point size,
    // so the two lists break their lines independently.
    const auto wshown = shownLines(wl, whisperScroll, kWhisperText);
    top = kWhisperTop;
    for (int i = 0; i < kShownWhisperLines; ++i) {
        whisperSenders_[i].clear();
        const eng::ObjectRef parts[3] = {whisperTaps[i], whisperNames[i], whisperTexts[i]};
        const int rows = i < static_cast<int>(wshown.size()) ? wshown[static_cast<std::size_t>(i)].second : 1;
        placeSlot(parts, top, rows, kWhisperRow);
        top -= static_cast<float>(rows) * kWhisperRow;
        // A slot past the list's last row (the lines above took several) takes no taps.
        setShown(whisperTaps[i],
                 top >= kWhisperTop - static_cast<float>(kShownWhisperLines) * kWhisperRow - 1);
        if (i >= static_cast<int>(wshown.size())) {
            setText(whisperNames[i], "");
            setText(whisperTexts[i], "");
            continue;
        }
        const ChatLine& l = wl[wshown[static_cast<std::size_t>(i)].first];
        // Own and received whispers share one colour here; only notices stand out.
        const eng::Color c = l.info ? kInfoColor : kWhisperColor;
        setText(whisperNames[i], Vaultmere::formatCaptionFor(w, "chat.name", {l.name}), c);
        setText(whisperTexts[i], l.text, c);
        if (!l.info) whisperSenders_[i] = l.sender; // only received whispers carry a sender
    }
    const auto& members = chat_->participants();
    const std::size_t mfirst = memberScroll.first(members.size());
    for (int i = 0; i < kShownMembers; ++i) {
        // Members take one row each, so a slot's member is simply the first index plus i. Slots
        // past the end are emptied.
        const std::size_t k = mfirst + static_cast<std::size_t>(i);
        setText(memberRows[i], k < members.size() ? shownText(members[k]) : "",
                k < members.size() && members[k] == chat_->ownNickname() ? kOwnColor : kInk);
    }
    // The session's revision also stands for changes to the blocked names, so an open dialog is
    // brought up to date with the page.
    if (eng::Object* b = blockedPanel.get(); b && b->activeSelf()) drawBlocked();
}

void SocialPanel::drawRanking() {
    eng::World& w = world();
    // Stands in until a board has been read, so every place is drawn as "no data" without a
    // separate path.
    const RankBoard empty;
    const RankBoard& board = rank_ ? *rank_ : empty;
    const auto place = [&w](std::int64_t n) {
        return Vaultmere::formatCaptionFor(w, "rank.place", {std::to_string(n)});
    };
    // Without an own row only "no" shows.
    for (const auto* o : {&myName, &myScore, &myPlace})
        if (eng::Object* obj = o->get()) obj->setActive(board.own.has_value());
    if (eng::Object* no = myNo.get()) no->setActive(!board.own);
    if (board.own) {
        setText(myName, board.own->nickname);
        setText(myScore, std::to_string(board.own->score));
        setText(myPlace, place(board.own->rank));
    }
    for (int i = 0; i < 3; ++i) {
        // These three labels count 1, 2, 3 by position and show even without a row.
        setText(topPlaces[i], place(i + 1));
        const bool has = static_cast<std::size_t>(i) < board.top.size();
        setText(topNames[i], has ? board.top[static_cast<std::size_t>(i)].nickname
                                 : Vaultmere::captionFor(w, "rank.noData"));
        setText(topScores[i], has ? std::to_string(board.top[static_cast<std::size_t>(i)].score) : "");
    }
    const auto lines = rankLines(board);
    for (int i = 0; i < kShownRankRows; ++i) {
        // The index in the whole list: with 10 rows a page, row 3 of page 1 is index 13.
        // pageRanking() keeps the page in range, so the lookup below stays inside the kRankPlaces
        // lines.
        const int at = rankPage_ * kShownRankRows + i;
        // The colours come from the index and not from the rank: index 99 takes colour 1 of the
        // red pair, index 100 colour 2, the first of the blue pair.
        const RankLine& l = lines[static_cast<std::size_t>(at)];
        // The top hundred in the red pair of colours, the places after it in the blue pair.
        if (eng::Object* row = rankRows[i].get())
            row->getComponent<eng::Image>()->color = kRankColors[(at < kRankTopCount ? 0 : 2) + at % 2];
        setText(rankPlaces[i], place(l.place));
        setText(rankNames[i], l.row ? l.row->nickname : Vaultmere::captionFor(w, "rank.noData"));
        setText(rankScores[i],
                l.row ? std::to_string(l.row->score) : Vaultmere::captionFor(w, "rank.noData"));
    }
}

void SocialPanel::pageRanking(int delta) {
    // The division drops a remainder, so kShownRankRows must divide kRankPlaces evenly or the last
    // places could not be reached. With 10 rows the pages run from 0 to 19. Drawing is left to
    // update(), which sees the new page number.
    rankPage_ = std::clamp(rankPage_ + delta, 0, kRankPlaces / kShownRankRows - 1);
}

void SocialPanel::drawIsland() {
    const bool founded = island_ && island_->founded();
    if (eng::Object* f = foundPage.get()) f->setActive(!founded);
    if (eng::Object* m = islandPage.get()) m->setActive(founded);
    if (!founded) return;
    const auto& rec = island_->record();
    setText(islandName, rec.islandName);
    // A tribe that is not in the list leaves the picture as it is, so no path is made from an
    // unknown name.
    if (eng::Object* model = islandModel.get())
        if (auto* img = model->getComponent<eng::Image>())
            if (validTribe(rec.islandTribe)) img->sprite = "Island/" + rec.islandTribe;
    // The 0 is never used for production: without a clock the text below shows 0 made and does not
    // ask the island.
    const std::int64_t now =
        islandClock_ ? *islandClock_ + static_cast<std::int64_t>((world().time() - islandShownAt_) * 1000)
                     : 0;
    for (std::size_t i = 0; i < kResourceNames.size(); ++i) {
        const auto r = static_cast<Resource>(i);
        setText(stocks[i], Vaultmere::formatCaptionFor(
                               world(), "island.stock",
                               {std::to_string(island_->stock(r)), std::to_string(island_->capacity(r))}));
        setText(made[i],
                Vaultmere::formatCaptionFor(world(), "island.made",
                                            {std::to_string(islandClock_ ? island_->produced(r, now) : 0)}));
    }
}

void installSocialPanel(eng::World& world) {
    tt::addLobbyContent(world, tt::kLobbySceneContent, [](eng::World& w, eng::Object& canvas) {
        // Without the social tab in this canvas nothing is built, not even the monitor.
        eng::Object* social = canvas.findChild("Scaler/Main/Sub5/Scaler");
        if (!social) return;
        // The panel sits on the canvas and not inside the social tab, so hiding that tab does not
        // stop its update() and the ticker goes on.
        eng::Object& monitor = w.createObject("chatMonitor", &canvas);
        auto& panel = monitor.addComponent<SocialPanel>();
        // In the order of the page numbers that showPage() takes.
        const char* tabs[] = {"chat.tab.chat", "chat.tab.rank", "chat.tab.island"};
        for (int i = 0; i < 3; ++i)
            tapButton(*social, std::string("Tab") + std::to_string(i), tabs[i], {320, 90},
                      {-340 + i * 340.f, kTabsY}, kTab, [&panel, i]() { panel.showPage(i); });
        // The pages after every tab, so that a page's dialogs cover the tabs too.
        for (int i = 0; i < 3; ++i) {
            eng::Object& page = w.createObject(std::string("Page") + std::to_string(i), social);
            page.addComponent<eng::RectTransform>().stretch();
            // The pages must be noted before the build calls below, which reach them through this
            // array.
            panel.pages[i] = page.ref();
        }
        buildChatPage(*panel.pages[0].get(), panel);
        buildRankPage(*panel.pages[1].get(), panel);
        buildIslandPage(*panel.pages[2].get(), panel);
        // The newest public line, on the lobby's main screen.
        if (eng::Object* battle = canvas.findChild("Scaler/Main/Sub3/Scaler")) {
            // Built only where the main screen has its place for it; otherwise both labels stay
            // unset and drawTicker() passes over them.
            eng::Object& ticker = ui::panel(*battle, "ChatTicker", {1000, 72}, kTickerAt, kPaper, "UI/panel");
            panel.mainNickname = line(ticker, "MainNickname", {260, 64}, {-360, 0}, 30).ref();
            panel.mainText = line(ticker, "MainText", {700, 64}, {130, 0}, 30).ref();
            ticker.setActive(false);
        }
        monitor.setActive(false); // the boot starts it once the lobby is up
        // The lobby gets a reference to the monitor, since it is inactive from here on and has to
        // be switched on from outside.
        if (auto* entry = canvas.getComponent<tt::LobbyAwake>()) entry->chatMonitor = monitor.ref();
    });
}

} // namespace social
