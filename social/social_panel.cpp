#include "social/social_panel.h"

#include <algorithm>
#include <functional>

#include "engine/input.h"
#include "engine/ui.h"
#include "engine/utf8.h"
#include "lobby/lobby_awake.h"
#include "lobby/lobby_scene.h"
#include "records/captions.h"
#include "services/backend/world_client.h"
#include "startup/screen_kit.h"

namespace social {

namespace kit = startup::kit;

namespace {

// Layout of the panel inside the lobby's middle area (1080 × 1370, origin at its centre).
constexpr float kTabsY = 520;
const eng::Color kInk = eng::Color::rgb8(250, 244, 230);
const eng::Color kPaper = eng::Color::rgb8(58, 52, 70);
const eng::Color kTab = eng::Color::rgb8(242, 193, 78);
const eng::Color kOwnColor = eng::Color::rgb8(0, 255, 19);
const eng::Color kInfoColor = eng::Color::rgb8(158, 72, 28);
const eng::Color kWhisperColor = eng::Color::rgb8(190, 150, 255);
// The ranking's two colour pairs: the top hundred in red, the places after it in blue.
const eng::Color kRankColors[4] = {eng::Color::rgb8(197, 116, 116), eng::Color::rgb8(255, 143, 143),
                                   eng::Color::rgb8(144, 214, 242), eng::Color::rgb8(94, 141, 206)};

// A caption from the game's table, following the language.
eng::Object& caption(eng::Object& parent, const std::string& name, const std::string& key, eng::Vec2 size,
                     eng::Vec2 at, int font, eng::Color color) {
    eng::Object& o = kit::text(parent, name, "", size, at, font, color);
    Vaultmere::captionLabel(o, key);
    return o;
}

eng::Object& tapButton(eng::Object& parent, const std::string& name, const std::string& key, eng::Vec2 size,
                       eng::Vec2 at, eng::Color color, std::function<void()> action) {
    eng::Object& b = kit::panel(parent, name, size, at, color, "UI/button");
    b.addComponent<eng::Button>().onClick->addListener(std::move(action));
    eng::Object& l = caption(b, "Label", key, size, {0, 0}, 36, kInk);
    l.getComponent<eng::RectTransform>()->stretch();
    return b;
}

eng::Object& inputField(eng::Object& parent, const std::string& name, const std::string& hintKey,
                        eng::Vec2 size, eng::Vec2 at) {
    eng::Object& f = kit::panel(parent, name, size, at, eng::Color::white(), "UI/panel");
    f.addComponent<eng::InputField>().placeholder = Vaultmere::captionFor(parent.world(), hintKey);
    return f;
}

void setText(const eng::ObjectRef& o, const std::string& value, std::optional<eng::Color> color = {}) {
    if (eng::Object* obj = o.get())
        if (auto* t = obj->getComponent<eng::Text>()) {
            t->text = value;
            if (color) t->color = *color;
        }
}

eng::Object& line(eng::Object& parent, const std::string& name, eng::Vec2 size, eng::Vec2 at, int font) {
    eng::Object& o = kit::text(parent, name, "", size, at, font, kInk);
    o.getComponent<eng::Text>()->align = eng::Text::Align::Left;
    return o;
}

void buildChatPage(eng::Object& page, SocialPanel& p) {
    kit::panel(page, "Cover", {1040, 100}, {0, 400}, kPaper, "UI/panel");
    p.alias = line(page, "Alias", {560, 80}, {-200, 400}, 38).ref();
    p.count = kit::text(page, "Count", "", {160, 80}, {180, 400}, 38, kInk).ref();
    eng::Object& leave =
        tapButton(page, "LeaveBtn", "chat.leave", {240, 90}, {390, 400}, kTab, [&p]() { p.leaveOrJoin(); });
    p.leaveLabel = leave.findChild("Label")->ref();
    kit::panel(page, "PublicList", {1040, 660}, {0, 0}, kPaper, "UI/panel");
    for (int i = 0; i < kShownPublicLines; ++i) {
        const float y = 300 - i * 72.f;
        p.publicNames[i] = line(page, "Name" + std::to_string(i), {260, 66}, {-380, y}, 30).ref();
        p.publicTexts[i] = line(page, "Text" + std::to_string(i), {740, 66}, {120, y}, 30).ref();
    }
    kit::panel(page, "WhisperList", {1040, 230}, {-0, -460}, kPaper, "UI/panel");
    for (int i = 0; i < kShownWhisperLines; ++i)
        p.whisperTexts[i] =
            line(page, "Whisper" + std::to_string(i), {1000, 66}, {0, -390 - i * 70.f}, 28).ref();
    p.input = inputField(page, "Input", "chat.hint", {780, 100}, {-120, -630}).ref();
    tapButton(page, "SendBtn", "chat.send", {240, 100}, {400, -630}, kTab, [&p]() { p.sendTyped(); });
}

void buildRankPage(eng::Object& page, SocialPanel& p) {
    caption(page, "RankTitle", "rank.title", {900, 70}, {0, 420}, 40, kTab);
    kit::panel(page, "myrank", {1040, 110}, {0, 320}, kPaper, "UI/panel");
    caption(page, "MineLabel", "rank.mine", {240, 80}, {-380, 320}, 34, kTab);
    p.myName = line(page, "name", {380, 80}, {-40, 320}, 34).ref();
    p.myScore = kit::text(page, "ThumbsUp", "", {180, 80}, {250, 320}, 34, kInk).ref();
    p.myPlace = kit::text(page, "Rank", "", {180, 80}, {430, 320}, 34, kInk).ref();
    for (int i = 0; i < kShownRankRows; ++i) {
        const float y = 200 - i * 80.f;
        p.rankRows[i] =
            kit::panel(page, "ranker" + std::to_string(i), {1040, 72}, {0, y}, kRankColors[i % 2], "UI/bar")
                .ref();
        p.rankPlaces[i] =
            kit::text(page, "Rank" + std::to_string(i), "", {180, 70}, {-420, y}, 32, kPaper).ref();
        eng::Object& name = line(page, "name" + std::to_string(i), {520, 70}, {-40, y}, 32);
        name.getComponent<eng::Text>()->color = kPaper;
        p.rankNames[i] = name.ref();
        p.rankScores[i] =
            kit::text(page, "ThumbsUp" + std::to_string(i), "", {220, 70}, {380, y}, 32, kPaper).ref();
    }
    tapButton(page, "Prev", "rank.prev", {300, 90}, {-200, -630}, kTab, [&p]() { p.pageRanking(-1); });
    tapButton(page, "Next", "rank.next", {300, 90}, {200, -630}, kTab, [&p]() { p.pageRanking(1); });
}

void buildIslandPage(eng::Object& page, SocialPanel& p) {
    eng::Object& found = kit::panel(page, "InIt", {1040, 900}, {0, 0}, kPaper, "UI/panel");
    p.foundPage = found.ref();
    caption(found, "FoundTitle", "island.found", {900, 80}, {0, 370}, 44, kTab);
    for (std::size_t i = 0; i < kTribes.size(); ++i) {
        const std::string tribe = kTribes[i];
        const float x = -390 + static_cast<float>(i) * 260;
        kit::panel(found, "Model" + tribe, {200, 200}, {x, 170}, eng::Color::rgb8(255, 255, 255),
                   "Castle/" + tribe);
        tapButton(found, tribe, "island.tribe." + tribe, {240, 90}, {x, 20}, kTab,
                  [&p, tribe]() { p.chooseTribe(tribe); });
    }
    p.nameField = inputField(found, "Name", "island.nameHint", {700, 100}, {0, -150}).ref();
    tapButton(found, "FoundBtn", "island.found", {400, 100}, {0, -300}, kTab, [&p]() { p.foundIsland(); });

    eng::Object& main = kit::panel(page, "Main", {1040, 900}, {0, 0}, kPaper, "UI/panel");
    p.islandPage = main.ref();
    p.islandName = kit::text(main, "IslandName", "", {800, 80}, {0, 370}, 44, kTab).ref();
    p.islandModel =
        kit::panel(main, "Island", {280, 280}, {0, 170}, eng::Color::rgb8(255, 255, 255), "Castle/HUMAN")
            .ref();
    for (std::size_t i = 0; i < kResourceNames.size(); ++i) {
        const float y = -20 - static_cast<float>(i) * 100;
        const std::string res = kResourceNames[i];
        caption(main, res, "island." + res, {240, 80}, {-370, y}, 36, kInk);
        p.stocks[i] = kit::text(main, res + "Stock", "", {260, 80}, {-60, y}, 36, kInk).ref();
        p.made[i] = kit::text(main, res + "Made", "", {180, 80}, {170, y}, 36, kOwnColor).ref();
    }
    tapButton(main, "CollectBtn", "island.collect", {220, 90}, {390, -20}, kTab, [&p]() { p.collectMine(); });
    main.setActive(false);
}

} // namespace

void SocialPanel::enabled() {
    if (!started_) start();
}

void SocialPanel::start() {
    started_ = true;
    eng::World& w = world();
    backend::Client* client = backend::hasClient(w) ? &backend::client(w) : nullptr;
    if (!client) return;
    chat_ = std::make_unique<ChatSession>(w, *client);
    chat_->start();
    island_ = std::make_unique<Island>(w, *client);
    island_->load();
    showPage(0);
}

void SocialPanel::showPage(int page) {
    for (int i = 0; i < 3; ++i)
        if (eng::Object* o = pages[i].get()) o->setActive(i == page);
    if (page == 0 && chat_ && !chat_->joined()) chat_->refreshChannels();
    if (page == 1) openRanking();
    if (page == 2 && island_) {
        islandClock_ = island_->serverNow();
        islandShownAt_ = world().time();
    }
}

void SocialPanel::sendTyped() {
    auto* field = input.get() ? input->getComponent<eng::InputField>() : nullptr;
    if (!field || !chat_) return;
    const std::string typed = field->text();
    if (typed.empty() || eng::utf8::utf16Units(typed) > kMaxChatUnits) return; // kept for the player to cut
    field->setText("");
    chat_->submit(typed);
}

void SocialPanel::leaveOrJoin() {
    if (!chat_) return;
    if (chat_->joined())
        chat_->leave();
    else
        chat_->refreshChannels();
}

void SocialPanel::openRanking() {
    if (rank_ || !backend::hasClient(world())) return; // read once per lobby visit
    rank_ = loadRankBoard(backend::client(world()));
}

void SocialPanel::foundIsland() {
    auto* field = nameField.get() ? nameField->getComponent<eng::InputField>() : nullptr;
    if (!field || !island_) return;
    island_->found(field->text(), tribe_, [this](bool ok) {
        if (ok) showPage(2);
    });
}

void SocialPanel::collectMine() {
    if (!island_ || !islandClock_) return;
    const auto now = *islandClock_ + static_cast<std::int64_t>((world().time() - islandShownAt_) * 1000);
    island_->collectMine(now);
}

void SocialPanel::update() {
    if (!chat_) return;
    chat_->poll();
    eng::Object* chatPage = pages[0].get();
    if (chatPage && chatPage->activeInHierarchy() && world().input().keyDown(eng::Key::Back) &&
        chat_->joined())
        chat_->leave();
    if (chatPage && chatPage->activeInHierarchy()) drawChat();
    if (pages[1].get() && pages[1]->activeInHierarchy()) drawRanking();
    if (pages[2].get() && pages[2]->activeInHierarchy()) drawIsland();
}

void SocialPanel::drawChat() {
    eng::World& w = world();
    const bool in = chat_->joined();
    setText(alias, in ? chat_->alias() : Vaultmere::captionFor(w, "chat.noChannel"));
    setText(count,
            in ? Vaultmere::formatCaptionFor(
                     w, "chat.members", {std::to_string(chat_->members()), std::to_string(chat_->seats())})
               : "");
    if (eng::Object* l = leaveLabel.get()) Vaultmere::captionLabel(*l, in ? "chat.leave" : "chat.join");
    const auto& lines = chat_->publicLines.lines();
    const std::size_t first = lines.size() > kShownPublicLines ? lines.size() - kShownPublicLines : 0;
    for (int i = 0; i < kShownPublicLines; ++i) {
        const std::size_t k = first + static_cast<std::size_t>(i);
        if (k >= lines.size()) {
            setText(publicNames[i], "");
            setText(publicTexts[i], "");
            continue;
        }
        const ChatLine& l = lines[k];
        const eng::Color c = l.info ? kInfoColor : l.own ? kOwnColor : kInk;
        setText(publicNames[i], Vaultmere::formatCaptionFor(w, "chat.name", {l.name}), c);
        setText(publicTexts[i], l.text, c);
    }
    const auto& wl = chat_->whisperLines.lines();
    const std::size_t wfirst = wl.size() > kShownWhisperLines ? wl.size() - kShownWhisperLines : 0;
    for (int i = 0; i < kShownWhisperLines; ++i) {
        const std::size_t k = wfirst + static_cast<std::size_t>(i);
        if (k >= wl.size()) {
            setText(whisperTexts[i], "");
            continue;
        }
        const ChatLine& l = wl[k];
        setText(whisperTexts[i], Vaultmere::formatCaptionFor(w, "chat.name", {l.name}) + " " + l.text,
                l.info ? kInfoColor : kWhisperColor);
    }
}

void SocialPanel::drawRanking() {
    eng::World& w = world();
    const RankBoard empty;
    const RankBoard& board = rank_ ? *rank_ : empty;
    if (board.own) {
        setText(myName, board.own->nickname);
        setText(myScore, std::to_string(board.own->score));
        setText(myPlace, Vaultmere::formatCaptionFor(w, "rank.place", {std::to_string(board.own->rank)}));
    } else {
        setText(myName, Vaultmere::captionFor(w, "rank.no"));
        setText(myScore, "");
        setText(myPlace, "");
    }
    const auto lines = rankLines(board);
    for (int i = 0; i < kShownRankRows; ++i) {
        const int at = rankPage_ * kShownRankRows + i;
        const RankLine& l = lines[static_cast<std::size_t>(at)];
        // The top hundred in the red pair of colours, the places after it in the blue pair.
        if (eng::Object* row = rankRows[i].get())
            row->getComponent<eng::Image>()->color = kRankColors[(at < kRankTopCount ? 0 : 2) + at % 2];
        const std::string place = Vaultmere::formatCaptionFor(w, "rank.place", {std::to_string(l.place)});
        setText(rankPlaces[i], place);
        setText(rankNames[i], l.row ? l.row->nickname : Vaultmere::captionFor(w, "rank.noData"));
        setText(rankScores[i],
                l.row ? std::to_string(l.row->score) : Vaultmere::captionFor(w, "rank.noData"));
    }
}

void SocialPanel::pageRanking(int delta) {
    rankPage_ = std::clamp(rankPage_ + delta, 0, kRankPlaces / kShownRankRows - 1);
}

void SocialPanel::drawIsland() {
    const bool founded = island_ && island_->founded();
    if (eng::Object* f = foundPage.get()) f->setActive(!founded);
    if (eng::Object* m = islandPage.get()) m->setActive(founded);
    if (!founded) return;
    const auto& rec = island_->record();
    setText(islandName, rec.islandName);
    if (eng::Object* model = islandModel.get())
        if (auto* img = model->getComponent<eng::Image>())
            if (validTribe(rec.islandTribe)) img->sprite = "Castle/" + rec.islandTribe;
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
        eng::Object* social = canvas.findChild("Scaler/Main/Sub5/Scaler");
        if (!social) return;
        eng::Object& monitor = w.createObject("chatMonitor", &canvas);
        auto& panel = monitor.addComponent<SocialPanel>();
        const char* tabs[] = {"chat.tab.chat", "chat.tab.rank", "chat.tab.island"};
        for (int i = 0; i < 3; ++i) {
            tapButton(*social, std::string("Tab") + std::to_string(i), tabs[i], {320, 90},
                      {-340 + i * 340.f, kTabsY}, kTab, [&panel, i]() { panel.showPage(i); });
            eng::Object& page = w.createObject(std::string("Page") + std::to_string(i), social);
            page.addComponent<eng::RectTransform>().stretch();
            panel.pages[i] = page.ref();
        }
        buildChatPage(*panel.pages[0].get(), panel);
        buildRankPage(*panel.pages[1].get(), panel);
        buildIslandPage(*panel.pages[2].get(), panel);
        monitor.setActive(false); // the boot starts it once the lobby is up
        if (auto* entry = canvas.getComponent<tt::LobbyAwake>()) entry->chatMonitor = monitor.ref();
    });
}

} // namespace social
