/*
 * Runs the path from a ticket slot in the lobby to the rewards it yields. A tap on a slot opens
 * one of three windows: pay to unlock, no tickets, or choose a count and open. An opening is
 * settled with the server and written to the record first; the claw machine then reveals the rows
 * one by one, a grab and a tap each, without changing what is held. That is why the figures shown
 * during the reveal are worked back from the final record. Envelopes animate the header's ticket
 * counts in a similar way, and the roster table refreshes the cards of new toys when it is shown.
 */
#include "economy/reward_screens.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <tuple>
#include <utility>

#include "cards/roster_card.h"
#include "cards/toy_panel.h"
#include "economy/fly_in.h"
#include "economy/ticket_grant.h"
#include "lobby/lobby_scene.h"
#include "lobby/lobby_sv.h"
#include "lobby/lobby_time.h"
#include "lobby/user_bar.h"
#include "records/captions.h"
#include "records/field.h"
#include "records/sound.h"
#include "services/backend/world_client.h"
#include "ui/kit.h"
#include "ui/op_name.h"
#include "ui/scenes.h"

namespace tt {

namespace {

// The ticket colours of the slots, windows and machines, gold, silver, bronze.
const eng::Color kTicketTint[3] = {ui::kGold, eng::Color::rgb8(197, 204, 214),
                                   eng::Color::rgb8(196, 132, 82)};
const eng::Color kMachineBack[3] = {eng::Color::rgb8(92, 62, 24), eng::Color::rgb8(52, 60, 74),
                                    eng::Color::rgb8(70, 44, 30)};
const eng::Color kDim = eng::Color::rgb8(0, 0, 0, 170);

// The kind doubles as the index into the tint tables here and the slot tables used by fillSlots(),
// so the enumerators and those tables must keep the same order.
std::size_t index(TicketKind k) {
    return static_cast<std::size_t>(k);
}

void setText(const eng::Ref<eng::Text>& t, const std::string& value) {
    if (eng::Text* text = t.get()) text->text = value;
}

void setText(eng::Object* o, const std::string& value) {
    if (!o) return;
    if (auto* t = o->getComponent<eng::Text>()) t->text = value;
}

eng::Object* lobbyCanvas(eng::World& w) {
    return w.find(ui::kLobbyCanvas);
}

// A full-screen window on the lobby canvas: a dim backdrop that takes the taps behind it, and a box.
eng::Object& windowFrame(eng::Object& canvas, const std::string& name, eng::Vec2 boxSize) {
    eng::Object& win = canvas.world().createObject(name, &canvas);
    win.addComponent<eng::RectTransform>().stretch();
    win.addComponent<eng::Image>("UI/panel").color = kDim;
    // Callers look this child up by its name and build their content inside it, so the window is
    // the grandparent of a button placed in the box.
    ui::panel(win, "Box", boxSize, {0, 0}, ui::kBoard, "UI/panel");
    return win;
}

void ticketPicture(eng::Object& parent, TicketKind k, eng::Vec2 size, eng::Vec2 offset) {
    ui::panel(parent, "Ticket", size, offset, kTicketTint[index(k)], "Currency/TicketPlain")
        .getComponent<eng::Image>()
        ->preserveAspect = true;
}

} // namespace

// ---- the slot --------------------------------------------------------------------------------------

LobbySv* TicketInfo::lobby() {
    return findLobbySv(world());
}

// The lock has no flag of its own: the slot is locked exactly while its Close cover is switched
// on. A slot without a cover counts as open.
bool TicketInfo::locked() const {
    const eng::Object* c = Close.get();
    return c && c->activeSelf();
}

// Worked out from the seconds left at the moment of the call, so the price can change while the
// countdown runs.
int TicketInfo::money() const {
    return skipPrice(remindTime, gainTime, FirstMoney);
}

void TicketInfo::refreshHeader() {
    const LobbySv* l = const_cast<TicketInfo*>(this)->lobby();
    // Without a lobby the slot counts as holding no tickets.
    const int held = l ? heldTickets(l->record(), kind) : 0;
    if (eng::Object* h = Header.get()) h->setActive(slotState(locked(), held) == SlotState::Ready);
}

void TicketInfo::checkTicket() {
    // The lock is left to the front check that follows; only the tickets held count here.
    const LobbySv* l = lobby();
    const int held = l ? heldTickets(l->record(), kind) : 0;
    if (eng::Object* h = Header.get()) h->setActive(held >= 1);
}

void TicketInfo::slotMachineLock(int seconds) {
    // The time is stored first because showTexts() derives both the countdown text and the price
    // from it.
    remindTime = static_cast<float>(seconds);
    if (eng::Object* c = Close.get()) c->setActive(true);
    if (eng::Object* h = Header.get()) h->setActive(false);
    showTexts();
}

void TicketInfo::slotMachineUnLock() {
    remindTime = 0;
    // The cover has to go before the header is refreshed: refreshHeader() asks locked(), which
    // reads the cover, and would otherwise still see a locked slot.
    if (eng::Object* c = Close.get()) c->setActive(false);
    refreshHeader();
}

void TicketInfo::showTexts() {
    setText(pTime, lockText(remindTime));
    setText(moneyText, std::to_string(money()));
}

void TicketInfo::enabled() {
    // While the battle panel was hidden the countdown stood still: catch up from the lobby clock once
    // it runs (its text has moved on from the server's reading).
    LobbySv* l = lobby();
    eng::Object* canvas = lobbyCanvas(world());
    const user* bar = canvas ? canvas->getComponentInChildren<user>(true) : nullptr;
    if (locked() && l && bar && bar->nowTime != bar->oldTime)
        if (std::optional<eng::DateTime> now = eng::parseDateTime(bar->nowTime)) {
            // A result of zero or less leaves the old countdown in place, and update() carries on
            // from there.
            const long long left = lockSecondsLeft(slotLockEnd(l->record(), kind), *now);
            if (left > 0) remindTime = static_cast<float>(left);
        }
    refreshHeader();
}

void TicketInfo::update() {
    // An open slot follows the count held: tickets counted in after the lobby showed (won in a battle,
    // bought in the shop) make it ready without waiting for the next showing.
    if (!locked()) {
        refreshHeader();
        return;
    }
    // Reaching zero unlocks the slot and returns before the texts are written, so no negative time
    // is ever shown.
    remindTime -= world().deltaTime();
    if (remindTime <= 0) {
        slotMachineUnLock();
        return;
    }
    showTexts();
}

// Picks the window from the slot's state: the unlock offer while locked, a notice when no ticket
// is held, and the opening window otherwise. The ticket recheck runs before the lock and the count
// are looked at. `status` keeps the window just built, and it reads as empty again once that
// window is destroyed, which allows the next one.
void TicketInfo::show() {
    LobbySv* l = lobby();
    eng::Object* canvas = lobbyCanvas(world());
    if (!l || !canvas) return;
    l->reCheckingTicket();
    if (status.get()) return; // one window per slot at a time
    const std::size_t i = index(kind);
    if (locked()) {
        // The price of this moment: the window does not follow the countdown.
        eng::Object& win = windowFrame(*canvas, TicketName, {820, 760});
        eng::Object& b = *win.findChild("Box");
        ui::caption(b, "Title", "ticket.unlock.title", {760, 80}, {0, 290}, 48, ui::kPaper);
        ticketPicture(b, kind, {240, 170}, {0, 150});
        ui::caption(b, "Ask", "ticket.unlock.ask", {760, 70}, {0, 20}, 36, ui::kPaper);
        ui::panel(b, "Coin", {64, 64}, {-90, -70}, ui::kGold, "Currency/Gold");
        eng::Object& price = ui::figure(b, "moneyText", {220, 80}, {40, -70}, 52, ui::kGold);
        auto& w = win.addComponent<SlotOpen>();
        // This one figure is used for the label, for the check that the player can afford it and
        // for the charge sent to the server, so all three agree even if the slot's own price moves
        // on.
        w.money = money();
        w.kind = kind;
        w.TicketInfo = eng::Ref<::tt::TicketInfo>(this);
        setText(&price, std::to_string(w.money));
        ui::button(b, "Open", "ticket.unlock.pay", {320, 120}, {-180, -260}, {ui::Face::Card, ui::kGood},
                   [](eng::Object& o) { o.getComponentInParent<SlotOpen>()->OpenClick(); });
        ui::button(b, "Cancel", "ticket.close", {320, 120}, {180, -260}, {ui::Face::Card, ui::kInlay},
                   [](eng::Object& o) { o.getComponentInParent<SlotOpen>()->Out(); });
        status = win.ref();
        return;
    }
    const int held = heldTickets(l->record(), kind);
    if (held < 1) {
        eng::Object& win = windowFrame(*canvas, "noTicket", {820, 520});
        eng::Object& b = *win.findChild("Box");
        ui::caption(b, "Text", "ticket.none", {760, 200}, {0, 80}, 42, ui::kPaper);
        // Two parents up from the button is the window itself; destroying just the box would leave
        // the dim backdrop taking taps.
        ui::button(b, "Close", "ticket.close", {320, 120}, {0, -170}, {ui::Face::Card, ui::kInlay},
                   [](eng::Object& o) { o.world().destroy(*o.parent()->parent()); });
        status = win.ref();
        return;
    }
    auto* ec = world().find(kEventControllerObject)
                   ? world().find(kEventControllerObject)->getComponent<EventController>()
                   : nullptr;
    // Asked for before the window is built, because the window's machine reference is read from
    // the controller further down. Without a controller the window still opens and tickets can be
    // used, but no reveal follows.
    if (ec) ec->createMachine();
    eng::Object& win = windowFrame(*canvas, ticketKind(kind).window, {860, 820});
    eng::Object& b = *win.findChild("Box");
    auto& w = win.addComponent<TicketOpen>();
    w.kind = kind;
    // The count held is fixed when the window opens and serves as the upper limit for the More
    // button.
    w.ticketUpper = held;
    if (ec) {
        w.EventController = eng::Ref<EventController>(ec);
        if (eng::Object* m = ec->grabMachineBackground.get())
            w.RewardMachine = eng::Ref<RewardMachine>(m->getComponent<RewardMachine>());
    }
    ui::caption(b, "Title", ticketKind(kind).caption, {780, 80}, {0, 320}, 50, kTicketTint[i]);
    ticketPicture(b, kind, {280, 200}, {0, 170});
    ui::caption(b, "Ask", "ticket.open.ask", {780, 60}, {0, 30}, 34, ui::kPaper);
    ui::button(b, "Less", "ticket.less", {120, 120}, {-220, -80}, {ui::Face::Card, ui::kInlay},
               [](eng::Object& o) { o.getComponentInParent<TicketOpen>()->LeftClick(); });
    w.ticketNum = eng::Ref<eng::Text>(
        ui::figure(b, "ticketNum", {200, 110}, {0, -80}, 64, ui::kPaper).getComponent<eng::Text>());
    ui::button(b, "More", "ticket.more", {120, 120}, {220, -80}, {ui::Face::Card, ui::kInlay},
               [](eng::Object& o) { o.getComponentInParent<TicketOpen>()->RightClick(); });
    ui::button(b, "Open", "ticket.open", {340, 120}, {-190, -300}, {ui::Face::Card, ui::kGood},
               [](eng::Object& o) { o.getComponentInParent<TicketOpen>()->OpenClick(); });
    ui::button(b, "Cancel", "ticket.close", {340, 120}, {190, -300}, {ui::Face::Card, ui::kInlay},
               [](eng::Object& o) { o.getComponentInParent<TicketOpen>()->Out(); });
    eng::Object& strip = ui::panel(b, "endSide", {800, 90}, {0, -190}, ui::kShort, "UI/panel");
    ui::figure(strip, "Text", {780, 80}, {0, 0}, 34, ui::kPaper);
    strip.setActive(false);
    w.endSide = strip.ref();
    setText(w.ticketNum, "1");
    status = win.ref();
}

// ---- the slot unlock window ----------------------------------------------------------------------------

void SlotOpen::OpenClick() {
    LobbySv* l = findLobbySv(world());
    // busy_ keeps a second tap from charging again while the first is being handled. A refusal
    // clears it, so the player may try again; after a success it stays set until the window is
    // gone.
    if (busy_ || !l || !backend::hasClient(world())) return;
    if (l->record().userPig < money) return; // exactly the price is enough
    busy_ = true;
    // Charged once by the server, which never lets money fall below 0.
    backend::Reply r = backend::client(world()).openSlot(backend::newActionKey(), money);
    if (!r.ok()) {
        world().log().warning("slot unlock refused: " + r.status + " " + r.message);
        busy_ = false;
        return;
    }
    const int price = money;
    // The lock end and the money change in one write, so the record cannot hold one without the
    // other. The server's balance is used when the reply carries it; otherwise the price is taken
    // off locally, so 500 less 120 gives 380, and never less than 0.
    l->write([&](Vaultmere::GameSd& g) {
        slotLockEnd(g, kind).clear();
        g.userPig = r.json.value("money", std::max(0, g.userPig - price));
    });
    // The slot is opened after the write and before Out(), which destroys the object this method
    // runs on.
    if (::tt::TicketInfo* slot = TicketInfo.get()) slot->slotMachineUnLock();
    Out();
}

void SlotOpen::Out() {
    world().destroy(object());
}

// ---- the ticket opening window ---------------------------------------------------------------------------

void TicketOpen::refuse(const char* key) {
    if (eng::Object* s = endSide.get()) {
        setText(s->findChild("Text"), Vaultmere::captionFor(world(), key));
        s->setActive(true);
    }
    // Set again on each refusal, so a new message gets its full time even when an older one is
    // still showing.
    refusalLeft_ = kRefusalSeconds;
}

void TicketOpen::update() {
    // Once the time has run out this returns at once, so the strip is hidden a single time per
    // refusal.
    if (refusalLeft_ <= 0) return;
    refusalLeft_ -= world().deltaTime();
    if (refusalLeft_ <= 0)
        if (eng::Object* s = endSide.get()) s->setActive(false);
}

void TicketOpen::RightClick() {
    if (!openingKey_.empty()) return; // an opening of this count is still unsettled
    // The limit per opening is tested before the count held, so a player who has reached both is
    // told about the limit. With 3 tickets held, and a higher limit, the tap at 3 shows the
    // shortage message and the count stays.
    if (ticketCount >= kMaxTicketsPerOpening) return refuse("ticket.open.max");
    if (ticketCount >= ticketUpper) return refuse("ticket.open.short");
    ++ticketCount;
    setText(ticketNum, std::to_string(ticketCount));
}

void TicketOpen::LeftClick() {
    if (!openingKey_.empty()) return;
    // The count stays at 1 or above, so a tap on Open always asks for at least one ticket as far
    // as this button is concerned.
    if (ticketCount <= 1) return;
    --ticketCount;
    setText(ticketNum, std::to_string(ticketCount));
}

void TicketOpen::Out() {
    world().destroy(object());
}

void TicketOpen::OpenClick() {
    LobbySv* l = findLobbySv(world());
    if (once || !l || !backend::hasClient(world())) return;
    // Blocks further taps while this one is handled. Each failed outcome below lowers it again;
    // after a grant it stays up, since the window closes.
    once = true;
    // One key per opening, kept until the server has answered it: a tap after a lost answer asks for
    // the same opening again and cannot spend twice.
    if (openingKey_.empty()) openingKey_ = newOpeningKey();
    TicketOpening op = openTickets(backend::client(world()), kind, ticketCount, openingKey_);
    // Any definite answer ends the opening, and the next tap gets a fresh key. While the outcome
    // is unknown the key remains, and the Less and More buttons refuse to move, so the retry sends
    // the same count under the same key.
    if (op.outcome != OpeningOutcome::Unknown) openingKey_.clear();
    for (const std::string& s : op.skipped)
        world().log().warning("ticket draw: " + s);
    switch (op.outcome) {
    case OpeningOutcome::Granted:
        break;
    case OpeningOutcome::EmptyDraw:
        once = false;
        return refuse("ticket.open.empty");
    case OpeningOutcome::NotEnough:
        once = false;
        return refuse("ticket.open.short");
    default:
        // Nothing was granted and nothing changes here; the player may press again.
        world().log().warning("ticket opening refused: " + op.status + " " + op.message);
        once = false;
        return refuse("ticket.open.failed");
    }
    // The grant goes into the record before anything is revealed, so leaving the machine early
    // costs the player nothing. A failed save is logged and the reveal still goes on, because the
    // server has already granted the rewards.
    bool saved = l->write([&](Vaultmere::GameSd& g) {
        for (const std::string& name : applyGrant(g, op.grant))
            world().log().warning("ticket grant: \"" + name + "\" is not kept on this phone");
    });
    if (!saved)
        world().log().error("ticket grant: the record could not be saved; the next start-up copies it");
    ::tt::RewardMachine* machine = RewardMachine.get();
    ::tt::EventController* ec = EventController.get();
    if (machine && ec) {
        // Kind and rows are filled in before the request, because the machine reads both in
        // enabled(); an empty list there would make it hand back at once.
        machine->kind = kind;
        machine->rewardList = op.reveal;
        ec->request("grabberMachine", {op.grant.openedAt});
    }
    Out();
}

// ---- the claw machine ------------------------------------------------------------------------------------

eng::Object* RewardMachine::part(const char* path) {
    return object().findChild(path);
}

// Keeps the controller so that finish() can hand control back to it. An empty request gives an
// empty time.
void RewardMachine::takeRequest(::tt::EventController& switcher, const std::vector<std::string>& needData) {
    EventController = eng::Ref<::tt::EventController>(&switcher);
    nowTime = needData.empty() ? std::string() : needData[0];
}

void RewardMachine::effect(const char* clip) {
    if (sfx == 0) return;
    // One source for the machine: a sound cuts off the one before it.
    if (auto* a = object().getComponent<eng::AudioSource>()) {
        a->clip = clip;
        a->play();
    }
}

// The second sound waits for kTadaDelay, counted down in update(). Played at once it would cut off
// the first, since both share one audio source.
void RewardMachine::brokenEggEggSound() {
    effect(kClawBrokenEggClip);
    if (sfx != 0) tadaIn_ = kTadaDelay;
}

void RewardMachine::showEgg() {
    if (eng::Object* egg = part("Machine/Egg")) egg->setActive(true);
}

// Shows the panel of one race and hides the other three. A letter that matches none, such as the
// '?' passed for toys, hides all four. The total is the sum of the nine counts.
void RewardMachine::countPieces(char raceLetter, const std::array<int, 9>& counts) {
    static const std::pair<char, const char*> panels[] = {
        {'h', "HumanPieces"}, {'e', "ElfPieces"}, {'u', "UndeadPieces"}, {'g', "GoblinPieces"}};
    for (const auto& [letter, name] : panels) {
        eng::Object* panel = part((std::string("Item/") + name).c_str());
        if (!panel) continue;
        panel->setActive(letter == raceLetter);
        if (letter != raceLetter) continue;
        int sum = 0;
        for (int k = 0; k < 9; ++k) {
            sum += counts[static_cast<std::size_t>(k)];
            setText(panel->findChild("Piece" + std::to_string(k + 1) + "/Text"),
                    "x" + std::to_string(counts[static_cast<std::size_t>(k)]));
        }
        setText(panel->findChild("Total"),
                Vaultmere::formatCaptionFor(world(), "reward.pieces.total", {std::to_string(sum)}));
    }
}

void RewardMachine::enabled() {
    const Vaultmere::Sound* sound = Vaultmere::findSound(world());
    // The sound setting is read before the first effect, since effect() stays silent while sfx is
    // 0. Without a sound record the machine is mute.
    sfx = sound ? sound->sfx : 0;
    effect(kClawStartClip);
    tadaIn_ = 0;
    if (auto* img = object().getComponent<eng::Image>()) img->color = kMachineBack[index(kind)];
    if (eng::Object* m = part("Machine"))
        if (auto* img = m->getComponent<eng::Image>()) img->color = kTicketTint[index(kind)];
    // CountOpen is the index of the next row to reveal, and ticketCount the number of rows left.
    // Both refer to rows of the reward list, which need not equal the number of tickets used.
    CountOpen = timeUpNum = timeMaxNum = 0;
    ticketCount = static_cast<int>(rewardList.size());
    setText(part("timeText"), "0");
    setText(part("tCount"), std::to_string(ticketCount));
    hideItem();
    if (rewardList.empty()) {
        // Nothing to reveal: hand straight back rather than show an empty machine.
        finish();
        return;
    }
    startGrab();
}

void RewardMachine::startGrab() {
    grabLeft_ = kGrabSeconds;
    movingSound();
    // With both times at 0 no moment counts as passed, so this places the claw at the top without
    // playing a sound.
    animateGrab(0, 0);
}

// The grab as time passes from `before` to `after` seconds into it: the claw and the egg placed for
// `after`, and the sounds of the moments passed on the way.
void RewardMachine::animateGrab(float before, float after) {
    const float grip = kClawDownShare * kGrabSeconds, lifted = grip + kClawUpShare * kGrabSeconds,
                dropped = lifted + kEggDropShare * kGrabSeconds;
    // A moment fires in the one step that crosses it. A long frame may cross several, and they
    // then fire in order instead of being lost.
    const auto passed = [&](float moment) { return before < moment && after >= moment; };
    if (passed(grip)) {
        grabSound();
        showEgg();
    }
    if (passed(lifted)) dropEggSound();
    if (passed(dropped)) flyingEggSound();
    constexpr float kClawTop = 330, kClawLow = -20, kChuteX = -220, kChuteY = -330, kFront = -200;
    const auto mix = [](float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.f, 1.f); };
    float clawY = kClawTop;
    if (after < grip)
        clawY = mix(kClawTop, kClawLow, after / grip);
    else if (after < lifted)
        clawY = mix(kClawLow, kClawTop, (after - grip) / (lifted - grip));
    if (eng::Object* claw = part("Machine/Claw"))
        claw->getComponent<eng::RectTransform>()->anchoredPosition = {0, clawY};
    eng::Object* egg = part("Machine/Egg");
    if (!egg) return;
    auto* rt = egg->getComponent<eng::RectTransform>();
    float size = 200;
    // Until the lift ends the egg hangs 110 below the claw. The fall uses t squared to speed up:
    // halfway in time it has moved sideways to -110 but dropped just a quarter of the way, from
    // 220 to 82.5. The last stretch brings it to the front and grows it from 200 to 360.
    if (after < lifted) {
        rt->anchoredPosition = {0, clawY - 110};
    } else if (after < dropped) {
        const float t = (after - lifted) / (dropped - lifted);
        rt->anchoredPosition = {mix(0, kChuteX, t), mix(kClawTop - 110, kChuteY, t * t)};
    } else {
        const float t = (after - dropped) / (kGrabSeconds - dropped);
        rt->anchoredPosition = {mix(kChuteX, 0, t), mix(kChuteY, kFront, t)};
        size = mix(200, 360, t);
    }
    rt->sizeDelta = {size, size};
}

