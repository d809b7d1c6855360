/*
 * Fills the cards of the toy list, runs the clock of rented toys, and sorts and lays out the list.
 * GetInfo() works out a card's figures from the toy's chart and the lobby's counters and stores
 * them in CharacterStatus; CheckStart() and reset() then pick the dark, owned or maxed look.
 * SortScroll reads its sort keys back from the finished cards, so cards must be filled before
 * CheckToy() runs. For a rental, timeCheck() hands the remaining time to RentalCountdown, which
 * sends TimeOut to the card at the end.
 */
#include "cards/roster_card.h"

#include <algorithm>
#include <cmath>

#include "cards/roster_hooks.h"
#include "cards/toy_popups.h"
#include "lobby/lobby_sv.h"
#include "lobby/lobby_time.h"
#include "records/captions.h"
#include "records/saver.h"
#include "records/toys.h"
#include "ui/op_name.h"
#include "ui/scenes.h"
#include "ui/warning.h"

namespace tt {

RosterHooks& rosterHooks(eng::World& w) {
    return w.service<RosterHooks>();
}

std::optional<eng::DateTime> lobbyNow(eng::World& w) {
    // A clock set in the hooks wins even when it has no time to give; the device's clock is not a
    // substitute then, and timeCheck() keeps asking.
    if (auto& h = rosterHooks(w); h.now) return h.now();
    return deviceNow();
}

// Kind 'a' is the normal ribbon and 'd' the dark one: "pawn" with 'd' gives
// "Texture/Sub1/toy_slot/ch_board_pawn_slot_d".
std::string ribbonPath(const std::string& grade, char kind) {
    return "Texture/Sub1/toy_slot/ch_board_" + grade + "_slot_" + std::string(1, kind);
}

namespace {

// A card resting after a tap (CharacterStatus::show) keeps its button off until ButtonOut.
bool resting(const eng::Object& card) {
    auto* cs = card.getComponent<CharacterStatus>();
    return cs && cs->isCallPending(ui::opName<&CharacterStatus::ButtonOut>());
}

eng::Image* imageOf(const eng::ObjectRef& r) {
    return r ? r->getComponent<eng::Image>() : nullptr;
}
void setText(const eng::ObjectRef& r, const std::string& s) {
    if (r)
        if (auto* t = r->getComponent<eng::Text>()) t->text = s;
}
void setShown(const eng::ObjectRef& r, bool on) {
    if (r) r->setActive(on);
}

} // namespace

// ---- CharacterStatus ---------------------------------------------------------------------------------

void CharacterStatus::show() {
    if (status && !status->destroyed()) return; // its popup is still open
    // The button rests for 0.2 seconds so that a second tap does nothing. A button that is already
    // off opens no popup, while a card without a button opens it on each call.
    if (auto* b = object().getComponent<eng::Button>()) {
        if (!b->interactable) return;
        b->interactable = false;
        callLater(ui::opName<&CharacterStatus::ButtonOut>(), 0.2f);
    }
    openToyDetail(*this);
}

void CharacterStatus::ButtonOut() {
    if (auto* b = object().getComponent<eng::Button>()) b->interactable = true;
}

// ---- the little moving parts --------------------------------------------------------------------------

void RentalCountdown::update() {
    if (timeLeft > 0) {
        // The frame that passes zero still draws 0 through the max; the expiry is sent on the next
        // update.
        timeLeft -= world().deltaTime();
        setText(text, countdownText(std::max(0.f, timeLeft), Vaultmere::captionFor(world(), "roster.day")));
        return;
    }
    setText(text, countdownText(0, ""));
    // Sent on each update while no time is left. TimeOut() hides the timer, and its own test lets
    // the notice out only once.
    if (returnObject) returnObject->send(ui::opName<&RosterCard::TimeOut>());
}

void ArrowBob::update() {
    auto* rt = object().getComponent<eng::RectTransform>();
    if (!rt) return;
    // The resting height is taken on the first update, and each frame sets an offset from it, so
    // the swing of 6 units either way never adds up to a drift. One swing takes 2 * pi / 5, about
    // 1.26 seconds.
    if (!based_) baseY_ = rt->anchoredPosition.y, based_ = true;
    t_ += world().deltaTime();
    rt->anchoredPosition.y = baseY_ + 6 * std::sin(t_ * 5);
}

void ArrowBob::disabled() {
    // Puts the arrow back at rest instead of leaving it in mid-swing; without a first update there
    // is no height to restore.
    if (auto* rt = object().getComponent<eng::RectTransform>(); rt && based_) rt->anchoredPosition.y = baseY_;
}

// ---- RosterCard --------------------------------------------------------------------------------------

void RosterCard::remapRefs(const eng::CloneMap& m) {
    // In a copied card these references must point at the copy's own parts, or it would write to
    // the card it was copied from. A new reference field that points inside the card belongs in
    // this list.
    for (eng::ObjectRef* r : {&main, &ribbon, &countBox, &enableLv, &Arrow, &ExpSlider, &levelText,
                              &countText, &quantityText, &countTimer, &leave})
        *r = m.map(*r);
}

void RosterCard::enabled() {
    lobby_ = findLobbySv(world());
    startRentalCheck();
}

void RosterCard::startRentalCheck() {
    // Called from enabled(), CheckStart() and reset(), so checking_ keeps a second routine from
    // starting beside the first.
    if (!timed || !lobby_ || checking_ || !object().activeInHierarchy()) return;
    const Vaultmere::TimedToyFields* f = Vaultmere::timedToyFields(toy);
    // A check needs the toy's timed fields, an evl of 0 and an end time that is set.
    if (!f || lobby_->record().*f->evl != 0 || eng::isNoDateTime(lobby_->record().*f->time)) return;
    checking_ = true;
    newTime_ = startRoutine(timeCheck());
}

void RosterCard::disabled() {
    // checking_ must be cleared along with the routine, or the card would start no further check
    // when it is enabled again.
    if (checking_) stopRoutine(newTime_);
    checking_ = false;
}

eng::Routine RosterCard::timeCheck() {
    std::optional<eng::DateTime> now;
    // Waits 0.05 seconds before each reading, the first included, and repeats until the clock
    // gives a time.
    do {
        co_await eng::wait(0.05f);
        now = lobbyNow(world());
    } while (!now);
    // Cleared before the early exits below, so that each of them leaves the card free to be
    // checked again.
    checking_ = false;
    if (!lobby_) co_return;
    const Vaultmere::TimedToyFields* f = Vaultmere::timedToyFields(toy);
    auto end = f ? eng::parseDateTime(lobby_->record().*f->time) : std::nullopt;
    if (!end) co_return; // unreadable: the card stays as it is
    // An end 90 seconds ahead starts the countdown at 90; an end equal to the present gives 0 and
    // counts as run out.
    const double left = static_cast<double>((*end - *now).count());
    if (left > 0) {
        setShown(countTimer, true);
        setShown(leave, false);
        if (countTimer)
            if (auto* cd = countTimer->getComponent<RentalCountdown>())
                cd->timeLeft = static_cast<float>(left);
    } else {
        TimeOut();
    }
}

bool RosterCard::GetInfo(int lv) {
    // The card may have been enabled before the lobby service was there, so it is looked up again.
    // When this method returns true, lobby_ is set, and fillCommon() relies on that.
    if (!lobby_) lobby_ = findLobbySv(world());
    const Vaultmere::ToyInfo* info = Vaultmere::findToy(toy);
    if (!info || info->statName.empty() || !lobby_) return false; // Zeki: nothing to fill
    stats = Vaultmere::loadToyStats(Vaultmere::Saver::of(world()), toy);
    const int copies = lobby_->toyCounter(toy, &Vaultmere::ToyFields::co).value_or(0);
    CardFigures f = cardFigures(stats, lv, copies, lobby_->record().userT);
    // fillCommon() reads both values, so it may only run after a fill that succeeded.
    qt = f.qt;
    upCount = f.needCard;
    if (auto* cs = object().getComponent<CharacterStatus>()) {
        cs->level = f.level;
        cs->count = f.count;
        cs->Gcount = f.Gcount;
        cs->attackDistance = f.attackDistance;
        cs->moveDistance = f.moveDistance;
        cs->moveEnergy = f.moveEnergy;
        cs->live = f.live;
        cs->damage = f.damage;
        cs->needCard = f.needCard;
        cs->NneedTime = f.NneedTime;
        cs->Nlive = f.Nlive;
        cs->Ndamage = f.Ndamage;
        cs->nextCard = f.nextCard;
        cs->timechip = f.timechip;
        cs->grade = f.grade;
    }
    // Filling a card also writes to the lobby: the toy's ra field receives the copies needed.
    if (const Vaultmere::ToyFields* t = Vaultmere::toyFields(toy)) lobby_->setField(t->ra, upCount);
    return true;
}

// Drag values, copies text and bar, units, level-up marker: the part both fills share.
void RosterCard::fillCommon() {
    const int level = lobby_->toyCounter(toy, &Vaultmere::ToyFields::level).value_or(1);
    const int copies = lobby_->toyCounter(toy, &Vaultmere::ToyFields::co).value_or(0);
    // A held drag copies these two values into the deck slot it carries.
    if (auto* d = object().getComponent<RosterDrag>()) {
        d->quantity = qt;
        d->LV = level;
    }
    setText(countText, Vaultmere::formatCaptionFor(world(), "roster.copies",
                                                   {std::to_string(copies), std::to_string(upCount)}));
    if (ExpSlider)
        if (auto* g = imageOf(eng::ObjectRef(ExpSlider->findChild("gauge"))))
            g->setFill(gaugeFill(copies, upCount));
    setText(quantityText, Vaultmere::formatCaptionFor(world(), "roster.units", {std::to_string(qt)}));
    if (showsLevelUpMarker(level, copies, upCount)) {
        setShown(enableLv, true);
        if (Arrow)
            if (auto* bob = Arrow->getComponent<ArrowBob>()) bob->setEnabled(true);
    }
}

void RosterCard::showLevel(int level) {
    setText(levelText, Vaultmere::formatCaptionFor(world(), "roster.level", {std::to_string(level)}));
}

// Runs after fillCommon() and overwrites its copies text and gauge. The level shown is
// kTopToyLevel, whatever the record holds.
void RosterCard::showMaxed() {
    setText(levelText, Vaultmere::formatCaptionFor(world(), "roster.level", {std::to_string(kTopToyLevel)}));
    if (ExpSlider)
        if (eng::Object* g = ExpSlider->findChild("gauge")) {
            if (auto* rt = g->getComponent<eng::RectTransform>()) rt->setOffsetMin({1, 3});
            if (auto* im = g->getComponent<eng::Image>()) {
                im->color = eng::Color::rgb8(255, 68, 68, 255);
                im->setFill(1);
            }
        }
    setText(countText, Vaultmere::captionFor(world(), "roster.max"));
    setShown(Arrow, false);
}

void RosterCard::darken() {
    setShown(countBox, false);
    setShown(Arrow, false);
    setText(levelText, "");
    // The card's own picture is lost from the image here; reset() can restore it only from
    // rSprite.
    if (auto* im = imageOf(main)) im->sprite = black;
    if (auto* im = imageOf(ribbon)) im->sprite = ribbonPath(object().tag(), 'd');
    // Switched off, never removed: a toy received later in this lobby visit can be dragged again.
    if (auto* d = object().getComponent<RosterDrag>()) d->setEnabled(false);
}

void RosterCard::CheckStart() {
    // Must be saved before darken() can replace it. Running this method again on a dark card would
    // save the black picture as the card's own, so later fills go through reset().
    if (auto* im = imageOf(main)) rSprite = im->sprite;
    const int level = lobby_ ? lobby_->toyCounter(toy, &Vaultmere::ToyFields::level).value_or(1) : 1;
    if (!GetInfo(level)) return;
    fillCommon();
    const int copies = lobby_->toyCounter(toy, &Vaultmere::ToyFields::co).value_or(0);
    switch (cardLook(level, copies)) {
    case CardLook::NotOwned:
        darken();
        break;
    case CardLook::Owned:
        showLevel(level);
        break;
    case CardLook::Maxed:
        showMaxed();
        break;
    }
    // Replaces the level GetInfo() took from the computed figures with the one in the record;
    // CheckToy() sorts by this value.
    if (auto* cs = object().getComponent<CharacterStatus>()) cs->level = level;
    // The list is first enabled before the lobby service has loaded; the rental is looked at once the
    // figures are in.
    startRentalCheck();
}

void RosterCard::reset() {
    const int level = lobby_ ? lobby_->toyCounter(toy, &Vaultmere::ToyFields::level).value_or(1) : 1;
    if (!GetInfo(level)) return;
    fillCommon();
    const int copies = lobby_->toyCounter(toy, &Vaultmere::ToyFields::co).value_or(0);
    switch (cardLook(level, copies)) {
    case CardLook::NotOwned:
        darken();
        break;
    case CardLook::Owned:
        // Undoes what darken() or TimeOut() did, for a toy received or rented again since the last
        // fill.
        setShown(countBox, true);
        if (auto* im = imageOf(main); im && !rSprite.empty()) im->sprite = rSprite;
        if (auto* im = imageOf(ribbon)) im->sprite = ribbonPath(object().tag(), 'a');
        if (auto* d = object().getComponent<RosterDrag>()) d->setEnabled(true);
        showLevel(level);
        break;
    case CardLook::Maxed:
        showMaxed();
        break;
    }
    if (auto* cs = object().getComponent<CharacterStatus>()) cs->level = level;
    // A rented toy is looked at again: a rental that has run out meanwhile goes dark once more.
    if (timed && expired) {
        // With the flag cleared, a rental that proves to be over counts as a first expiry again
        // and gives its notice once more.
        expired = false;
        // Called for its effect on the routine: a check still under way would make
        // startRentalCheck() return at once.
        disabled();
        startRentalCheck();
    }
}

void RosterCard::transferInfo() {
    auto* cs = object().getComponent<CharacterStatus>();
    // A filled needTimeList marks the lists as built, so the work is done once per card. stats
    // must have been loaded by GetInfo() before.
    if (!cs || !cs->needTimeList.empty()) return;
    LevelLists l = levelLists(stats);
    cs->liveList = l.live;
    cs->damageList = l.damage;
    cs->countList = l.count;
    cs->needTimeList = l.needTime;
}

void RosterCard::TimeOut() {
    setShown(countTimer, false);
    if (auto* im = imageOf(main)) im->sprite = black;
    setShown(leave, true);
    if (auto* im = imageOf(ribbon)) im->sprite = ribbonPath(object().tag(), 'd');
    if (auto* d = object().getComponent<RosterDrag>()) d->setEnabled(false);
    // The toy is no longer the player's to field: its card sorts with the toys not owned.
    setShown(countBox, false);
    setShown(enableLv, false);
    // The look above is set on every call, but the notice below goes out only on the first one
    // after expired was cleared.
    const bool first = !expired;
    expired = true;
    if (!first) return;
    auto& hooks = rosterHooks(world());
    // A hook replaces the built-in notice entirely, including the clearing of the deck slot, so it
    // has to see to both.
    if (hooks.rentalExpired) {
        hooks.rentalExpired(world(), toy, object().tag());
        return;
    }
    // The board appears only when clearRentedSlot() reports success.
    if (lobby_ && lobby_->clearRentedSlot(toy))
        if (ui::InfoOuter* w = ui::showWarning(world(), kTimesUpToyBoard, ui::kLobbyCanvas))
            if (eng::Object* board = w->warningBoard.get())
                if (eng::Object* t = board->findChild("Text"))
                    if (auto* text = t->getComponent<eng::Text>())
                        text->text = Vaultmere::formatCaptionFor(
                            world(), "roster.timesUpToy", {Vaultmere::captionFor(world(), "toy." + toy)});
}

// ---- SortScroll --------------------------------------------------------------------------------------

void SortScroll::remapRefs(const eng::CloneMap& m) {
    content = m.map(content);
    panelRoot = m.map(panelRoot);
    viewPort = m.map(viewPort);
    ToyScroll = m.map(ToyScroll);
}

void SortScroll::enabled() {
    // The enabling that finds the flag false only sets it, as the cards may have no figures yet;
    // later ones read the cards and sort them again.
    if (EnabledStart)
        CheckToy();
    else
        EnabledStart = true;
}

void SortScroll::lateUpdate() {
    eng::Object* c = content ? content.get() : &object();
    eng::Object* vp = viewPort ? viewPort.get() : c->parent();
    if (!vp) return;
    // Under an open toy popup the panel takes no tap and shows no words: the popup is read alone.
    const bool covered = toyPopupOpen(world());
    // Covers the panel outside the list; the cards are left to the loop below, which also tests
    // visibility. As this runs each frame, interactable set elsewhere on these controls does not
    // last.
    if (eng::Object* root = panelRoot.get()) {
        for (eng::Text* t : root->getComponentsInChildren<eng::Text>(true))
            if (!t->object().isChildOf(*c)) t->setEnabled(!covered);
        for (eng::Selectable* s : root->getComponentsInChildren<eng::Selectable>(true))
            if (!s->object().isChildOf(*c)) s->interactable = !covered;
    }
    const eng::Rect view = eng::screenRectOf(*vp);
    const eng::Rect screen = eng::screenRectOf(vp->root());
    // Allows half a unit for rounding: with an outer edge at 100, a left edge at 99.6 is inside
    // and one at 99.4 is not.
    auto inside = [](const eng::Rect& outer, const eng::Rect& r) {
        return r.x >= outer.x - 0.5f && r.y >= outer.y - 0.5f && r.x + r.w <= outer.x + outer.w + 0.5f &&
               r.y + r.h <= outer.y + outer.h + 0.5f;
    };
    for (int i = 0; i < c->childCount(); ++i) {
        eng::Object* card = c->child(i);
        const eng::Rect r = eng::screenRectOf(*card);
        // A card can be tapped when its centre is in the list's view and all of it is on screen.
        // Resting cards are skipped, or this would switch the button back on before its 0.2
        // seconds are over.
        if (auto* b = card->getComponent<eng::Button>())
            if (!resting(*card)) b->interactable = !covered && view.contains(r.center()) && inside(screen, r);
        // Each text must lie fully inside the view, so a card scrolled halfway out shows no
        // cut-off words.
        for (eng::Text* t : card->getComponentsInChildren<eng::Text>(true))
            t->setEnabled(!covered && inside(view, eng::screenRectOf(t->object())));
    }
}

void SortScroll::CheckToy() {
    toyCard.clear();
    eng::Object* c = content ? content.get() : &object();
    for (int i = 0; i < c->childCount(); ++i) {
        eng::Object* card = c->child(i);
        RosterCapture cap;
        cap.card = eng::ObjectRef(card);
        if (auto* cs = card->getComponent<CharacterStatus>()) {
            cap.row.level = cs->level;
            cap.row.count = figureOf(cs->count);
            cap.row.damage = figureOf(cs->damage);
            cap.row.live = figureOf(cs->live);
            cap.row.moveEnergy = figureOf(cs->moveEnergy);
        }
        cap.row.grade = gradeIndex(card->tag());
        eng::Object* size = card->findChild("countsize");
        // Ownership is read from the card's look and not from the record: the "countsize" child
        // has to be switched on.
        cap.row.owned = size && size->activeSelf();
        auto all = Vaultmere::toys();
        // The toy's place in the fixed table; a name that is not found gets the table's size and
        // so ranks after all known toys.
        cap.row.toyOrder = static_cast<int>(
            std::find_if(all.begin(), all.end(),
                         [&](const Vaultmere::ToyInfo& t) { return t.name == card->name(); }) -
            all.begin());
        toyCard.push_back(cap);
    }
    apply(RosterSort::Count);
}

void SortScroll::apply(RosterSort sort) {
    lastSort = sort;
    std::vector<RosterRow> rows;
    for (const RosterCapture& c : toyCard)
        rows.push_back(c.row);
    std::vector<RosterCapture> sorted;
    // rosterOrder() returns positions in rows, which run parallel to toyCard: an order of 2, 0, 1
    // puts the third captured card first.
    for (int i : rosterOrder(rows, sort))
        sorted.push_back(toyCard[i]);
    toyCard = sorted;
    int pos = 0;
    // A card destroyed since the capture is passed over without using up a position. The child
    // order has to be set before layout(), which places the cards by it.
    for (const RosterCapture& c : toyCard)
        if (c.card) c.card->setSiblingIndex(pos++);
    layout();
}

void SortScroll::layout() {
    eng::Object* c = content ? content.get() : &object();
    const int n = c->childCount();
    // Rounds up, so 10 cards in 4 columns take 3 rows; columns must not be 0.
    const int rows = (n + columns - 1) / columns;
    for (int i = 0; i < n; ++i) {
        auto* rt = c->child(i)->getComponent<eng::RectTransform>();
        if (!rt) continue;
        const int col = i % columns, row = i / columns;
        // Cards hang from the top centre of the content, so the rows go down with negative y. With
        // 4 columns the first stands 1.5 steps left of the centre and the last 1.5 steps right.
        rt->anchorMin = rt->anchorMax = {0.5f, 1};
        rt->sizeDelta = cardSize;
        rt->anchoredPosition = {(col - (columns - 1) / 2.f) * (cardSize.x + gap),
                                -(gap + cardSize.y / 2 + row * (cardSize.y + gap))};
    }
    // Leaves one gap above each row and one below the last; with no cards the height is a single
    // gap.
    if (auto* rt = c->getComponent<eng::RectTransform>()) rt->sizeDelta.y = gap + rows * (cardSize.y + gap);
}

} // namespace tt
