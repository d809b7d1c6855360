/*
 * Plays a credit as icons that burst out, fly into a header counter and make its figure climb. A
 * Collect call on the controller splits upperNum into shares, tells the counter's displayer how
 * much is on its way and sends the first icon; update() then sends the rest on a timer and ends
 * with the alert. Each icon runs through its phases in fixedStep() and hands its share to the
 * displayer as it lands, which frees the icon for reuse. The amount has to be set before the
 * Collect call, and the displayer has to hear of it before an icon lands.
 */
#include "economy/fly_in.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <tuple>

#include "engine/audio.h"
#include "lobby/user_bar.h"
#include "records/captions.h"
#include "records/sound.h"
#include "ui/kit.h"

namespace tt {

namespace {

eng::Vec2 centre(const eng::Rect& r) {
    return {r.x + r.w / 2, r.y + r.h / 2};
}

// A point on screen in the frame of `parent`'s children (anchored at its centre).
eng::Vec2 localPoint(const eng::Object& parent, eng::Vec2 screen) {
    return screen - centre(eng::screenRectOf(parent));
}

eng::RectTransform* rectOf(eng::Object& o) {
    return o.getComponent<eng::RectTransform>();
}

} // namespace

// Ones ignores `icons` and gives an empty list for zero or a negative amount. Otherwise 137 in
// tenths over 11 icons gives ten shares of 13 and one of 7, and 137 split evenly over 20 gives
// nineteen of 6 and a last one of 23. Integer division drops the remainder, so it has to go back
// on one icon or the counter would stop short.
std::vector<int> flyInShares(FlyInSplit split, int amount, int icons) {
    if (split == FlyInSplit::Ones) return std::vector<int>(static_cast<std::size_t>(std::max(amount, 0)), 1);
    // Past this check the divisor is positive and the list has a last element to take the
    // remainder.
    if (icons <= 0) return {};
    const auto n = static_cast<std::size_t>(icons);
    if (split == FlyInSplit::Tenths && icons == 11) {
        std::vector<int> s(n, amount / 10);
        s[10] = amount % 10;
        return s;
    }
    std::vector<int> s(n, amount / icons);
    s.back() += amount % icons;
    return s;
}

// ---- the counter ---------------------------------------------------------------------------------------

bool ItemDisplayer::adoptBalance() {
    eng::Text* shown = _itemDisplay.get();
    if (!shown) return false;
    // Comparing with the last text written here tells the displayer's own stepped-back figure from
    // a balance set by someone else. Reading its own figure as a balance would subtract the
    // waiting amount twice.
    if (shown->text == written_) return true;
    long long v = 0;
    const std::string& t = shown->text;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // A text that holds no whole number is left as it is; the shares then change nothing.
    if (t.empty() || ec != std::errc{} || end != t.data() + t.size()) return false;
    balance_ = v;
    return true;
}

// Shows the balance less what is still in the air. Keeping the text in written_ is what lets
// adoptBalance() recognise it later.
void ItemDisplayer::show() {
    if (eng::Text* shown = _itemDisplay.get()) {
        shown->text = std::to_string(balance_ - unlanded_);
        written_ = shown->text;
    }
}

// Experience counting starts from the whole part of the user's experience; a frozen counter keeps
// the number it was given.
void ItemDisplayer::started() {
    if (exp && !stopExp)
        if (const ::tt::user* u = user.get()) countExp = static_cast<int>(std::floor(u->userExp));
}

// With 500 held and 100 in the air the text reads 400. If the bar then writes 520, this takes 520
// as the balance and shows 420 in the same call.
void ItemDisplayer::update() {
    // The bar may write the balance again while icons are on their way: the figure keeps waiting for
    // them.
    if (unlanded_ > 0 && _itemDisplay.get() && _itemDisplay.get()->text != written_ && adoptBalance()) show();
}

void ItemDisplayer::expect(int amount) {
    // The balance has to be read before the amount is added, because the step back is taken from
    // it. When the text is no whole number, nothing is recorded as waiting.
    if (exp || amount <= 0 || !adoptBalance()) return;
    unlanded_ += amount;
    show();
}

void ItemDisplayer::AddItem(int quantity) {
    Vaultmere::playEffect(object(), kFlyInClip);
    if (exp) {
        if (stopExp) return;
        countExp += quantity;
        const ::tt::user* u = user.get();
        if (eng::Text* t = _itemDisplay.get())
            t->text = std::to_string(static_cast<long long>(std::floor(u ? u->LevelExp : 0.f))) + "/" +
                      std::to_string(countExp);
        return;
    }
    // With a balance of 500 and 100 waiting the text is 400; a share of 10 leaves 90 waiting and
    // the text reads 410. The balance itself stays put, since it already includes the credit. The
    // floor of 0 keeps a share larger than the rest from pushing the figure past the balance.
    const bool waited = unlanded_ > 0;
    if (!adoptBalance()) return;
    if (waited && unlanded_ > 0)
        unlanded_ = std::max<long long>(0, unlanded_ - quantity);
    else
        balance_ += quantity; // a share nobody announced: the figure grows by it
    show();
}

// ---- one icon --------------------------------------------------------------------------------------------

void CollectingAnimation::Initialize(int sumNum, eng::Object& destination, eng::Object& parent,
                                     eng::Vec2 localPosition, eng::Vec3 localScale, EXPANSION_MODE mode) {
    _itemDisplayerTransform = destination.ref();
    // A pooled icon comes back from its last flight shrunk and at the counter, so position and
    // scale are set anew. The parent goes first because the position is given in the parent's
    // frame.
    object().setParent(&parent);
    if (eng::RectTransform* rt = rectOf(object())) rt->anchoredPosition = localPosition;
    object().transform().localScale = localScale;
    _expansionMode = mode;
    SumNum = sumNum;
}

void CollectingAnimation::StartAnimation() {
    // Marks the icon as taken: emit() will not pick it again until land() clears the flag.
    _animationRunning = true;
    auto* picture = object().getComponent<eng::Image>();
    if (money && !moneySprite.empty() && picture)
        picture->sprite = moneySprite[static_cast<std::size_t>(
            world().random().index(static_cast<int>(std::min<std::size_t>(moneySprite.size(), 4))))];
    if (picture) picture->setEnabled(true);
    object().setActive(true);
    eng::Random& r = world().random();
    // The draw is centred on 0, so with the default factor of 3 a value of 0.9 drifts 1.2 units
    // per tick one way and 0.1 as far the other way. UPWARD has a fixed rise and needs one draw;
    // EXPLOSION takes a second for the vertical.
    const float r1 = r.value();
    const float x = (r1 - 0.5f) * _moveHorizontalFactor;
    const float y =
        _expansionMode == EXPANSION_MODE::UPWARD ? _moveUpFactor : (r.value() - 0.5f) * _moveUpFactor;
    direction_ = {x, y};
    t_ = 0;
    speed_ = 1;
    phase_ = Phase::Expanding;
    if (eng::Object* count = object().findChild("count")) {
        if (auto* t = count->getComponent<eng::Text>()) t->text = std::to_string(SumNum);
        count->setActive(true);
    }
}

void CollectingAnimation::fixedStep() {
    if (phase_ == Phase::Idle) return;
    eng::RectTransform* rt = rectOf(object());
    if (!rt) return;
    // t_ runs in scaled time: at the default speed of 2 and duration of 1, the burst and the
    // flight take about half a second each.
    const float step = world().deltaTime() * _animationSpeed;
    if (phase_ == Phase::Expanding) {
        // A burst that slows down: a fixed step per tick, shrinking as e^(-4t).
        t_ += step;
        // In UPWARD mode the rise slows down while the sideways drift keeps its full step. These
        // moves are per tick and not multiplied by `step`, so the tick length affects how far the
        // burst reaches.
        const bool upward = _expansionMode == EXPANSION_MODE::UPWARD;
        rt->anchoredPosition = rt->anchoredPosition + eng::Vec2{upward ? direction_.x : direction_.x * speed_,
                                                                direction_.y * speed_};
        speed_ = std::exp(-4.f * t_ / _expansionDuration);
        if (t_ < _expansionDuration) return;
        // The end of the burst becomes the start of the flight. The flight interpolates from these
        // stored values and not from the moving ones, so it ends exactly on the target, at half
        // size with the default factor of 2.
        t_ = 0;
        from_ = rt->anchoredPosition;
        fromScale_ = object().transform().localScale;
        toScale_ = fromScale_ * (1.f / _scaleDiminutionFactor);
        phase_ = Phase::Collecting;
        return;
    }
    t_ += step;
    const float k = std::min(t_, 1.f);
    // The target is worked out again on each tick, so the icon follows a counter that moves. If
    // the counter or the parent is gone, `to` stays at the start point and the icon shrinks in
    // place before it lands.
    eng::Vec2 to = from_;
    if (eng::Object* dest = _itemDisplayerTransform.get())
        if (eng::Object* parent = object().parent())
            to = localPoint(*parent, centre(eng::screenRectOf(*dest)));
    rt->anchoredPosition = from_ + (to - from_) * k;
    object().transform().localScale = fromScale_ + (toScale_ - fromScale_) * k;
    if (t_ >= 1.f) land();
}

void CollectingAnimation::land() {
    phase_ = Phase::Idle;
    if (eng::Object* dest = _itemDisplayerTransform.get())
        if (auto* d = dest->getComponent<ItemDisplayer>()) d->AddItem(SumNum);
    _animationRunning = false;
    if (eng::Object* count = object().findChild("count")) count->setActive(false);
    object().setActive(false);
}

// ---- the controller --------------------------------------------------------------------------------------

int CollectingEffectController::flying() const {
    int n = 0;
    for (const eng::ObjectRef& r : _itemList)
        if (const eng::Object* o = r.get())
            if (const auto* a = o->getComponent<CollectingAnimation>(); a && a->_animationRunning) ++n;
    return n;
}

void CollectingEffectController::CollectItem(int quantity) {
    const int amount = upperNum;
    start(flyInShares(FlyInSplit::Tenths, amount, quantity), amount, alertKey);
}

void CollectingEffectController::CollectItemExp(int quantity) {
    const int amount = upperNum;
    // An amount of 7 flies as seven icons of 1, whatever `quantity` says. Zero and -5 fall in this
    // range too; they give no shares, so the alert comes at once.
    const bool ones = amount >= -9 && amount <= 9;
    start(flyInShares(ones ? FlyInSplit::Ones : FlyInSplit::Tenths, amount, quantity), amount, alertKey);
}

void CollectingEffectController::CollectTime(int quantity) {
    const int amount = upperNum;
    start(flyInShares(FlyInSplit::Even, amount, quantity), amount, "reward.alert.time");
}

void CollectingEffectController::CollectMoney(int quantity) {
    const int amount = upperNum;
    start(flyInShares(FlyInSplit::Even, amount, quantity), amount, "reward.alert.money");
}

void CollectingEffectController::CollectItemAtPosition(int quantity, eng::Vec2 at) {
    // The screen point is converted to the frame of the pop position's parent. Nothing moves the
    // pop position back afterwards, so later effects of this counter start there too.
    if (eng::Object* pop = _popPosition.get())
        if (eng::RectTransform* rt = rectOf(*pop))
            if (eng::Object* parent = pop->parent()) rt->anchoredPosition = localPoint(*parent, at);
    CollectItem(quantity);
}

void CollectingEffectController::start(std::vector<int> shares, int amount, std::string key) {
    // The sum of the shares is announced rather than `amount`: without icons nothing will land,
    // and a figure stepped back by the amount would not climb again.
    long long carried = 0;
    for (int s : shares)
        carried += s;
    if (eng::Object* d = _itemDisplayer.get())
        if (auto* shown = d->getComponent<ItemDisplayer>()) shown->expect(static_cast<int>(carried));
    Effect e{std::move(shares), 0, 0, amount, std::move(key)};
    // The first icon leaves during the call; without icons the alert shows at once.
    if (e.shares.empty()) {
        alert(e);
        return;
    }
    // With a gap of 0.2 s, 20 icons leave between 0 and 3.8 s and the alert follows at about 4 s.
    emit(0, e.shares[0]);
    e.next = 1;
    e.wait = _emissionRate;
    effects_.push_back(std::move(e));
}

void CollectingEffectController::emit(std::size_t i, int share) {
    eng::Object* pop = _popPosition.get();
    eng::Object* dest = _itemDisplayer.get();
    if (!pop || !dest) return;
    // The pooled icon at this index when it has landed, else a new one for the pool.
    CollectingAnimation* flier = nullptr;
    if (i < _itemList.size())
        if (eng::Object* o = _itemList[i].get())
            if (auto* a = o->getComponent<CollectingAnimation>(); a && !a->_animationRunning) flier = a;
    // Also reached when an earlier effect still has its icon of this index in flight. The new icon
    // goes to the end of the pool, not to index i.
    if (!flier) {
        eng::Object& o = ui::panel(*pop, "icon", {56, 56}, {0, 0}, tint, icon);
        o.getComponent<eng::Image>()->raycastTarget = false;
        flier = &o.addComponent<CollectingAnimation>();
        if (coins) {
            flier->money = true;
            flier->moneySprite.assign(std::begin(kCoinPictures), std::end(kCoinPictures));
        }
        _itemList.push_back(o.ref());
    }
    sumNum = share;
    Vaultmere::playEffect(object(), kFlyOutClip);
    flier->Initialize(sumNum, *dest, *pop, {0, 0}, {1, 1, 1}, _expansionMode);
    flier->StartAnimation();
}

void CollectingEffectController::alert(const Effect& e) {
    if (alerting) return;
    eng::Object* a = alertCount.get();
    if (!a) return;
    if (eng::Object* t = a->findChild("Text"))
        if (auto* text = t->getComponent<eng::Text>())
            text->text = Vaultmere::formatCaptionFor(world(), e.alertKey, {std::to_string(e.amount)});
    a->setActive(true);
    a->setAsLastSibling();
    alertEnds_.push_back(kAlertSeconds);
}

void CollectingEffectController::endalert() {
    if (eng::Object* a = alertCount.get()) a->setActive(false);
}

void CollectingEffectController::update() {
    const float dt = world().deltaTime();
    // Alerts are counted down before the effects run, so an alert raised further down in this call
    // starts with its full time.
    for (auto it = alertEnds_.begin(); it != alertEnds_.end();) {
        *it -= dt;
        if (*it > 0) {
            ++it;
            continue;
        }
        it = alertEnds_.erase(it);
        endalert();
    }
    for (auto it = effects_.begin(); it != effects_.end();) {
        it->wait -= dt;
        if (it->wait > 0) {
            ++it;
            continue;
        }
        if (it->next < it->shares.size()) {
            emit(it->next, it->shares[it->next]);
            ++it->next;
            // Adding the gap keeps the overshoot: a wait of -0.05 becomes 0.15 and not 0.2, so the
            // rhythm holds over uneven frames. An effect sends at most one icon per frame.
            it->wait += _emissionRate;
            ++it;
            continue;
        }
        // The wait after the last icon is over.
        alert(*it);
        it = effects_.erase(it);
    }
}

// ---- the lobby's counters
// ----------------------------------------------------------------------------------

void buildFlyIns(eng::Object& canvas, const eng::Color (&ticketTint)[3]) {
    struct Counter {
        const char *name, *figurePath, *icon;
        eng::Color tint;
        const char* alertKey;
        bool coins;
    };
    const Counter counters[] = {{"time", "Scaler/HeaderMain/TimeChip/Value", "Currency/TimeChip", ui::kPaper,
                                 "reward.alert.time", false},
                                {"money", "Scaler/HeaderMain/moneyBar/Value", "Currency/Gold", ui::kPaper,
                                 "reward.alert.money", true},
                                {"goldTicket", "Scaler/HeaderMain/GoldTickets/Value", "Currency/TicketPlain",
                                 ticketTint[0], "reward.alert.ticket", false},
                                {"silverTicket", "Scaler/HeaderMain/SilverTickets/Value",
                                 "Currency/TicketPlain", ticketTint[1], "reward.alert.ticket", false},
                                {"bronzeTicket", "Scaler/HeaderMain/BronzeTickets/Value",
                                 "Currency/TicketPlain", ticketTint[2], "reward.alert.ticket", false}};
    eng::Object* main = canvas.findChild("Scaler/Main");
    for (const auto& [name, figurePath, art, tint, alertKey, coins] : counters) {
        eng::Object* at = canvas.findChild(name);
        eng::Object* f = canvas.findChild(figurePath);
        // A canvas that lacks the anchor or the figure goes without this fly-in; the other
        // counters are still built.
        if (!at || !f) continue;
        auto& fx = at->addComponent<CollectingEffectController>();
        fx.icon = art;
        fx.tint = tint;
        fx.alertKey = alertKey;
        fx.coins = coins;
        at->addComponent<eng::AudioSource>(kFlyOutClip, false);
        // The counter's figure takes the shares as they land.
        auto& shown = f->addComponent<ItemDisplayer>();
        shown._itemDisplay = eng::Ref<eng::Text>(f->getComponent<eng::Text>());
        if (!f->getComponent<eng::AudioSource>()) f->addComponent<eng::AudioSource>(kFlyInClip, false);
        fx._itemDisplayer = f->ref();
        // Icons burst out of the middle of the lobby's main area.
        const eng::Vec2 from = main ? localPoint(*at, centre(eng::screenRectOf(*main))) : eng::Vec2{0, -820};
        fx._popPosition = ui::place(*at, "PopPosition", {10, 10}, from).ref();
        // Just under the header, clear of its counters.
        eng::Object& alert = ui::panel(*at, "alertCount", {300, 70}, {0, -215}, ui::kShort, "UI/panel");
        alert.getComponent<eng::Image>()->raycastTarget = false;
        ui::figure(alert, "Text", {290, 60}, {0, 0}, 34, ui::kGold);
        alert.setActive(false);
        fx.alertCount = alert.ref();
    }
}

} // namespace tt