void RewardMachine::hideItem() {
    // Taps and the copy count-up both wait for this flag, so they are off from here until
    // brickEgg() has filled in the next row.
    EnableReact = false;
    for (const char* p : {"Item", "Machine/Egg"})
        if (eng::Object* o = part(p)) o->setActive(false);
}

void RewardMachine::brickEgg() {
    if (CountOpen >= static_cast<int>(rewardList.size())) return;
    const Vaultmere::RandomList& r = rewardList[static_cast<std::size_t>(CountOpen)];
    if (eng::Object* egg = part("Machine/Egg")) egg->setActive(false);
    brokenEggEggSound();
    eng::Object* item = part("Item");
    if (!item) return;
    const bool piece = r.grade == "castle";
    if (!piece) countPieces('?', {});
    std::string picture = "Currency/TicketPlain", caption;
    if (piece) {
        static const char* races[] = {"Human", "Elf", "Undead", "Goblin"};
        // The letters stand in the same order as `races`, so the position found picks the folder.
        // A name starting with 'e' whose part from the eighth character on is "3" gives
        // "Texture/Sub2/puzzle/ElfPiece/3". Piece names must therefore begin with one of the four
        // letters and keep the number at that place.
        const std::size_t ri = std::string_view("heug").find(r.name[0]);
        picture = std::string("Texture/Sub2/puzzle/") + races[ri] + "Piece/" + r.name.substr(7);
        caption = Vaultmere::formatCaptionFor(
            world(), "reward.piece",
            {Vaultmere::captionFor(world(), std::string("race.") + races[ri]), r.name.substr(7)});
        // The race's nine counters as the record holds them once this row is taken (the record holds
        // the whole opening: the later rows of the same pieces are not counted yet).
        std::array<int, 9> counts{};
        if (const LobbySv* l = findLobbySv(world()))
            for (int k = 0; k < 9; ++k) {
                const std::string name = r.name.substr(0, 7) + std::to_string(k + 1);
                const Vaultmere::RaceFields* race = Vaultmere::raceFields(r.name[0]);
                // Works back from the final record: with 6 held and later rows giving 2 and 1 of
                // the same piece, the counter reads 3 for now. This row's own count is included.
                int held = race ? l->record().*race->pieces[static_cast<std::size_t>(k)] : 0;
                for (std::size_t j = static_cast<std::size_t>(CountOpen) + 1; j < rewardList.size(); ++j)
                    if (rewardList[j].name == name) held -= rewardList[j].count;
                counts[static_cast<std::size_t>(k)] = std::max(0, held);
            }
        countPieces(r.name[0], counts);
    } else {
        picture = "Common_Toy/SquarePic/" + r.name;
        caption = Vaultmere::captionFor(world(), "toy." + r.name);
    }
    if (auto* img = item->findChild("Picture")->getComponent<eng::Image>()) img->sprite = picture;
    setText(item->findChild("name"), caption);
    setText(item->findChild("countNum"), "x" + std::to_string(r.count));
    eng::Object* ribbon = item->findChild("ribbon");
    // The ribbon shows for rows that carry time, as "+Nh"; its text is written either way but
    // stays hidden at 0.
    ribbon->setActive(r.time > 0);
    setText(ribbon->findChild("Text"), "+" + std::to_string(r.time) + "h");
    eng::Object* copies = item->findChild("countingToy");
    copies->setActive(!piece);
    if (!piece) {
        // The record already holds the whole opening: the copies this row counts up to are what it
        // holds less the later rows of the same toy.
        const LobbySv* l = findLobbySv(world());
        int after = l ? l->toyCounter(r.name, &Vaultmere::ToyFields::co).value_or(0) : 0;
        for (std::size_t j = static_cast<std::size_t>(CountOpen) + 1; j < rewardList.size(); ++j)
            if (rewardList[j].name == r.name) after -= rewardList[j].count;
        // update() counts up to gotcoNum while getcoNum runs down to 0. With 10 held, 3 of them
        // from later rows, and 4 in this row, the target is 7: the first frame shows 4 and the
        // fourth shows 7.
        gotcoNum = after;
        // An upper number of 0, also used when the toy is not found, makes the count appear
        // without a goal behind it.
        upperNum = l ? l->toyCounter(r.name, &Vaultmere::ToyFields::ra).value_or(0) : 0;
        getcoNum = r.count;
        if (::tt::EventController* ec = EventController.get())
            if (::tt::user* bar = ec->user.get()) bar->NewToy(r.name);
    }
    item->setActive(true);
    --ticketCount;
    setText(part("tCount"), std::to_string(ticketCount));
    // Raises the target alone; update() moves the shown chips toward it. The index advances after
    // the row has been read, and taps are accepted last, once the item is complete.
    timeMaxNum += r.timeChip;
    ++CountOpen;
    EnableReact = true;
}

