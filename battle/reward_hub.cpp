/*
 * Runs the screen at a match's end, from checking that both boards agree to going back to the
 * lobby. stage_ drives it: enabled() goes to Verdict or NotCounted, update() waits for the verdict
 * and fills three pairs of gauges in turn, Rewarding() shows the award and sends the result, and
 * the reply ends in Done or Failed. result_ is first this client's own judgement and is then
 * overwritten by what the server settled. Delayed calls and replies can come late, so
 * startGauge(), Rewarding(), ResendWrite() and checkError() test stage_ before acting.
 */
#include "battle/reward_hub.h"

#include <algorithm>
#include <cmath>

#include "battle/battle_dialogs.h"
#include "battle/battle_hub.h"
#include "battle/castle_hub.h"
#include "battle/toy_magazine.h"
#include "battle/unit_looks.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "records/captions.h"
#include "rules/call_log.h"
#include "services/backend/world_client.h"
#include "services/rooms/room_client.h"

namespace tt {

ResultRows resultRowsOf(const ToyMagazine& m) {
    ResultRows r;
    r.userTicket = m.userTicketIndate;
    r.userInfo = m.userInfoIndate;
    r.userWindow = m.userWindowIndate;
    r.key = m.settleKey;
    // Race and deck are taken from this client's own side. At most eight slots are copied, and a
    // shorter deck leaves the remaining names as they were constructed.
    const Side own = m.localSide();
    r.race = std::string(m.race(own));
    const auto& deck = m.deck(own);
    for (std::size_t i = 0; i < 8 && i < deck.size(); ++i)
        r.slotNames[i] = deck[i].name;
    const auto tags = m.tags();
    for (std::size_t i = 0; i < 8 && i < tags.size(); ++i)
        r.slotTags[i] = tags[i];
    return r;
}

namespace {
// The back end's refusals a result write can meet, as the debug log names them.
const char* statusLine(const std::string& status) {
    return status == "405"   ? "요청에 서버가 관리하는 필드가 들어 있음"
           : status == "403" ? "다른 플레이어의 공개 데이터를 수정하려 함"
           : status == "404" ? "존재하지 않는 테이블"
           : status == "412" ? "비활성화된 테이블"
           : status == "413" ? "한 행의 크기가 한도를 넘음"
                             : nullptr;
}

int parseRating(const std::string& text) {
    try {
        // stoi takes the leading number and ignores what follows, so "12x" gives 12, while "-5" is
        // raised to 0. An empty text or a number too big for int ends in the catch as 0, not at
        // the upper limit.
        return std::clamp(std::stoi(text), 0, 2'000'000'000);
    } catch (...) {
        return 0;
    }
}

// What the server settles the match from: the relay's record of the room, or this client's log of a
// match against the computer.
backend::Json playedOf(eng::World& world) {
    BattleHub* hub = findBattleHub(world);
    if (hub && hub->computerMatch()) return {{"computer", callLogText(hub->callLog())}};
    return {{"relayed", true}};
}

bool recordMissing(const backend::Reply& r) {
    // Both parts must match: a 409 with another error is an ordinary failure and is not asked
    // again by itself.
    return r.status == "409" && r.error == "RecordMissingException";
}

} // namespace

void settleResult(eng::World& world, const MatchResult& result, const ResultRows& rows,
                  std::function<void(const backend::Reply&)> done) {
    const SettleRequest q = settleRequest(result, rows);
    // The reply may come after this function has returned, so the callback holds the world by
    // pointer and the world must outlive the request.
    eng::World* w = &world;
    backend::client(world).settleMatch(
        rows.key, q.outcome, q.earned, q.race, q.deck, playedOf(world), [w, done](const backend::Reply& r) {
            if (recordMissing(r)) return done(r); // asked again shortly, not a failure yet
            if (!r.ok()) {
                w->log().warning("battle result: the settlement failed: " + r.status + " " + r.error + " " +
                                 r.message);
                if (const char* line = statusLine(r.status)) w->log().warning(line);
            }
            done(r);
        });
}

void writeResult(eng::World& world, const MatchResult& result, const ResultRows& rows,
                 std::function<void(bool ok)> done) {
    settleResult(world, result, rows, [done](const backend::Reply& r) { done(r.ok()); });
}

// ---------------------------------------------------------------------------------------------

void RewardHub::enabled() {
    // Enabling the screen again keeps the stage it had reached, so a result is not judged or sent
    // twice.
    if (stage_ != Stage::Idle) return;
    if (!ToyMagazine) ToyMagazine = findToyMagazine(world());
    if (!BattleHub) BattleHub = findBattleHub(world());
    // A result is settled only outside the tutorial, with complete rows, a hub and a back end; if
    // one is lacking the screen offers just the way back.
    const bool settles = ToyMagazine && !ToyMagazine->Tutorial && resultRowsOf(*ToyMagazine).complete() &&
                         BattleHub && backend::hasClient(world());
    if (!settles) {
        if (ToyMagazine && !ToyMagazine->Tutorial && BattleHub && !backend::hasClient(world()))
            world().log().warning("battle result: no back end; the result is not written");
        show(Stage::NotCounted);
        return;
    }
    // Taken once: a resend or retry sends these same rows, whatever becomes of the record
    // meanwhile.
    rows_ = resultRowsOf(*ToyMagazine);
    // Any side other than Blue is handled as Red, here and in startResult().
    const Side own = ToyMagazine->localSide() == Side::Blue ? Side::Blue : Side::Red;
    MyCastle = BattleHub->castle(own);
    EnCastle = BattleHub->castle(otherSide(own));
    const bool red = own == Side::Red;
    looks::setText((red ? RedName : BlueName).get(), ToyMagazine->nickMn);
    looks::setText((red ? BlueName : RedName).get(), ToyMagazine->nickEn);
    show(Stage::Verdict);
}

void RewardHub::show(Stage s) {
    stage_ = s;
    // Once the boards have agreed (or there is nothing to agree on) the lobby loads behind the screen.
    // Not before: while a load is pending the room client holds the other client's calls, the digest
    // this screen waits for among them.
    if (s != Stage::Idle && s != Stage::Verdict && !lobbyLoad_ && world().scenes().has("Lobby")) {
        lobbyLoad_ = world().loadSceneAsync("Lobby");
        lobbyLoad_->allowActivation = false;
    }
    if (Result) Result->setActive(s != Stage::NotCounted);
    // The result covers the whole screen: the battle's panel and banners go under it.
    if (s != Stage::NotCounted && BattleHub && BattleHub->Canvas) BattleHub->Canvas->setActive(false);
    if (Saving) Saving->setActive(s == Stage::Writing);
    if (Warning) Warning->setActive(s == Stage::Failed);
    if (Disputed) Disputed->setActive(s == Stage::Disputed);
    if (auto* b = BattleOver.get()) {
        // The way back is offered once nothing is under way: nothing to settle, written, refused by
        // the boards, or after a failure (leaving then writes nothing).
        const bool open =
            s == Stage::NotCounted || s == Stage::Done || s == Stage::Disputed || s == Stage::Failed;
        b->setActive(open);
        if (auto* rt = b->getComponent<eng::RectTransform>()) {
            // After a failure the button shares its row with Retry, which sits at y -640 - 150 =
            // -790 and x -235. Both are 430 wide, so they end at -20 and 20 and leave a gap of 40.
            rt->sizeDelta = s == Stage::Failed ? eng::Vec2{430, 140} : eng::Vec2{640, 150};
            rt->anchoredPosition = s == Stage::NotCounted ? eng::Vec2{0, 320}
                                   : s == Stage::Failed   ? eng::Vec2{235, -790}
                                                          : eng::Vec2{0, -790};
        }
    }
}

void RewardHub::update() {
    if (stage_ == Stage::Verdict) {
        const auto v = BattleHub ? BattleHub->verdict() : BattleHub::Verdict::Disputed;
        // Agreement is tested before the clock, so a verdict arriving on the last frame still
        // counts. A missing hub, a disagreement and a wait longer than kVerdictWait all end as
        // Disputed with nothing written.
        if (v == BattleHub::Verdict::Agreed) return startResult();
        waited_ += world().deltaTime();
        if (v == BattleHub::Verdict::Disputed || waited_ > kVerdictWait) {
            if (v != BattleHub::Verdict::Disputed)
                world().log().error(
                    "battle result: the other client's board never came; no result is written");
            rooms::roomClient(world()).disconnect();
            show(Stage::Disputed);
        }
        return;
    }
    if (stage_ == Stage::Gauges) gaugeFrame();
}

void RewardHub::startResult() {
    if (stage_ != Stage::Verdict || !ToyMagazine || !BattleHub) return;
    const Side own = ToyMagazine->localSide() == Side::Blue ? Side::Blue : Side::Red;
    // Index 0 is Red and 1 is Blue, in these tallies and in the screen's per-side arrays, so
    // sideIndex() has to keep to that order.
    const SideTally tally[2] = {tallyOf(*BattleHub, *ToyMagazine, Side::Red),
                                tallyOf(*BattleHub, *ToyMagazine, Side::Blue)};
    const SideTally& mine = tally[sideIndex(own)];
    const SideTally& theirs = tally[1 - sideIndex(own)];
    InitMyToyCount = mine.initialUnits;
    EndMyToyCount = mine.endUnits;
    InitEnemyToyCount = theirs.initialUnits;
    EndEnemyToyCount = theirs.endUnits;
    result_ = judgeMatch(tally[0], tally[1], own, parseRating(ToyMagazine->ttabMn));
    // Set directly, not through show(): the widgets stay as Verdict left them, and the lobby load
    // begins with the next show(), after Rewarding() has left the room.
    stage_ = Stage::Gauges;
    callLater("checkingBronz", kGaugePause);
}

void RewardHub::startGauge(int kind) {
    if (stage_ != Stage::Gauges) return;
    // From here gaugeFrame() has a pair to fill; -1 means a pause between pairs.
    gaugeKind_ = kind;
    for (int s = 0; s < 2; ++s)
        if (auto* g = gauge[kind][s].get()) g->setActive(true);
}

void RewardHub::gaugeFrame() {
    const int k = gaugeKind_;
    if (k < 0) return;
    bool done = true;
    for (int s = 0; s < 2; ++s) {
        auto* g = gauge[k][s].get();
        auto* bar = g ? g->findChild("guage") : nullptr;
        // A ratio above 1 stops at a full bar, so 1.5 shows as 100%.
        const float target = std::min(1.f, result_.ratio[k][s]);
        // The progress is kept in the bar itself: each frame reads its fill, adds deltaTime *
        // kGaugeSpeed and stops exactly at the target, so the test f >= target can come true.
        float f = looks::fill(bar);
        if (f < target) {
            f = std::min(target, f + world().deltaTime() * kGaugeSpeed);
            looks::setFill(bar, f);
        }
        // Rounded down, so a fill of 0.456 reads 45%.
        if (g)
            looks::setText(g->findChild("count"),
                           std::to_string(static_cast<int>(std::floor(f * 100))) + "%");
        done = done && f >= target;
    }
    if (!done) return;
    // Cleared before the points are given, so the next frame cannot give them again. Points wait
    // until both bars are full, even if one side's stood still long before.
    gaugeKind_ = -1;
    for (int s = 0; s < 2; ++s)
        if (result_.point[k][s]) {
            if (auto* m = mark[k][s].get()) m->setActive(true);
            ++(s == 0 ? redScore : blueScore);
        }
    // Each finished pair books the next step by name: castle, then kept units, then defeated ones,
    // and the last books Rewarding().
    if (k == 0) callLater("checkingSilver", kGaugePause);
    if (k == 1) callLater("checkingGolden", kGaugePause);
    if (k == 2) callLater("Rewarding", 0.05f);
}

void RewardHub::Rewarding() {
    if (stage_ != Stage::Gauges) return;
    // The room is left only now, well after this client's digest went out, so the other client has it
    // whatever the relay's delay.
    rooms::roomClient(world()).disconnect();
    const int o = sideIndex(result_.ownSide);
    const Outcome own = result_.outcome[o];
    // 0 is win, 1 lose, 2 draw, the order in which buildRewardScreen() fills outcomeTitle and
    // sideOutcome.
    const int title = own == Outcome::Win ? 0 : own == Outcome::Lose ? 1 : 2;
    if (auto* t = outcomeTitle[title].get()) t->setActive(true);
    for (int s = 0; s < 2; ++s) {
        const Outcome x = result_.outcome[s];
        if (auto* t = sideOutcome[s][x == Outcome::Win ? 0 : x == Outcome::Lose ? 1 : 2].get())
            t->setActive(true);
    }
    // This is the client's own figure, shown until the reply; showSettled() then takes the
    // server's.
    ratingBefore_ = ToyMagazine ? parseRating(ToyMagazine->ttabMn) : 0;
    showAward();
    send();
}

void RewardHub::showAward() {
    // Each side's figure is what its rating really moves by, the same figures as the rating line: a
    // rating at a floor (0, a tier's start) does not fall by the whole loss.
    for (int s = 0; s < 2; ++s) {
        // Only the own side's new rating is already in result_.own; the other's is worked out here
        // from the rating its player brought.
        const bool own = s == sideIndex(result_.ownSide);
        const int before = own ? ratingBefore_ : ToyMagazine ? parseRating(ToyMagazine->ttabEn) : 0;
        const int moved = (own ? result_.own.rating : rateMatch(before, result_.thumbs[s]).rating) - before;
        // The sign is added only for a gain: 1200 to 1215 reads "+15", 5 to 0 reads "-5", and no
        // change reads "0".
        looks::setText((s == 0 ? RedThumbsText : BlueThumbsText).get(),
                       (moved > 0 ? "+" : "") + std::to_string(moved));
    }
    looks::setText(RatingText.get(), Vaultmere::formatCaptionFor(world(), "result.rating",
                                                                 {std::to_string(ratingBefore_),
                                                                  std::to_string(result_.own.rating)}));
    bool any = false;
    for (int k = 0; k < 3; ++k) {
        if (auto* t = ticket[k].get()) t->setActive(result_.earned[k]);
        any = any || result_.earned[k];
    }
    if (TicketText) {
        TicketText->setActive(any);
        looks::setText(TicketText.get(), Vaultmere::formatCaptionFor(world(), "result.tickets",
                                                                     {std::to_string(result_.tickets())}));
    }
    if (NoTicketText) NoTicketText->setActive(!any);
    // Time chips come with every outcome, so the panel shows whatever the player earned.
    if (TimeChipPanel) TimeChipPanel->setActive(result_.own.timeChips > 0);
    looks::setText(TimeChipText.get(), Vaultmere::formatCaptionFor(world(), "result.timeChips",
                                                                   {std::to_string(result_.own.timeChips)}));
}

void RewardHub::showSettled(const backend::Json& settled) {
    // Must come first: the title and the award below are read from result_.
    applySettled(result_, settled);
    // The outcome shown is the one the server settled.
    const Outcome own = result_.outcome[sideIndex(result_.ownSide)];
    // Every title is set, not just the right one, because Rewarding() may have switched on a
    // different one from the local judgement.
    for (int t = 0; t < 3; ++t)
        if (auto* o = outcomeTitle[t].get())
            o->setActive(t == (own == Outcome::Win ? 0 : own == Outcome::Lose ? 1 : 2));
    ratingBefore_ = settled.value("ratingBefore", ratingBefore_);
    showAward();
}

void RewardHub::send() {
    // Moves the stage to Writing before the request goes out, as checkError() acts on the reply
    // only in that stage; a second tap on Retry meanwhile does nothing.
    show(Stage::Writing);
    ++writesSent_;
    // The screen may be gone when the reply comes, so the callback keeps a reference it can test
    // rather than a bare pointer.
    eng::Ref<RewardHub> self = this;
    settleResult(world(), result_, rows_, [self](const backend::Reply& r) {
        RewardHub* h = self.get();
        if (!h) return;
        // The server may not have the room's record yet. The stage stays at Writing and the
        // request is repeated after kRecordWait, up to kRecordWaits times; after that a missing
        // record is a failure like any other.
        if (recordMissing(r) && h->recordWaits_ < kRecordWaits) {
            ++h->recordWaits_;
            h->callLater("ResendWrite", kRecordWait);
            return;
        }
        if (r.ok()) h->showSettled(r.json);
        h->checkError(r.ok());
    });
}

void RewardHub::ResendWrite() {
    if (stage_ == Stage::Writing) send();
}

void RewardHub::checkError(bool ok) {
    if (stage_ != Stage::Writing) return;
    ReadyToLobby = ok;
    show(ok ? Stage::Done : Stage::Failed);
}

void RewardHub::RetryWrite() {
    if (stage_ == Stage::Failed) send();
}

void RewardHub::GoLobby() {
    // Refused while the boards are compared, the gauges run or the result is on its way.
    if (stage_ == Stage::Writing || stage_ == Stage::Verdict || stage_ == Stage::Gauges) return;
    // Without a Lobby scene the teams and the record are left in place; with one they are
    // destroyed before backToLobby() is called.
    if (!world().scenes().has("Lobby")) {
        backToLobby(world(), "battle");
        return;
    }
    if (BattleHub) {
        for (auto* t : {BattleHub->redTeam.get(), BattleHub->blueTeam.get()})
            if (t) world().destroy(*t);
    }
    if (auto* rec = world().find(kToyMagazineObject)) world().destroy(*rec);
    backToLobby(world(), "battle");
}

bool RewardHub::releaseLobby() {
    // False means there was nothing to let go: no load was started, it has finished, or the world
    // has none pending.
    if (!lobbyLoad_ || lobbyLoad_->isDone || !world().sceneLoadPending()) return false;
    lobbyLoad_->allowActivation = true;
    return true;
}

bool RewardHub::lobbyHeld() const {
    return lobbyLoad_ && !lobbyLoad_->allowActivation && !lobbyLoad_->isDone;
}

RewardHub* findRewardHub(eng::World& world) {
    // "RewardHub" is the name buildRewardScreen() gives the holder, so the two must change
    // together; before the screen is built the result is null.
    eng::Object* end = world.find("EndCanvas");
    eng::Object* o = end ? end->findChild("RewardHub") : nullptr;
    return o ? o->getComponent<RewardHub>() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// The screen, built in code. The canvas is 1080 x 1920; positions are from the centre.

namespace {

constexpr eng::Color kPanel = eng::Color::rgb8(46, 52, 64, 240);
constexpr eng::Color kGaugeBack = eng::Color::rgb8(30, 34, 44);
// Index k runs castle, kept, defeated in these tables, as in gauge, mark and the judged ratios and
// points.
constexpr eng::Color kKind[3] = {eng::Color::rgb8(176, 118, 70), eng::Color::rgb8(197, 204, 214),
                                 eng::Color::rgb8(242, 193, 78)};
constexpr const char* kKindCaption[3] = {"result.castle", "result.kept", "result.defeated"};
constexpr const char* kTicketArt[3] = {"Reward/BronzTicket", "Reward/SilverTicket", "Reward/GoldTicket"};
constexpr float kKindRow[3] = {380, 250, 120};
constexpr float kSideX[2] = {-250, 250};

eng::Object& node(eng::World& w, eng::Object& parent, const std::string& name, eng::Vec2 pos, eng::Vec2 size,
                  bool active = true) {
    auto& o = w.createObject(name, &parent, active);
    auto& rt = o.addComponent<eng::RectTransform>();
    rt.anchoredPosition = pos;
    rt.sizeDelta = size;
    return o;
}

eng::Object& caption(eng::World& w, eng::Object& parent, const std::string& name, std::string_view key,
                     eng::Vec2 pos, eng::Vec2 size, int fontSize, bool active = true) {
    auto& o = node(w, parent, name, pos, size, active);
    Vaultmere::captionLabel(o, key).fontSize = fontSize;
    return o;
}

eng::Object& value(eng::World& w, eng::Object& parent, const std::string& name, eng::Vec2 pos, eng::Vec2 size,
                   int fontSize) {
    auto& o = node(w, parent, name, pos, size);
    o.addComponent<eng::Text>().fontSize = fontSize;
    return o;
}

eng::Object& picture(eng::World& w, eng::Object& parent, const std::string& name, const std::string& art,
                     eng::Vec2 pos, eng::Vec2 size, bool active = true) {
    auto& o = node(w, parent, name, pos, size, active);
    o.addComponent<eng::Image>(art).raycastTarget = false;
    return o;
}

eng::Object& tapTarget(eng::World& w, eng::Object& parent, const std::string& name, std::string_view key,
                       eng::Vec2 pos, eng::Vec2 size, eng::Color c, eng::Object& target,
                       const std::string& op) {
    auto& o = node(w, parent, name, pos, size);
    o.addComponent<eng::Image>().color = c;
    // The tap is bound by name: op must be spelled like the hub's method, as "GoLobby" or
    // "RetryWrite".
    o.addComponent<eng::Button>().onClick->add(target.ref(), op, {});
    auto& label = node(w, o, "Caption", {0, 0}, size);
    // The caption fills the button, whatever size show() gives the button later.
    label.getComponent<eng::RectTransform>()->stretch();
    Vaultmere::captionLabel(label, key).fontSize = 44;
    return o;
}

} // namespace

void buildRewardScreen(eng::World& w, eng::Object& endCanvas) {
    auto& holder = w.createObject("RewardHub", &endCanvas);
    auto& hub = holder.addComponent<RewardHub>();

    auto& result = node(w, endCanvas, "Result", {0, 0}, {1080, 1920});
    result.getComponent<eng::RectTransform>()->stretch();
    result.addComponent<eng::Image>().color = eng::Color::rgb8(0, 0, 0, 150); // the board takes no taps
    hub.Result = result;
    node(w, result, "Panel", {0, 0}, {980, 1760}).addComponent<eng::Image>("UI/panel").color = kPanel;

    const char* titles[3] = {"result.win", "result.lose", "result.draw"};
    for (int i = 0; i < 3; ++i)
        hub.outcomeTitle[i] = caption(w, result, std::string("Title") + std::to_string(i), titles[i],
                                      {0, 740}, {900, 130}, 96, false);

    for (int s = 0; s < 2; ++s) {
        const bool red = s == 0;
        auto& ribbon = node(w, result, red ? "RedRibbon" : "BlueRibbon", {kSideX[s], 560}, {440, 100});
        ribbon.addComponent<eng::Image>().color = red ? looks::kRedSideColour : looks::kBlueSideColour;
        auto& name = value(w, ribbon, red ? "RedName" : "BlueName", {0, 0}, {420, 90}, 44);
        (red ? hub.RedName : hub.BlueName) = name;
    }
    for (int k = 0; k < 3; ++k) {
        caption(w, result, std::string("Kind") + std::to_string(k), kKindCaption[k], {0, kKindRow[k] + 60},
                {600, 56}, 38);
        for (int s = 0; s < 2; ++s) {
            const std::string side = s == 0 ? "Red" : "Blue";
            const char* kinds[3] = {"Bronz", "Silver", "Gold"};
            auto& box =
                node(w, result, side + kinds[k] + "Result", {kSideX[s], kKindRow[k]}, {360, 64}, false);
            box.addComponent<eng::Image>().color = kGaugeBack;
            // gaugeFrame() looks up "guage" and "count" under the box, so the spelling must stay
            // the same in both places.
            auto& bar = node(w, box, "guage", {0, 0}, {360, 64});
            bar.getComponent<eng::RectTransform>()->stretch();
            auto& img = bar.addComponent<eng::Image>();
            img.color = kKind[k];
            img.filled = true;
            img.raycastTarget = false;
            // gaugeFrame() counts up from the fill it finds, so the bar has to start empty.
            img.setFill(0);
            auto& count = *value(w, box, "count", {0, 0}, {200, 60}, 36).getComponent<eng::Text>();
            count.text = "0%";
            count.outline = true; // readable on the light silver fill too
            hub.gauge[k][s] = box;
            // A box is 360 wide around 250 and ends at 430; the mark, 60 wide around 470, starts
            // at 440, clear of it.
            hub.mark[k][s] = picture(w, result, side + kinds[k], "Reward/Point",
                                     {s == 0 ? -470.f : 470.f, kKindRow[k]}, {60, 60}, false);
        }
    }
    const char* sideKeys[3] = {"result.sideWin", "result.sideLose", "result.sideDraw"};
    for (int s = 0; s < 2; ++s) {
        const std::string side = s == 0 ? "Red" : "Blue";
        for (int i = 0; i < 3; ++i)
            hub.sideOutcome[s][i] = caption(w, result, side + "ResultText" + std::to_string(i), sideKeys[i],
                                            {kSideX[s], -20}, {360, 80}, 60, false);
        (s == 0 ? hub.RedThumbsText : hub.BlueThumbsText) =
            value(w, result, side + "ThumbsText", {kSideX[s], -110}, {360, 70}, 52);
    }
    hub.RatingText = value(w, result, "RatingText", {0, -230}, {900, 70}, 48);
    // The tickets stand at x -330, -210 and -90; the last ends at -35, and TicketText begins at
    // 200 - 220 = -20.
    for (int k = 0; k < 3; ++k)
        hub.ticket[k] =
            picture(w, result, kTicketArt[k], kTicketArt[k], {-330.f + 120 * k, -360}, {110, 110}, false);
    hub.TicketText = value(w, result, "TicketText", {200, -360}, {440, 70}, 44);
    hub.TicketText->setActive(false);
    hub.NoTicketText =
        caption(w, result, "NoTicketText", "result.noTickets", {0, -360}, {900, 70}, 40, false);
    auto& chips = node(w, result, "TimeChipPanel", {0, -490}, {900, 110}, false);
    picture(w, chips, "TimeChip", "Reward/TimeChip", {-300, 0}, {100, 100});
    hub.TimeChipPanel = chips;
    hub.TimeChipText = value(w, chips, "TimeChipText", {80, 0}, {600, 80}, 48);
    // Saving, Disputed and Warning share one place, which works because show() turns on at most
    // one of them.
    hub.Saving = caption(w, result, "Saving", "result.saving", {0, -640}, {900, 70}, 40, false);
    hub.Disputed = caption(w, result, "Disputed", "result.disputed", {0, -640}, {900, 120}, 38, false);
    auto& warning = node(w, result, "Warning", {0, -640}, {900, 120}, false);
    caption(w, warning, "Text", "result.saveFailed", {0, 0}, {900, 70}, 42);
    hub.Warning = warning;
    hub.Retry = tapTarget(w, warning, "Retry", "result.retry", {-235, -150}, {430, 140},
                          eng::Color::rgb8(76, 194, 106), holder, "RetryWrite");

    // Over everything: the way back.
    hub.BattleOver = tapTarget(w, endCanvas, "BattleOver", "battle.over.lobby", {0, 320}, {640, 150},
                               eng::Color::rgb8(255, 196, 64), holder, "GoLobby");
    // A child of the canvas, not of Result, so that show() can offer it with Result hidden when
    // the match is not counted.
    hub.BattleOver->setActive(false);
    result.setActive(false);
}

} // namespace tt
