/*
 * Runs the chain of popups that starts from a roster card: detail, then level-up, then
 * celebration. Each popup is instantiated, has its fields copied in from the one before, and is
 * then activated and started, because the start methods draw from those fields. The detail and
 * level-up popups keep a reference to the card, and the level-up popup reads its price lists
 * through it. A successful backend write resets the card and passes a ToyUpRequest to a hook or
 * straight to showToyUp. The celebration overlay then runs on its own per-frame update until a
 * touch or a timeout ends it.
 */
#include "cards/toy_popups.h"

#include <cmath>
#include <cstdlib>

#include "cards/roster_card.h"
#include "cards/toy_level_up.h"
#include "lobby/lobby_sv.h"
#include "lobby/lobby_time.h"
#include "records/captions.h"
#include "records/sound.h"
#include "records/toys.h"
#include "services/backend/world_client.h"
#include "ui/kit.h"
#include "ui/op_name.h"
#include "ui/scenes.h"
#include "ui/warning.h"

namespace tt {

namespace {

eng::Text* textOf(const eng::ObjectRef& r) {
    return r ? r->getComponent<eng::Text>() : nullptr;
}
// An empty reference, or an object without a Text, is skipped silently, so a layout may leave out
// a slot and the fill code needs no checks.
void setText(const eng::ObjectRef& r, const std::string& s) {
    if (auto* t = textOf(r)) t->text = s;
}
eng::Image* imageOf(const eng::ObjectRef& r) {
    return r ? r->getComponent<eng::Image>() : nullptr;
}
std::string cap(eng::World& w, const char* key, std::initializer_list<std::string_view> values = {}) {
    return Vaultmere::formatCaptionFor(w, key, values);
}
std::string num(long long v) {
    return std::to_string(v);
}

// Popups open over the lobby canvas; without one (a test bench), over the canvas the card is on.
eng::Object* popupParent(eng::World& w, eng::Object* from) {
    // The lobby canvas wins even when the card sits on another one. The walk up the parents
    // includes the starting object itself, and null comes back when neither way finds a canvas, so
    // callers must cope with a null parent.
    if (eng::Object* c = w.find(ui::kLobbyCanvas)) return c;
    if (from)
        for (eng::Object* o = from; o; o = o->parent())
            if (o->getComponent<eng::Canvas>()) return o;
    return nullptr;
}

// Each listed reference is passed through the clone map and written back in place. A new ObjectRef
// field has to be added to its class's remapRefs list, or it will not be remapped when the popup
// is cloned.
void remapAll(const eng::CloneMap& m, std::initializer_list<eng::ObjectRef*> refs) {
    for (eng::ObjectRef* r : refs)
        *r = m.map(*r);
}

void warn(eng::World& w, const char* board) {
    ui::showWarning(w, board, w.find(ui::kLobbyCanvas) ? ui::kLobbyCanvas : "Canvas");
}

// The copies against the price, in red once they are short.
std::string copiesText(eng::World& w, int held, int need) {
    // Equal counts as enough: 10 held against 10 stays plain, while 9 against 10 puts the 10 in
    // red. The gauge colour and the level-up marks also use held >= needed, so the three agree.
    if (held < need) return cap(w, "roster.copies", {num(held), "<color=#FF7575>" + num(need) + "</color>"});
    return cap(w, "roster.copies", {num(held), num(need)});
}

} // namespace

// Builds the ability line from the card's figures as texts. Each toy named below has its own
// source and factor; for the rest the figure stays empty and the caption is formatted with an
// empty value.
std::string abilityCaption(eng::World& w, const std::string& toy, const std::string& live,
                           const std::string& damage) {
    const Vaultmere::ToyInfo* info = Vaultmere::findToy(toy);
    // The found record must carry exactly the name asked for; a lookup that lands on a differently
    // named record gives an empty caption.
    if (!info || info->name != toy) return {};
    // The product is cut towards zero, not rounded: a damage of 33 at 0.25 is 8.25 and shows 8.
    auto scaled = [](const std::string& text, float factor) {
        return num(static_cast<long long>(std::trunc(static_cast<float>(figureOf(text)) * factor)));
    };
    std::string figureText;
    if (toy == "Adam")
        figureText = scaled(live, 1.5f);
    else if (toy == "Esteban" || toy == "Hunter" || toy == "Rex")
        figureText = scaled(damage, 0.4f);
    else if (toy == "Vincent")
        figureText = scaled(damage, 0.5f);
    else if (toy == "Yaro")
        figureText = scaled(damage, 0.25f);
    else if (toy == "Tailor")
        figureText = damage; // the damage as shown
    return Vaultmere::formatCaptionFor(w, "ability." + toy, {figureText});
}

bool toyPopupOpen(eng::World& w) {
    return !w.findComponents<notiCharacter>().empty() || !w.findComponents<notiLvUpToy>().empty() ||
           !w.findComponents<ToyUp>().empty();
}

// ---- the detail popup ----------------------------------------------------------------------------

void openToyDetail(CharacterStatus& cs) {
    // Everything the popup shows is copied from the card before setActive and notiCharacterStart.
    // The start method reads these fields, including the text of count, so a new field must be set
    // above those two calls.
    eng::World& w = cs.world();
    eng::Object* parent = popupParent(w, &cs.object());
    eng::Object* p = w.instantiate(cs.notification.empty() ? kToyInfoTemplate : cs.notification, parent);
    if (!p) return;
    // The card keeps a reference to the popup it opened.
    cs.status = eng::ObjectRef(p);
    auto* n = p->getComponent<notiCharacter>();
    if (!n) return;
    const int live = figureOf(cs.live), damage = figureOf(cs.damage);
    // The card holds the next level's totals, while the popup wants the gain. With live at 100 and
    // Nlive at 120, nLive is 20.
    const int nLive = figureOf(cs.Nlive) - live, nDamage = figureOf(cs.Ndamage) - damage;
    setText(n->count, cs.count);
    n->liveText = cs.live;
    n->damageText = cs.damage;
    setText(n->live, cs.live);
    setText(n->damage, cs.damage);
    n->attackDistance = cs.attackDistance;
    n->moveDistance = cs.moveDistance;
    setText(n->moveEnergy, cap(w, "roster.moveEnergy", {cs.moveEnergy}));
    n->NliveText = cap(w, "roster.gainShort", {num(nLive)});
    n->NdamageText = cap(w, "roster.gainShort", {num(nDamage)});
    setText(n->Nlive, n->NliveText);
    setText(n->Ndamage, n->NdamageText);
    n->NneedTimeText = cs.NneedTime;
    setText(n->NneedTime, cs.NneedTime);
    n->liveNum = live;
    n->damageNum = damage;
    n->NliveNum = nLive;
    n->NdamageNum = nDamage;
    n->needTime = figureOf(cs.NneedTime);
    n->gotTime = cs.timechip;
    n->Gcount = cs.Gcount;
    n->needCard = cs.needCard;
    n->nextCard = cs.nextCard;
    // A card without a grade of its own falls back to its object's tag. The grade later picks the
    // ribbon and the tint, here and in the popups that follow.
    n->grade = cs.grade.empty() ? cs.object().tag() : cs.grade;
    // This link back to the card is handed on to the level-up popup, which needs the card's
    // CharacterStatus for its price lists and sends the card its messages.
    n->toyInfo = eng::ObjectRef(&cs.object());
    if (parent) p->setAsLastSibling();
    p->setName(cs.CharacterName);
    n->toy = cs.CharacterName;
    setText(n->CharacterName, Vaultmere::captionFor(w, "toy." + cs.CharacterName));
    n->levelNum = cs.level;
    p->setActive(true);
    n->notiCharacterStart();
}

void notiCharacter::remapRefs(const eng::CloneMap& m) {
    remapAll(m, {&CharacterName, &CharacterPhoto, &MainInfo,  &level,     &count,    &ncount,    &live,
                 &Nlive,         &NGlive,         &damage,    &Ndamage,   &NGdamage, &NneedTime, &NGlevel,
                 &moveEnergy,    &card,           &CardCount, &gradeBack, &toyBack,  &window,    &toyInfo});
}

void notiCharacter::notiCharacterStart() {
    eng::World& w = world();
    setText(MainInfo, abilityCaption(w, toy, liveText, damageText));
    showView(PreviewSlot::View::Skill);
    setText(level, cap(w, "roster.level", {num(levelNum)}));
    if (auto* t = textOf(count)) setText(ncount, t->text);
    if (auto* im = imageOf(CharacterPhoto)) im->sprite = "Common_Toy/SquarePic/" + toy;
    setText(CardCount, copiesText(w, Gcount, needCard));
    if (auto* im = imageOf(card)) im->setFill(gaugeFill(Gcount, needCard));
    if (auto* im = imageOf(gradeBack)) im->sprite = ribbonPath(grade, 'a');
    // A grade without a tint leaves the colour that the template gave the image.
    if (auto* im = imageOf(toyBack))
        if (auto tint = ui::gradeTint(grade)) im->color = *tint;
    // The next-level marks show only when the copies cover the price, the toy is below the top
    // level and it is not Zeki. Time chips play no part here; they are checked when the level-up
    // is confirmed.
    const bool next = Gcount >= needCard && levelNum <= kTopToyLevel - 1 && toy != "Zeki";
    for (eng::ObjectRef* g : {&NGlevel, &NGlive, &NGdamage})
        if (*g) (*g)->setActive(next);
    if (NGlevel)
        if (eng::Object* t = NGlevel->findChild("Level"))
            if (auto* tx = t->getComponent<eng::Text>())
                tx->text = cap(w, "roster.level", {num(levelNum + 1)});
}

void notiCharacter::showView(PreviewSlot::View v) {
    // The running preview is closed before the view changes, and OpenCam comes last because it
    // passes the new view to the hook.
    HideCam();
    view = v;
    // The order here must match the numeric values of PreviewSlot::View, since the index is
    // compared with the view to light one background and hide the other two.
    const char* backs[] = {"CamShowBack", "MoveShowBack", "AttackShowBack"};
    for (int i = 0; i < 3; ++i)
        if (eng::Object* b = object().findChild(backs[i])) b->setActive(static_cast<int>(v) == i);
    OpenCam();
}

void notiCharacter::OpenCam() {
    HideCam();
    auto& hooks = rosterHooks(world());
    if (!window || !hooks.openPreview) return; // an empty slot
    // The hook returns the function that closes this preview. It is kept in ToyCam, so a non-empty
    // ToyCam means a preview is open.
    ToyCam = hooks.openPreview(*window, PreviewSlot{toy, grade, attackDistance, moveDistance, view});
}

void notiCharacter::HideCam() {
    if (ToyCam) {
        // The closer is moved out and the field cleared before the call, so it runs once even if
        // closing leads back here. That also lets Closed and destroyed both call HideCam.
        auto close = std::move(ToyCam);
        ToyCam = nullptr;
        close();
    }
}

void notiCharacter::ShowSkill() {
    showView(PreviewSlot::View::Skill);
}
void notiCharacter::MoveShow() {
    showView(PreviewSlot::View::Moves);
}
void notiCharacter::AttackShow() {
    showView(PreviewSlot::View::Strikes);
}

// Opens the level-up popup with this popup's figures and then closes this one. If the template
// cannot be instantiated or lacks its component, the method returns early and the detail popup
// stays open.
void notiCharacter::goToUP() {
    eng::World& w = world();
    eng::Object* parent = popupParent(w, &object());
    eng::Object* p = w.instantiate(lvUpToy, parent);
    if (!p) return;
    auto* u = p->getComponent<notiLvUpToy>();
    if (!u) return;
    setText(u->live, liveText);
    setText(u->damage, damageText);
    u->liveNum = liveNum;
    u->damageNum = damageNum;
    u->NliveNum = NliveNum;
    u->NdamageNum = NdamageNum;
    u->needTime = needTime;
    u->gotTime = gotTime;
    u->Gcount = Gcount;
    u->needCard = needCard;
    u->nextCard = nextCard;
    u->grade = grade;
    u->toyInfo = toyInfo;
    if (parent) p->setAsLastSibling();
    p->setName(object().name());
    u->toy = toy;
    setText(u->CharacterName, Vaultmere::captionFor(w, "toy." + toy));
    u->levelNum = levelNum;
    p->setActive(true);
    u->notiCharacterStart();
    // Must stay last: the lines above still read this popup's own fields.
    Out();
}

void notiCharacter::Out() {
    Closed();
}

void notiCharacter::Closed() {
    HideCam();
    world().destroy(object());
}

void notiCharacter::destroyed() {
    HideCam();
}

// ---- the level-up popup --------------------------------------------------------------------------

void notiLvUpToy::remapRefs(const eng::CloneMap& m) {
    remapAll(m,
             {&CharacterName, &CharacterPhoto, &level, &live, &damage, &Nlive, &Ndamage, &NneedTime, &NGlevel,
              &card, &CardCount, &gradeBack, &toyBack, &Raise, &Lower, &LevelUp, &toyInfo, &warning});
}

void notiLvUpToy::notiCharacterStart() {
    eng::World& w = world();
    // The card is asked to transfer its info before showPrice reads the lists from its
    // CharacterStatus.
    if (toyInfo) toyInfo->send(ui::opName<&RosterCard::transferInfo>());
    // The balances as the lobby holds them now (the card's may be a fill old).
    if (LobbySv* l = findLobbySv(w)) {
        // If the lobby has no counter for this toy, the count handed over by the detail popup is
        // kept.
        Gcount = l->toyCounter(toy, &Vaultmere::ToyFields::co).value_or(Gcount);
        gotTime = l->record().userT;
    }
    setText(level, cap(w, "roster.level", {num(levelNum)}));
    // The first offer is one level up: a toy at level 4 opens with level 5 as its target. The
    // arrows then move NlevelNum while levelNum stays put.
    minimumLevel = NlevelNum = levelNum + 1;
    if (auto* im = imageOf(CharacterPhoto)) im->sprite = "Common_Toy/SquarePic/" + toy;
    if (auto* im = imageOf(gradeBack)) im->sprite = ribbonPath(grade, 'a');
    if (auto* im = imageOf(toyBack))
        if (auto tint = ui::gradeTint(grade)) im->color = *tint;
    showPrice();
}

// Redraws everything that depends on the target level, so it has to run after each change of
// NlevelNum. The fields it sets are also the gains that goToUP later puts in the celebration
// request.
void notiLvUpToy::showPrice() {
    eng::World& w = world();
    setText(NGlevel, cap(w, "roster.level", {num(NlevelNum)}));
    auto* cs = toyInfo ? toyInfo->getComponent<CharacterStatus>() : nullptr;
    LevelLists lists;
    if (cs) lists = {cs->liveList, cs->damageList, cs->countList, cs->needTimeList};
    // Without a quote, the price and gains from before stay in place; on the first showing these
    // are the ones the detail popup handed over.
    if (auto q = quoteLevelUp(lists, levelNum, NlevelNum)) {
        needCard = q->needCard;
        needTime = q->needTime;
        NliveNum = q->gainLive;
        NdamageNum = q->gainDamage;
    }
    setText(Nlive, cap(w, "roster.gain", {num(NliveNum)}));
    setText(Ndamage, cap(w, "roster.gain", {num(NdamageNum)}));
    setText(NneedTime, gotTime < needTime ? "<color=#FF0000>" + num(needTime) + "</color>" : num(needTime));
    setText(CardCount, copiesText(w, Gcount, needCard));
    if (auto* im = imageOf(card)) {
        im->color =
            Gcount >= needCard ? eng::Color::rgb8(255, 255, 255, 255) : eng::Color::rgb8(255, 0, 0, 255);
        im->setFill(gaugeFill(Gcount, needCard));
    }
}

void notiLvUpToy::RightClick() {
    // Any step ends the shortage pulse, since the warning belonged to the price of the earlier
    // target.
    cardsShort = false;
    if (auto t = stepTarget(levelNum, NlevelNum, +1)) {
        NlevelNum = *t;
        showPrice();
    } else if (auto* src = object().getComponent<eng::AudioSource>()) {
        src->play(); // the refusal click
    }
}

void notiLvUpToy::LeftClick() {
    cardsShort = false;
    // At the lower limit nothing happens; unlike RightClick, this side makes no refusal sound.
    if (auto t = stepTarget(levelNum, NlevelNum, -1)) {
        NlevelNum = *t;
        showPrice();
    }
}

void notiLvUpToy::goToUP() {
    eng::World& w = world();
    auto* cs = toyInfo ? toyInfo->getComponent<CharacterStatus>() : nullptr;
    if (!cs) return;
    // The price is quoted afresh from the card's lists for the chosen target, and the same quote
    // is used for the check and for the write. No quote means no write.
    auto q =
        quoteLevelUp({cs->liveList, cs->damageList, cs->countList, cs->needTimeList}, levelNum, NlevelNum);
    if (!q) return;
    switch (checkLevelUp(Gcount, gotTime, *q)) {
    case LevelUpRefusal::LackOfTimeChip:
        warn(w, kLackOfTimeChipBoard);
        return;
    case LevelUpRefusal::LackOfToy:
        // Starts the gauge pulse in update; it lasts until an arrow is pressed.
        cardsShort = true;
        warn(w, kLackOfToyBoard);
        return;
    case LevelUpRefusal::None:
        break;
    }
    LobbySv* lobby = findLobbySv(w);
    if (!lobby || !backend::hasClient(w)) return;
    // Counts attempts, not successes: it goes up before the outcome is known.
    ++writes;
    LevelUpOutcome o = writeLevelUp(backend::client(w), *lobby, toy, *q);
    if (o.kind != LevelUpOutcome::Kind::Done) {
        // Nothing changed on the phone: the popup stays, and the player may try again.
        warn(w, o.kind == LevelUpOutcome::Kind::Refused ? kLevelUpRefusedBoard : kLevelUpFailedBoard);
        return;
    }
    // From here on the write is done. The card is reset and toyChanged is called before the
    // celebration is requested.
    if (eng::Object* arrow = toyInfo->findChild("arrowUp")) arrow->setActive(false);
    toyInfo->send(ui::opName<&RosterCard::reset>());
    auto& hooks = rosterHooks(w);
    if (hooks.toyChanged) hooks.toyChanged(w, toy);
    // The request carries the level below the new one, because ToyUp::enabled shows levelNum + 1.
    // Going from level 4 to 7 sends 6 and the overlay shows 7. The live and damage figures are the
    // old values with the whole gain beside them.
    ToyUpRequest req{toy, NlevelNum - 1, liveNum, NliveNum, damageNum, NdamageNum, grade};
    if (hooks.requestToyUp)
        hooks.requestToyUp(w, req);
    else
        showToyUp(w, req);
    Out();
}

void notiLvUpToy::update() {
    // The copies gauge pulses while the copies are short.
    if (!card) return;
    auto* rt = card->getComponent<eng::RectTransform>();
    if (!rt) return;
    // The phase returns to 0 when the copies are not short, which gives a scale of exactly 1.
    // While short, the scale swings between 0.96 and 1.04, about 1.6 times a second.
    pulse_ = cardsShort ? pulse_ + world().deltaTime() : 0;
    const float k = 1 + 0.04f * std::sin(pulse_ * 10);
    card->transform().localScale = {k, k, 1};
}

void notiLvUpToy::Out() {
    Closed();
}

void notiLvUpToy::Closed() {
    world().destroy(object());
}

// ---- the celebration -----------------------------------------------------------------------------

void ToyUp::remapRefs(const eng::CloneMap& m) {
    remapAll(m, {&nameT, &level, &levelString, &live, &Nlive, &damage, &Ndamage, &Toy, &heart, &soward});
}

// Fields are written before the overlay is shown because enabled() draws from them and works out
// the final totals.
void fillToyUp(eng::Object& overlay, const ToyUpRequest& r) {
    auto* t = overlay.getComponent<ToyUp>();
    if (!t) return;
    t->name = r.name;
    t->levelNum = r.levelNum;
    t->liveNum = static_cast<float>(r.liveNum);
    t->NliveNum = static_cast<float>(r.NliveNum);
    t->damageNum = static_cast<float>(r.damageNum);
    t->NdamageNum = static_cast<float>(r.NdamageNum);
    t->grade = r.grade;
    if (overlay.activeSelf()) overlay.setActive(false); // shown again: its start runs anew
    overlay.setActive(true);
}

// The request as seven texts. Their order is a contract with takeRequest, which reads them by
// index, so both must change together.
std::vector<std::string> toyUpTexts(const ToyUpRequest& r) {
    return {r.name,
            std::to_string(r.levelNum),
            std::to_string(r.liveNum),
            std::to_string(r.NliveNum),
            std::to_string(r.damageNum),
            std::to_string(r.NdamageNum),
            r.grade};
}

void ToyUp::takeRequest(EventController& switcher, const std::vector<std::string>& d) {
    // A list that is too short is logged and dropped with the fields untouched. Texts beyond the
    // seventh are ignored.
    if (d.size() < 7) {
        world().log().error("ToyUp: a request with " + std::to_string(d.size()) + " texts, seven wanted");
        return;
    }
    // A text that is not a number becomes 0 rather than an error.
    auto number = [](const std::string& t) { return static_cast<float>(std::atof(t.c_str())); };
    name = d[0];
    levelNum = std::atoi(d[1].c_str());
    liveNum = number(d[2]);
    NliveNum = number(d[3]);
    damageNum = number(d[4]);
    NdamageNum = number(d[5]);
    grade = d[6];
    // The switcher is held by a reference that is tested at the end, so one that has gone by then
    // is simply not called.
    onFinished = [sw = eng::Ref<EventController>(&switcher)] {
        if (EventController* c = sw.get()) c->cLevelUpFinish();
    };
    // Made and shown by the switcher before this request: shown again, so the showing starts anew.
    if (object().activeSelf()) object().setActive(false);
}

// Keeps one overlay per parent, found by its name "ToyUpBg", and reuses it for later level-ups.
// When no lobby canvas exists, the first canvas found serves as the parent.
eng::Object* showToyUp(eng::World& w, const ToyUpRequest& r) {
    eng::Object* parent = popupParent(w, nullptr);
    if (!parent)
        for (eng::Canvas* c : w.findComponents<eng::Canvas>(true)) {
            parent = &c->object();
            break;
        }
    eng::Object* o = parent ? parent->findChild("ToyUpBg") : nullptr;
    if (!o) {
        o = w.instantiate(kToyUpTemplate, parent);
        if (!o) return nullptr;
        o->setName("ToyUpBg");
        o->getComponent<ToyUp>()->onFinished = [ref = eng::ObjectRef(o)] {
            // The overlay is hidden, not destroyed, so that the next call finds it again.
            if (eng::Object* x = ref.get()) x->setActive(false);
        };
    }
    o->setAsLastSibling();
    fillToyUp(*o, r);
    return o;
}

void ToyUp::enabled() {
    eng::World& w = world();
    outTime = 30;
    counting_ = true;
    setText(nameT, Vaultmere::captionFor(w, "toy." + name));
    setText(level, num(levelNum + 1));
    setText(live, num(static_cast<long long>(liveNum)));
    setText(Nlive, cap(w, "roster.gain", {num(static_cast<long long>(NliveNum))}));
    setText(damage, num(static_cast<long long>(damageNum)));
    setText(Ndamage, cap(w, "roster.gain", {num(static_cast<long long>(NdamageNum))}));
    if (auto* im = imageOf(Toy)) im->sprite = "Common_Toy/SquarePic/" + name;
    // The totals are fixed before counting starts, since update changes both the value and the
    // gain. With 100 and a gain of 20, the counter ends on 120.
    lastLive = static_cast<int>(liveNum) + static_cast<int>(NliveNum);
    lastDamage = static_cast<int>(damageNum) + static_cast<int>(NdamageNum);
    if (auto tint = ui::gradeTint(grade))
        for (eng::ObjectRef* r : {&nameT, &levelString, &level})
            if (auto* t = textOf(*r)) t->color = *tint;
    random = w.random().range(0, kToyUpDances);
    bob_ = 0;
    // The jingle first; the dance tune follows it. With the effects off neither plays, and the lobby's
    // music goes on.
    bgmIn_ = Vaultmere::playEffect(object(), kToyUpJingle) ? kToyUpBgmDelay : -1;
}

namespace {
eng::AudioSource* sourceOf(eng::Object& root, const char* child) {
    eng::Object* o = root.findChild(child);
    return o ? o->getComponent<eng::AudioSource>() : nullptr;
}
eng::AudioSource* lobbyMusic(eng::World& w) {
    Vaultmere::Sound* s = Vaultmere::findSound(w);
    return s ? s->object().getComponent<eng::AudioSource>() : nullptr;
}
} // namespace

// Music and effects follow their own settings. The lobby's music is stopped only once the overlay
// is known to have a "Music" source, so a layout without one leaves the lobby's tune playing.
void ToyUp::BgmStart() {
    eng::World& w = world();
    const Vaultmere::Sound* s = Vaultmere::findSound(w);
    if (s && s->bgm != 0)
        if (eng::AudioSource* music = sourceOf(object(), "Music")) {
            if (eng::AudioSource* lobby = lobbyMusic(w)) lobby->stop();
            music->clip = kToyUpDanceMusic + std::to_string(random);
            music->play();
        }
    if (s && s->sfx != 0)
        for (const char* c : {"LiveSound", "AttakSound"})
            if (eng::AudioSource* a = sourceOf(object(), c)) a->play();
}

// The counterpart of BgmStart: with music off it touches nothing, otherwise it stops the dance
// tune and plays the lobby's music again.
void ToyUp::BgmEnd() {
    const Vaultmere::Sound* s = Vaultmere::findSound(world());
    if (!s || s->bgm == 0) return;
    if (eng::AudioSource* music = sourceOf(object(), "Music")) music->stop();
    if (eng::AudioSource* lobby = lobbyMusic(world())) lobby->play();
}

void ToyUp::update() {
    eng::World& w = world();
    const float dt = w.deltaTime();
    outTime -= dt;
    bob_ += dt;
    // Fires once: with 0.01 left and a frame of 0.02 the countdown drops to -0.01, and the first
    // test blocks it from then on.
    if (bgmIn_ >= 0 && (bgmIn_ -= dt) < 0) BgmStart();
    if (Toy) {
        // The dance: a hop and a sway, each dance its own mix of tempo and reach.
        const float tempo = 3 + static_cast<float>(random % 6),
                    reach = 20 + 8 * static_cast<float>(random / 6);
        if (auto* rt = Toy->getComponent<eng::RectTransform>()) {
            rt->anchoredPosition.y = 260 + 24 * std::abs(std::sin(bob_ * tempo));
            rt->anchoredPosition.x = reach * std::sin(bob_ * tempo / 2);
        }
    }
    // Each counter climbs at countSpeed units a second until its gain is used up.
    auto count = [&](float& value, float& gain, int last, eng::ObjectRef& shown, eng::ObjectRef& shownGain,
                     eng::ObjectRef& icon) {
        // The last step may overshoot: 100 with a gain of 2 and steps of 1.5 goes to 101.5 and
        // then 103. The next frame finds the gain below zero and shows the stored total, 102. A
        // gain of 0 still counts for one frame.
        if (gain >= 0) {
            value += dt * countSpeed;
            gain -= dt * countSpeed;
            setText(shown, num(static_cast<long long>(value)));
            setText(shownGain, gain >= 0 ? cap(w, "roster.gain", {num(static_cast<long long>(gain))}) : "");
            if (icon) icon->transform().localScale = {1.15f, 1.15f, 1};
            return true;
        }
        setText(shown, num(last));
        setText(shownGain, "");
        if (icon) icon->transform().localScale = {1, 1, 1};
        return false;
    };
    // Both counters are run before their results are joined; calling them inside the || would hold
    // the second one back until the first had finished.
    const bool lives = count(liveNum, NliveNum, lastLive, live, Nlive, heart);
    const bool hits = count(damageNum, NdamageNum, lastDamage, damage, Ndamage, soward);
    counting_ = lives || hits;
    // Each counting sound stops as soon as its own counter is done, even while the other still
    // climbs.
    for (auto [runs, child] : {std::pair{lives, "LiveSound"}, std::pair{hits, "AttakSound"}})
        if (eng::AudioSource* a = sourceOf(object(), child); a && !runs && a->isPlaying()) a->stop();
    // A touch or the end of the 30 seconds first speeds up the counting, by 2 units a second on
    // each frame, and closes the overlay only once both counters are done. Without a touch, the
    // overlay stays up until the time runs out.
    if (w.input().pointerHeld() || outTime < 0) {
        if (counting_)
            countSpeed += 2; // a held finger speeds the counting up
        else
            finish();
    }
}

void ToyUp::finish() {
    // The music is put back before the callback, which may hide the overlay or hand control to the
    // switcher.
    BgmEnd();
    if (onFinished)
        onFinished();
    else
        object().setActive(false);
}

} // namespace tt