void RewardMachine::update() {
    const float dt = world().deltaTime();
    if (grabLeft_ > 0) {
        // The time before this frame is taken before dt comes off, and the end is capped at the
        // grab's length. The last step thus places the egg exactly at its final spot before
        // brickEgg() opens it.
        const float before = kGrabSeconds - grabLeft_;
        grabLeft_ -= dt;
        animateGrab(before, std::min(kGrabSeconds, kGrabSeconds - grabLeft_));
        if (grabLeft_ <= 0) brickEgg();
    }
    if (tadaIn_ > 0) {
        tadaIn_ -= dt;
        if (tadaIn_ <= 0) tadaSound();
    }
    // A gap of 200 adds 10 in one frame and a gap of 39 adds 1. Below 20 the division gives 0, so
    // the minimum of 1 is what lets the figure arrive.
    if (timeUpNum != timeMaxNum) {
        // The shown chips climb toward the sum revealed so far, a few per frame.
        timeUpNum = std::min(timeMaxNum, timeUpNum + std::max(1, (timeMaxNum - timeUpNum) / 20));
        setText(part("timeText"), std::to_string(timeUpNum));
    }
    if (EnableReact && getcoNum > 0) {
        // One copy per frame. The rest still to count is taken off the final number, so the
        // display ends on gotcoNum when getcoNum reaches 0.
        --getcoNum;
        const int shown = gotcoNum - getcoNum;
        setText(part("Item/countingToy/countconum"),
                upperNum > 0 ? std::to_string(shown) + " / " + std::to_string(upperNum)
                             : std::to_string(shown));
        if (eng::Object* bar = part("Item/countingToy/coslider"))
            bar->getComponent<eng::Image>()->setFill(gaugeFill(shown, upperNum));
    }
}

void RewardMachine::tap() {
    if (!EnableReact) return; // during a grab
    openSound();
    // Hiding the item also switches taps off, so a quick second tap cannot skip a row. With three
    // rows the first two taps start another grab and the third finishes.
    hideItem();
    if (ticketCount >= 1) {
        startGrab();
        return;
    }
    finish();
}

void RewardMachine::finish() {
    // The list is emptied so that showing the machine again without new rewards hands straight
    // back instead of repeating this reveal. Without a controller the machine hides itself.
    rewardList.clear();
    grabLeft_ = 0;
    if (::tt::EventController* ec = EventController.get())
        ec->gMachineFinish();
    else
        object().setActive(false);
}

// ---- the ticket envelope ---------------------------------------------------------------------------------

namespace {

// The whole text has to be a number: "12x" and an empty text give nothing. A leading plus is not
// accepted by std::from_chars either, which is why the envelope strips it first.
std::optional<int> wholeNumber(const std::string& t) {
    int v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec != std::errc{} || end != t.data() + t.size()) return std::nullopt;
    return v;
}

} // namespace

void envelopeTicket::show() {
    eng::Text* n = num.get();
    if (!n) return;
    // A text other than the last one written here is a new final count. With 12 in the header and
    // 5 won the figure starts at 7 and reads 9 after two steps; if the bar writes 15 at that
    // point, it becomes 12.
    if (n->text != written_)
        if (const std::optional<int> held = wholeNumber(n->text)) upTo_ = *held;
    n->text = std::to_string(upTo_ - (won_ - steps_));
    written_ = n->text;
}

void envelopeTicket::enabled() {
    t_ = 0;
    steps_ = 0;
    won_ = 0;
    // Forgetting the last text makes the first show() read the header afresh, even if it happens
    // to match a figure from an earlier run.
    written_.clear();
    if (eng::Object* g = light.get()) g->setActive(false);
    // The bar wrote "+N" on the envelope: the header's count steps back by N and climbs back.
    if (eng::Object* label = object().findChild("Count"))
        if (auto* t = label->getComponent<eng::Text>(); t && t->text.size() > 1 && t->text[0] == '+')
            won_ = std::max(0, wholeNumber(t->text.substr(1)).value_or(0));
    // A header without a readable number is left alone: with nothing won, neither the climb nor
    // disabled() writes to it.
    eng::Text* n = num.get();
    if (!n || !wholeNumber(n->text)) won_ = 0;
    if (won_ > 0) show();
    openEnvelope();
}

void envelopeTicket::disabled() {
    // Hidden before the count has climbed: it ends on the count held all the same.
    if (steps_ < won_) {
        steps_ = won_;
        show();
    }
}

void envelopeTicket::flattering() {
    Vaultmere::playEffect(object(), kEnvelopeRightWingClip);
    Vaultmere::playEffect(object(), kEnvelopeLeftWingClip);
}

void envelopeTicket::changeNum() {
    if (eng::Object* g = light.get()) g->setActive(true);
    if (steps_ >= won_) return;
    ++steps_;
    show();
}

void envelopeTicket::update() {
    const float before = t_;
    t_ += world().deltaTime();
    // True in the one frame that crosses the moment, so each of these effects plays once per
    // showing.
    const auto passed = [&](float moment) { return before < moment && t_ >= moment; };
    if (passed(kEnvelopeWingsAt)) flattering();
    if (passed(kEnvelopeInsideAt)) ticketInside();
    if (steps_ < won_) show(); // kept stepped back whatever rewrote the header meanwhile
    // One step of the count per 1/won of the climb.
    while (steps_ < won_ && t_ >= kEnvelopeCountFrom + (kEnvelopeCountTo - kEnvelopeCountFrom) *
                                                           static_cast<float>(steps_) /
                                                           static_cast<float>(std::max(1, won_)))
        changeNum();
}

// ---- the roster refresh ----------------------------------------------------------------------------------

void ResetTable::enabled() {
    eng::World& w = world();
    LobbySv* l = findLobbySv(w);
    // The user component sits on the lobby's main area, and its toyBox names the toys whose cards
    // need a refresh.
    eng::Object* bar = w.find("LobbyCanvas/Scaler/Main");
    ::tt::user* u = bar ? bar->getComponent<::tt::user>() : nullptr;
    if (!l || !u) return;
    l->reCheckingToyCo();
    if (u->toyBox.empty()) return;
    for (const std::string& toy : u->toyBox)
        if (eng::Object* card = object().findChild(toy)) card->send(ui::opName<&RosterCard::reset>());
    // Cleared after the cards were told, so the next showing does not reset them again. Names
    // without a card in this table are dropped as well.
    u->toyBox.clear();
    // Sorted from the cards as they are now: a sort of the figures taken before the reset would file a
    // toy just won among the ones not owned.
    if (auto* sort = object().getComponent<SortScroll>()) sort->CheckToy();
}

// ---- building ------------------------------------------------------------------------------------------

namespace {

// The object names matter here: the machine finds its parts by paths such as "Machine/Egg" and
// "Item/countingToy/coslider", so renaming or moving one cuts it off from the animation or the
// texts. Objects added later lie over earlier ones, which puts the item in front of the machine
// and the tap area over everything.
void buildMachine(eng::World&, eng::Object& root) {
    root.addComponent<eng::RectTransform>().stretch();
    root.addComponent<eng::Image>("UI/panel").color = kMachineBack[0];
    eng::Object& machine =
        ui::panel(root, "Machine", {760, 980}, {0, 180}, kTicketTint[0], "Rewards/ClawMachine");
    machine.getComponent<eng::Image>()->preserveAspect = true;
    ui::panel(machine, "Claw", {220, 260}, {0, 330}, ui::kPaper, "Rewards/Claw")
        .getComponent<eng::Image>()
        ->preserveAspect = true;
    ui::panel(machine, "Egg", {200, 200}, {0, -120}, ui::kPaper, "Rewards/Egg").setActive(false);
    root.addComponent<eng::AudioSource>(kClawStartClip, false);
    eng::Object& counter = ui::panel(root, "Counter", {300, 110}, {-330, 860}, ui::kInlay, "UI/panel");
    ui::caption(counter, "Label", "reward.left", {180, 90}, {-50, 0}, 32, ui::kPaper);
    ui::figure(root, "tCount", {100, 90}, {-220, 860}, 48, ui::kGold);
    eng::Object& chips = ui::panel(root, "Chips", {300, 110}, {330, 860}, ui::kInlay, "UI/panel");
    ui::panel(chips, "Icon", {70, 70}, {-100, 0}, ui::kPaper, "Currency/TimeChip");
    ui::figure(root, "timeText", {180, 90}, {370, 860}, 44, ui::kGold);

    eng::Object& item = ui::panel(root, "Item", {900, 900}, {0, -200}, ui::kBoard, "UI/panel");
    ui::panel(item, "Picture", {380, 380}, {0, 170}, ui::kPaper, "Currency/TicketPlain")
        .getComponent<eng::Image>()
        ->preserveAspect = true;
    ui::figure(item, "name", {800, 90}, {0, -80}, 52, ui::kPaper);
    ui::figure(item, "countNum", {300, 80}, {0, -170}, 48, ui::kGold);
    eng::Object& ribbon = ui::panel(item, "ribbon", {240, 80}, {300, 320}, ui::kShort, "UI/panel");
    ui::figure(ribbon, "Text", {220, 70}, {0, 0}, 38, ui::kPaper);
    eng::Object& copies = ui::place(item, "countingToy", {700, 120}, {0, -280});
    eng::Object& bar = ui::panel(copies, "coslider", {600, 40}, {0, 20}, ui::kGood, "UI/bar");
    // Needed for setFill() in update() to show the copies as a partly filled bar.
    bar.getComponent<eng::Image>()->filled = true;
    ui::figure(copies, "countconum", {600, 60}, {0, -40}, 38, ui::kPaper);
    // Each race's piece panel: its nine pieces with the count held, and their total.
    static const char* races[] = {"Human", "Elf", "Undead", "Goblin"};
    for (const char* race : races) {
        eng::Object& panel = ui::place(item, std::string(race) + "Pieces", {880, 130}, {0, -285});
        for (int k = 0; k < 9; ++k) {
            // Nine icons 84 apart run from -380 to 292, which leaves room for the total at 385.
            eng::Object& icon =
                ui::panel(panel, "Piece" + std::to_string(k + 1), {74, 74}, {-380.f + 84.f * k, 20},
                          eng::Color::white(),
                          std::string("Texture/Sub2/puzzle/") + race + "Piece/" + std::to_string(k + 1));
            ui::figure(icon, "Text", {84, 40}, {0, -60}, 26, ui::kPaper);
        }
        ui::figure(panel, "Total", {120, 60}, {385, 0}, 32, ui::kGold);
        panel.setActive(false);
    }
    ui::caption(item, "Hint", "reward.tap", {800, 60}, {0, -400}, 34, ui::kPaper);
    item.setActive(false);

    // The whole overlay takes the tap that takes an item, read with the frame's input.
    eng::Object& tapArea = ui::place(root, "TapArea", {0, 0}, {0, 0});
    tapArea.getComponent<eng::RectTransform>()->stretch();
    // Fully transparent, yet an image is there so that the button has a surface to be tapped.
    tapArea.addComponent<eng::Image>("UI/panel").color = eng::Color::rgb8(0, 0, 0, 0);
    auto& machineCmp = root.addComponent<RewardMachine>();
    (void)machineCmp;
    // The listener holds a reference that can turn empty, so a tap after the root is gone does
    // nothing.
    tapArea.addComponent<eng::Button>().onClick->addListener([ref = root.ref()] {
        if (eng::Object* o = ref.get()) o->getComponent<RewardMachine>()->tap();
    });
    // Starts hidden so that enabled() runs when the machine is shown with its rewards.
    root.setActive(false);
}

// Dresses the three slot anchors of the battle panel.
void fillSlots(eng::World& w, eng::Object& canvas) {
    // Slots missing from the canvas are skipped. The rest get their look first and the TicketInfo
    // last, because it takes references to the cover, the header and the two texts.
    for (const TicketKindNames& k : ticketKinds()) {
        eng::Object* slot = canvas.findChild(std::string("Scaler/Main/Sub3/Scaler/") + k.slotObject);
        if (!slot) continue;
        const std::size_t i = index(k.kind);
        slot->addComponent<eng::Image>("UI/panel").color = ui::kInlay;
        ticketPicture(*slot, k.kind, {220, 160}, {0, 40});
        ui::caption(*slot, "Name", k.caption, {280, 50}, {0, -70}, 30, kTicketTint[i]);
        eng::Object& header = ui::panel(*slot, "Header", {280, 60}, {0, -120}, ui::kGood, "UI/panel");
        ui::caption(header, "Text", "ticket.slot.ready", {260, 50}, {0, 0}, 30, ui::kPaper);
        header.setActive(false);
        eng::Object& cover = ui::panel(*slot, "Close", {300, 300}, {0, 0}, kDim, "UI/panel");
        ui::caption(cover, "Label", "ticket.slot.locked", {280, 44}, {0, 120}, 30, ui::kPaper);
        eng::Object& time = ui::figure(cover, "pTime", {280, 56}, {0, 66}, 40, ui::kPaper);
        ui::panel(cover, "Coin", {44, 44}, {-60, 10}, ui::kGold, "Currency/Gold");
        eng::Object& price = ui::figure(cover, "moneyText", {140, 48}, {30, 10}, 34, ui::kGold);
        // A hidden cover means unlocked, so the slot starts open until slotMachineLock() is
        // called.
        cover.setActive(false);
        auto& info = slot->addComponent<TicketInfo>();
        info.kind = k.kind;
        info.TicketName = k.slot;
        info.gainTime = kSlotGainSeconds[i];
        info.FirstMoney = kSlotFirstMoney[i];
        info.Close = cover.ref();
        info.Header = header.ref();
        info.pTime = eng::Ref<eng::Text>(time.getComponent<eng::Text>());
        info.moneyText = eng::Ref<eng::Text>(price.getComponent<eng::Text>());
        slot->addComponent<eng::Button>().onClick->add(slot->ref(),
                                                       std::string(ui::opName<&TicketInfo::show>()));
    }
    // The envelopes' handlers, each counting on the header's figure of its kind.
    const std::tuple<const char*, const char*, std::size_t> envelopes[] = {
        {"Scaler/Main/goldEn", "Scaler/HeaderMain/GoldTickets/Value", 0},
        {"Scaler/Main/silverEn", "Scaler/HeaderMain/SilverTickets/Value", 1},
        {"Scaler/Main/bronzEn", "Scaler/HeaderMain/BronzeTickets/Value", 2}};
    for (const auto& [path, figurePath, i] : envelopes) {
        eng::Object* e = canvas.findChild(path);
        if (!e) continue;
        e->addComponent<eng::AudioSource>(kEnvelopeOpenClip, false);
        eng::Object& glow = ui::panel(*e, "light", {300, 240}, {0, 20}, kTicketTint[i], "UI/panel");
        glow.getComponent<eng::Image>()->raycastTarget = false;
        glow.getComponent<eng::Image>()->color.a = 0.35f;
        // Moved to the front of the child list, so the glow is drawn behind the envelope's other
        // children.
        glow.setSiblingIndex(0);
        glow.setActive(false);
        auto& env = e->addComponent<envelopeTicket>();
        env.light = glow.ref();
        // Without the header figure `num` stays empty, and the envelope then plays without
        // counting.
        if (eng::Object* f = canvas.findChild(figurePath))
            env.num = eng::Ref<eng::Text>(f->getComponent<eng::Text>());
    }
    buildFlyIns(canvas, kTicketTint);
    (void)w;
}

} // namespace

// Registers builders and builds nothing itself: the machine comes from its template, while the
// slots, envelopes and fly-ins are added to the lobby canvas and the roster refresh to the toy
// panel's content.
void registerRewards(eng::World& world) {
    world.templates().add(kRewardMachineTemplate, buildMachine);
    addLobbyContent(world, kLobbySceneContent, fillSlots);
    addLobbyContent(world, kToyPanelTemplate, [](eng::World&, eng::Object& panel) {
        if (eng::Object* content = panel.findChild(kToyContentPath)) content->addComponent<ResetTable>();
    });
}

} // namespace tt
