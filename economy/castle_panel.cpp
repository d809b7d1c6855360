/*
 * Lets the player browse the races' castles, unlock them and raise their levels. ChangeCastle
 * shows one race at a time (CheckNum) and opens an info popup or an unlock question on the canvas;
 * either one hides the panel while open and shows it again on closing, which runs enabled() and so
 * refresh(). Both keep the quote made when they opened, check it with canPay() and hand it to
 * writeCastleLevel(). A successful upgrade sends six texts to CastleUp, which counts the figures
 * up until a touch or the time-out ends it. The build functions' object names are the keys
 * refresh() and CastleUp search by, so both sides must change together.
 */
#include "economy/castle_panel.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "economy/castle_hooks.h"
#include "economy/castle_write.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "lobby/lobby_scene.h"
#include "lobby/lobby_sv.h"
#include "records/captions.h"
#include "records/saver.h"
#include "records/sound.h"
#include "services/backend/world_client.h"
#include "ui/kit.h"
#include "ui/op_name.h"
#include "ui/scenes.h"
#include "ui/warning.h"

namespace tt {

// Hands out a reference to the World's own set, so a hook assigned through it is what openInfo()
// finds later.
CastleHooks& castleHooks(eng::World& w) {
    return w.service<CastleHooks>();
}

namespace {

constexpr const char* kLobbyCanvas = ui::kLobbyCanvas;
// castlePopupOpen() recognises the open question by this name, so openUnlock() must give the root
// exactly this one.
constexpr const char* kUnlockAskName = "CastleUnlockAsk";
// The piece slots' grid on the panel: three by three, below the castle.
constexpr float kSlotW = 230, kSlotH = 150, kSlotGap = 16, kBoardTop = -150;

// Each race's colour on its board and in its celebration.
eng::Color raceColor(Race r) {
    switch (r) {
    case Race::Human:
        return eng::Color::rgb8(74, 155, 232);
    case Race::Elf:
        return eng::Color::rgb8(63, 154, 72);
    case Race::Undead:
        return eng::Color::rgb8(124, 92, 176);
    case Race::Gobline:
        return eng::Color::rgb8(214, 128, 52);
    }
    // Reached only by a value outside the four cases above; the board then keeps the colour of an
    // empty slot.
    return ui::kInlay;
}

// Built from the lobby word, the same word the celebration request carries, so panel, popup and
// celebration show the same picture for a race.
std::string castleSprite(Race r) {
    return std::string("Castle/") + raceNames(r).lobbyWord;
}

// Serves as the popup's identity: openInfo() names the root with it and castlePopupOpen() looks
// for it, so a popup under another name would no longer block a second one.
std::string popupName(Race r) {
    return std::string(raceNames(r).column) + "CastleInfo(Clone)";
}

// The values in v fill the caption's slots in order; captions without slots leave v empty.
std::string cap(eng::World& w, const char* key, std::initializer_list<std::string_view> v = {}) {
    return Vaultmere::formatCaption(Vaultmere::captionFor(w, key), v);
}

// Accepts null and objects without a Text, so callers can pass a findChild() result straight in.
void setText(eng::Object* o, const std::string& s) {
    if (o)
        if (auto* t = o->getComponent<eng::Text>()) t->text = s;
}

void warn(eng::World& w, const char* board) {
    ui::showWarning(w, board, w.find(kLobbyCanvas) ? kLobbyCanvas : "Canvas");
}

// Popups hang on the canvas and not on the panel, because the panel is hidden while they are open
// and would hide them with it. Null when the World has no canvas; callers then open nothing.
eng::Object* popupParent(eng::World& w) {
    if (eng::Object* c = w.find(kLobbyCanvas)) return c;
    for (eng::Canvas* c : w.findComponents<eng::Canvas>(true))
        return &c->object();
    return nullptr;
}

// Reads the record anew on each call and keeps no copy here, so a quote is worked out from what
// the Saver holds at that moment.
Vaultmere::CastleSd castleRecord(eng::World& w) {
    Vaultmere::Saver& s = Vaultmere::Saver::of(w);
    s.InitializeDefault();
    return s.Load<Vaultmere::CastleSd>("CastleData");
}

// A popup's shade over the whole screen and its window on it. The panel beneath is hidden while the
// popup is open and shown (and so refreshed) again when it closes.
eng::Object& modalWindow(eng::Object& root, ChangeCastle& browser, eng::Vec2 size) {
    eng::Object& shade = ui::panel(root, "Shade", {1080, 1920}, {0, 0}, ui::kWarningDim);
    eng::Object& win = ui::panel(shade, "window", size, {0, 0}, ui::kBoard, "UI/panel");
    win.getComponent<eng::Image>()->preserveAspect = false;
    // From here the panel stays hidden until someone calls backToPanel(), so every way of closing
    // a popup has to go through its Out().
    browser.object().setActive(false);
    return win;
}

// The Ref gives null once the panel is gone, and then there is nothing to show again.
void backToPanel(eng::Ref<ChangeCastle>& browser) {
    if (ChangeCastle* b = browser.get()) b->object().setActive(true);
}

// ---- the info popup ------------------------------------------------------------------------------------

// One race's castle info popup: the stats now and after the next level, the price, the weapon preview
// and the up button while an upgrade is offered.
class CastleInfo : public eng::Component {
  public:
    Race race = Race::Human;
    // Empty when no upgrade is offered. The popup then has no gains, no price and no up button,
    // and goToUP() does nothing.
    std::optional<CastleQuote> quote;
    // Set only when the preview hook opened something; an empty function makes openInfo() draw the
    // castle's figure instead.
    std::function<void()> closePreview;
    eng::Ref<ChangeCastle> browser;

    // Pays for the quoted upgrade. Too few chips or a failed write leave the popup open, a refusal
    // closes it with a warning, and any other outcome counts as success: celebration first, then
    // close.
    void goToUP() {
        eng::World& w = world();
        LobbySv* lobby = findLobbySv(w);
        if (!lobby || !quote || busy_) return;
        if (!canPay(lobby->record().userT, quote->timeChips)) {
            warn(w, kLackOfTimeChipBoard);
            return;
        }
        busy_ = true; // the write is synchronous; a second tap while it runs sends nothing
        CastleOutcome o = writeCastleLevel(backend::client(w), *lobby, *quote);
        busy_ = false;
        if (o.kind == CastleOutcome::Kind::Refused) {
            warn(w, kCastleRefusedBoard);
            Out();
            return;
        }
        if (o.kind == CastleOutcome::Kind::Failed) {
            warn(w, kCastleFailedBoard); // the write is safe to repeat: the popup stays for another try
            return;
        }
        // Must come before Out(): the quote is a member of this component, and Out() destroys the
        // object that holds it.
        celebrate(*quote);
        Out();
    }

    void Out() {
        // The preview is closed while its slot still exists, and the function is cleared so that a
        // second Out() cannot close it twice.
        if (closePreview) closePreview();
        closePreview = {};
        backToPanel(browser);
        world().destroy(object());
    }

  private:
    void celebrate(const CastleQuote& q) {
        eng::World& w = world();
        // The order is the one CastleUp::take() reads: race word, old level, life, life gain,
        // attack, attack gain. With life 500 now and 560 next, the third and fourth texts are
        // "500" and "60". The level is the one before the upgrade; CastleUp adds 1 itself.
        std::vector<std::string> data = {
            raceNames(q.race).lobbyWord,  std::to_string(q.from),
            std::to_string(q.now.life),   std::to_string(q.next.life - q.now.life),
            std::to_string(q.now.attack), std::to_string(q.next.attack - q.now.attack)};
        if (eng::Object* ec = w.find(kEventControllerObject))
            if (auto* sw = ec->getComponent<EventController>()) {
                // The texts are moved away here, so the return is needed: the code below would
                // read an emptied list.
                sw->request("castle", std::move(data));
                return;
            }
        // No overlay switcher (a panel on its own): the celebration on the canvas.
        eng::Object* parent = popupParent(w);
        // An earlier celebration hides itself instead of being destroyed, so it is looked up by
        // name and used again. If none can be made the upgrade still stands, just without a
        // celebration.
        eng::Object* up = parent ? parent->findChild("CastleUp") : nullptr;
        if (!up && (up = w.instantiate(kCastleUpTemplate, parent))) up->setName("CastleUp");
        if (!up) return;
        // Hidden while the texts are filled in, so that the setActive(true) below is a real change
        // and runs enabled() with the new figures.
        up->setActive(false);
        if (auto* c = up->getComponent<CastleUp>()) c->take(data);
        up->setAsLastSibling();
        up->setActive(true);
    }
    bool busy_ = false;
};

// Places a label, a value and, when gain is not empty, a gain on one line at height y. The value's
// object is called name and the gain's name + "Gain".
void statRow(eng::Object& parent, const std::string& name, const char* key, const std::string& value,
             const std::string& gain, float y) {
    ui::caption(parent, name + "Label", key, {330, 60}, {-260, y}, 34, ui::kPaper);
    setText(&ui::figure(parent, name, {220, 60}, {60, y}, 38, ui::kPaper), value);
    if (!gain.empty()) setText(&ui::figure(parent, name + "Gain", {200, 60}, {280, y}, 34, ui::kGood), gain);
}

// Builds the popup from the state at this moment; it does not follow later changes. showNoti()
// calls it only for a level of 1 or more, so level + 1 is a further level and not an unlock.
void openInfo(ChangeCastle& browser, Race race) {
    eng::World& w = browser.world();
    LobbySv* lobby = findLobbySv(w);
    eng::Object* parent = popupParent(w);
    if (!lobby || !parent || castlePopupOpen(w)) return; // popups never stack
    const int level = castleLevel(*lobby, race);
    const Vaultmere::CastleSd rec = castleRecord(w);
    // The next level's stats are worked out even when no upgrade is offered; plus() below keeps
    // their differences off the screen in that case.
    const CastleStats now = castleStats(rec, race, level), next = castleStats(rec, race, level + 1);
    auto quote = quoteUpgrade(race, level, heldPieces(*lobby, race), rec);

    eng::Object& root = w.createObject(popupName(race), parent);
    root.addComponent<eng::RectTransform>().stretch();
    eng::Object& win = modalWindow(root, browser, {980, 1200});
    auto& info = root.addComponent<CastleInfo>();
    info.race = race;
    info.quote = quote;
    info.browser = eng::Ref<ChangeCastle>(&browser);
    ui::caption(win, "Race", raceNames(race).captionKey, {700, 80}, {0, 570}, 52, ui::kGold);
    setText(&ui::figure(win, "castleLevel", {400, 70}, {0, 490}, 44, ui::kPaper),
            cap(w, "castle.level", {std::to_string(level)}));
    // The weapon preview where the game has one; otherwise the castle's figure.
    eng::Object& slot = ui::panel(win, "PreviewSlot", {860, 480}, {0, 190}, ui::kInlay);
    slot.getComponent<eng::Image>()->raycastTarget = false;
    if (auto& hooks = castleHooks(w); hooks.openPreview) info.closePreview = hooks.openPreview(slot, race);
    if (!info.closePreview)
        ui::panel(slot, "Figure", {420, 420}, {0, 0}, eng::Color::white(), castleSprite(race));
    // Gives the gain text, or an empty one without a quote, which makes statRow() leave the gain
    // out. From 500 to 560 the caption gets "60".
    const auto plus = [&](int a, int b) {
        return quote ? cap(w, "castle.gain", {std::to_string(b - a)}) : "";
    };
    statRow(win, "KingLive", "castle.life", std::to_string(now.life), plus(now.life, next.life), -110);
    statRow(win, "arrowAttack", "castle.attack", std::to_string(now.attack), plus(now.attack, next.attack),
            -190);
    statRow(win, "arrowEnergy", "castle.energy", std::to_string(now.energy), "", -270);
    // The range bar and, for a castle that shoots, its arrows.
    const CastleReach reach = castleReach(race);
    ui::caption(win, "RangeLabel", "castle.range", {200, 50}, {-360, -420}, 30, ui::kPaper);
    eng::Object& rangeBack = ui::panel(win, "RangeBar", {280, 30}, {-90, -420}, ui::kInlay, "UI/bar");
    eng::Object& range = ui::panel(rangeBack, "DistanceArrow", {280, 30}, {0, 0}, ui::kGood, "UI/bar");
    range.getComponent<eng::Image>()->filled = true;
    // The cast makes this a fractional division, so a range below the maximum fills part of the
    // bar instead of being cut down to 0.
    range.getComponent<eng::Image>()->setFill(static_cast<float>(reach.rangeTiles) / kMaxCastleRange);
    if (reach.arrows > 0) {
        ui::caption(win, "ArrowLabel", "castle.arrows", {170, 50}, {200, -420}, 30, ui::kPaper);
        setText(&ui::figure(win, "CountArrow", {100, 50}, {350, -420}, 34, ui::kGold),
                std::to_string(reach.arrows));
    }
    if (quote) {
        statRow(win, "needTime", "castle.price", std::to_string(quote->timeChips), "", -350);
        ui::button(win, "UpButton", "castle.up", {380, 120}, {-210, -520}, {ui::Face::Card, ui::kGood},
                   ui::inParent<&CastleInfo::goToUP>());
    }
    // Close sits at x 210 beside the up button, or in the middle when there is no up button.
    ui::button(win, "Close", "castle.close", {380, 120}, {quote ? 210.f : 0.f, -520},
               {ui::Face::Card, ui::kBlueButton}, ui::inParent<&CastleInfo::Out>());
}

// ---- the unlock question -------------------------------------------------------------------------------

class CastleUnlockAsk : public eng::Component {
  public:
    // A copy of the quote whose price the question shows, so what the player confirms is what gets
    // checked and written.
    CastleQuote quote;
    eng::Ref<ChangeCastle> browser;

    // Confirms the unlock. Unlike the info popup, too few chips close the question as well; only a
    // failed write keeps it open for another try.
    void OpenNew() {
        eng::World& w = world();
        LobbySv* lobby = findLobbySv(w);
        if (!lobby) return;
        if (!canPay(lobby->record().userT, quote.timeChips)) {
            warn(w, kLackOfTimeChipBoard);
            Out();
            return;
        }
        CastleOutcome o = writeCastleLevel(backend::client(w), *lobby, quote);
        if (o.kind == CastleOutcome::Kind::Failed) {
            warn(w, kCastleFailedBoard); // safe to confirm again: the level is set only from 0
            return;
        }
        if (o.kind == CastleOutcome::Kind::Refused) warn(w, kCastleRefusedBoard);
        const bool opened = o.kind != CastleOutcome::Kind::Refused;
        // Copied to a local because Out() destroys the object this member belongs to, and the
        // panel is still needed afterwards.
        eng::Ref<ChangeCastle> b = browser;
        Out();
        // Runs after Out() so that the panel is showing again when the sound and the opening lock
        // play on it.
        if (opened)
            if (ChangeCastle* panel = b.get()) panel->lockOpened();
    }
    void Out() {
        backToPanel(browser);
        world().destroy(object());
    }
};

// Takes a quote that may be beyond the player's means; the price is shown all the same and
// OpenNew() checks it on confirmation.
void openUnlock(ChangeCastle& browser, const CastleQuote& q) {
    eng::World& w = browser.world();
    eng::Object* parent = popupParent(w);
    if (!parent || castlePopupOpen(w)) return;
    eng::Object& root = w.createObject(kUnlockAskName, parent);
    root.addComponent<eng::RectTransform>().stretch();
    eng::Object& win = modalWindow(root, browser, {900, 620});
    auto& ask = root.addComponent<CastleUnlockAsk>();
    ask.quote = q;
    ask.browser = eng::Ref<ChangeCastle>(&browser);
    setText(&ui::figure(win, "Question", {800, 220}, {0, 120}, 40, ui::kPaper),
            cap(w, "castle.unlockAsk",
                {Vaultmere::captionFor(w, raceNames(q.race).captionKey), std::to_string(q.timeChips)}));
    ui::button(win, "button", "castle.unlock", {360, 120}, {-200, -180}, {ui::Face::Card, ui::kGood},
               ui::inParent<&CastleUnlockAsk::OpenNew>());
    ui::button(win, "Exit", "castle.cancel", {360, 120}, {200, -180}, {ui::Face::Card, ui::kBlueButton},
               ui::inParent<&CastleUnlockAsk::Out>());
}

// ---- the panel -----------------------------------------------------------------------------------------

void buildPanel(eng::World&, eng::Object& root) {
    // The texts and picture made below are placeholders: refresh() fills them when the panel is
    // shown.
    root.addComponent<ChangeCastle>();
    root.addComponent<eng::AudioSource>(kCastleOpenClip, false);
    setText(&ui::figure(root, "RaceName", {600, 70}, {0, 520}, 46, ui::kPaper), "");
    eng::Object& pic =
        ui::panel(root, "Castle", {320, 320}, {0, 310}, eng::Color::white(), castleSprite(Race::Human));
    pic.getComponent<eng::Image>()->raycastTarget = false;
    ui::button(root, "Left", "castle.left", {140, 140}, {-400, 310}, {ui::Face::Card, ui::kBlueButton},
               ui::inParent<&ChangeCastle::LeftClick>());
    ui::button(root, "Right", "castle.right", {140, 140}, {400, 310}, {ui::Face::Card, ui::kBlueButton},
               ui::inParent<&ChangeCastle::RightClick>());
    // Shares its place with the Lock button below; refresh() shows one or the other depending on
    // whether the race is locked.
    setText(&ui::figure(root, "Level", {300, 70}, {0, 110}, 44, ui::kGold), "");
    ui::button(root, "Lock", "castle.locked", {420, 100}, {0, 110}, {ui::Face::Card, ui::kShort},
               ui::inParent<&ChangeCastle::askOpen>());
    ui::button(root, "Info", "castle.info", {360, 100}, {0, 0}, {ui::Face::Card, ui::kBlueButton},
               ui::inParent<&ChangeCastle::showNoti>());
    // The slots lie evenly around the board's centre, at -150 - 150 - 16 = -316. The top row is
    // 166 above that, so kBoardTop is the height of the top row's centre, not of the board's upper
    // edge.
    eng::Object& board = ui::place(root, "Puzzle", {3 * kSlotW + 2 * kSlotGap, 3 * kSlotH + 2 * kSlotGap},
                                   {0, kBoardTop - kSlotH - kSlotGap});
    for (int i = 0; i < 9; ++i) {
        // Counts left to right, then downwards: i = 0 gives (-246, 166), i = 4 the middle (0, 0)
        // and i = 8 gives (246, -166). The names run from Slot1 to Slot9, one above the index
        // refresh() uses for the board.
        const float x = (i % 3 - 1) * (kSlotW + kSlotGap), y = (1 - i / 3) * (kSlotH + kSlotGap);
        eng::Object& slot =
            ui::panel(board, "Slot" + std::to_string(i + 1), {kSlotW, kSlotH}, {x, y}, ui::kInlay);
        ui::panel(slot, "piece", {90, 90}, {-50, 0}, eng::Color::white(), "Icon/Castle");
        ui::figure(slot, "pieceT", {120, 60}, {55, 0}, 36, ui::kPaper);
    }
}

void buildCelebration(eng::World&, eng::Object& root) {
    root.addComponent<eng::RectTransform>().stretch();
    ui::panel(root, "Back", {1080, 1920}, {0, 0}, ui::kBoard);
    ui::caption(root, "Title", "castle.levelUp", {900, 100}, {0, 700}, 72, ui::kGold);
    ui::panel(root, "Model", {560, 560}, {0, 280}, eng::Color::white(), castleSprite(Race::Human));
    ui::figure(root, "levelN", {500, 90}, {0, -60}, 60, ui::kPaper);
    ui::caption(root, "LivesLabel", "castle.life", {300, 70}, {-300, -220}, 40, ui::kPaper);
    ui::figure(root, "live", {260, 70}, {20, -220}, 48, ui::kPaper);
    ui::figure(root, "Nlive", {220, 70}, {280, -220}, 40, ui::kGood);
    ui::caption(root, "DamageLabel", "castle.attack", {300, 70}, {-300, -320}, 40, ui::kPaper);
    ui::figure(root, "dam", {260, 70}, {20, -320}, 48, ui::kPaper);
    ui::figure(root, "Ndamage", {220, 70}, {280, -320}, 40, ui::kGood);
    ui::caption(root, "Hint", "castle.tapToClose", {800, 70}, {0, -700}, 36, ui::kPaper);
    root.addComponent<eng::AudioSource>(kCastleLevelUpClip, false);
    // The tune has its own object and source because it loops and follows the music switch, while
    // the fanfare on the root is played as an effect.
    eng::Object& music = root.world().createObject("Music", &root);
    music.addComponent<eng::AudioSource>(kCastleUpMusic, false).loop = true;
    root.addComponent<CastleUp>();
}

// Text without a leading number gives 0, as do an empty text and a number too large for an int;
// "12x" gives 12. Nothing is thrown.
int parseInt(const std::string& s) {
    int v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

} // namespace

// Looks for the popups by name directly under the canvas popupParent() picks, the same one the
// open functions use. Without a canvas no popup can be open.
bool castlePopupOpen(eng::World& w) {
    eng::Object* parent = popupParent(w);
    if (!parent) return false;
    if (parent->findChild(kUnlockAskName)) return true;
    for (int r = 0; r < kRaceCount; ++r)
        if (parent->findChild(popupName(static_cast<Race>(r)))) return true;
    return false;
}

// ---- ChangeCastle --------------------------------------------------------------------------------------

void ChangeCastle::enabled() {
    // The first showing starts from the race the player fights with; later ones keep the race browsed.
    if (!shownOnce_)
        if (LobbySv* lobby = findLobbySv(world()))
            if (auto r = raceOfLobbyWord(lobby->record().ground)) {
                CheckNum = *r;
                // Set only once the lobby was there and its race word was known; until then each
                // showing tries again.
                shownOnce_ = true;
            }
    refresh();
}

// Redraws the panel for CheckNum from the lobby's level and pieces. It runs on each showing and
// half way through a roll; without a lobby the panel stays as it is.
void ChangeCastle::refresh() {
    eng::World& w = world();
    LobbySv* lobby = findLobbySv(w);
    if (!lobby) return;
    const RaceNames& n = raceNames(CheckNum);
    const int lv = castleLevel(*lobby, CheckNum);
    const PuzzleBoard b = puzzleBoard(CheckNum, lv, heldPieces(*lobby, CheckNum));
    eng::Object& root = object();
    setText(root.findChild("RaceName"), Vaultmere::captionFor(w, n.captionKey));
    if (eng::Object* pic = root.findChild("Castle"))
        if (auto* im = pic->getComponent<eng::Image>()) {
            im->sprite = castleSprite(CheckNum);
            im->color = b.locked ? eng::Color::rgb8(110, 110, 120) : eng::Color::white();
        }
    if (eng::Object* l = root.findChild("Level")) {
        l->setActive(!b.locked);
        setText(l, b.top ? cap(w, "castle.max") : cap(w, "castle.level", {std::to_string(lv)}));
    }
    if (eng::Object* lock = root.findChild("Lock")) lock->setActive(b.locked);
    for (int i = 0; i < 9; ++i)
        if (eng::Object* slot = root.findChild("Puzzle/Slot" + std::to_string(i + 1))) {
            if (auto* im = slot->getComponent<eng::Image>())
                im->color = b.shown[i] ? raceColor(CheckNum) : ui::kInlay;
            if (eng::Object* p = slot->findChild("piece")) p->setActive(b.shown[i]);
            setText(slot->findChild("pieceT"), b.pieceText[i]);
        }
    // The deck's castle level text follows its race's level, for the next battle's castle.
    if (!b.locked && lobby->record().ground == n.lobbyWord && lobby->record().castle != std::to_string(lv))
        lobby->castle(std::to_string(lv));
}

void ChangeCastle::RightClick() {
    roll(nextRace(CheckNum), 1);
}

void ChangeCastle::LeftClick() {
    roll(previousRace(CheckNum), -1);
}

// Starts a roll; taps during a running one are dropped. CheckNum changes at once, but the picture
// and texts follow only when update() reaches the half-way point.
void ChangeCastle::roll(Race to, float direction) {
    if (rolling()) return;
    CheckNum = to;
    rollLeft_ = kRollSeconds;
    rollDirection_ = direction;
    puzzleCloseSound();
}

void ChangeCastle::puzzleOpenSound() {
    Vaultmere::playEffect(object(), kCastleOpenClip);
}

void ChangeCastle::puzzleCloseSound() {
    Vaultmere::playEffect(object(), kCastleCloseClip);
}

// Stricter than askOpen(): the pieces must allow an unlock and the chips must cover it. The lock
// therefore shakes only when confirming could be paid right now.
bool ChangeCastle::unlockable() {
    LobbySv* lobby = findLobbySv(world());
    if (!lobby) return false;
    const auto q = quoteUnlock(CheckNum, castleLevel(*lobby, CheckNum), heldPieces(*lobby, CheckNum),
                               castleRecord(world()));
    return q && canPay(lobby->record().userT, q->timeChips);
}

void ChangeCastle::update() {
    const float dt = world().deltaTime();
    eng::Object& root = object();
    if (rollLeft_ > 0) {
        const float before = rollLeft_;
        rollLeft_ = std::max(0.f, rollLeft_ - dt);
        const float half = kRollSeconds / 2;
        // Comparing the time before and after the step makes this happen exactly once per roll,
        // even if one long frame jumps from the start straight to 0.
        if (before > half && rollLeft_ <= half) {
            refresh(); // the new race, half way
            puzzleOpenSound();
        }
        // Out toward the arrow's side, then in from the other.
        const float t = 1 - rollLeft_ / kRollSeconds;
        // With direction 1, x runs from 0 to -700 in the first half, jumps to 700 and returns to
        // 0: t = 0.25 gives -350, t = 0.75 gives 350. The jump falls where the race is swapped.
        // Direction -1 mirrors it.
        const float x =
            t < 0.5f ? -rollDirection_ * 700 * (t * 2) : rollDirection_ * 700 * (1 - (t - 0.5f) * 2);
        if (eng::Object* pic = root.findChild("Castle"))
            pic->getComponent<eng::RectTransform>()->anchoredPosition = {rollLeft_ > 0 ? x : 0, 310};
    }
    // A lock that can be opened now shakes now and then, to be noticed.
    eng::Object* lock = root.findChild("Lock");
    if (!lock || !lock->activeSelf()) return;
    shakeTime_ += dt;
    // Subtracting the period instead of setting 0 keeps the left-over time, so the rhythm does not
    // drift with the frame length.
    if (shakeTime_ >= kLockShakeEvery) shakeTime_ -= kLockShakeEvery;
    // unlockable() comes last because it loads the castle record and works out a quote; the
    // cheaper tests spare that outside the short shaking time.
    const bool shaking = shakeTime_ < kLockShakeSeconds && !rolling() && unlockable();
    // Written on each frame the lock shows, so that it returns to x = 0 when the shaking ends.
    lock->getComponent<eng::RectTransform>()->anchoredPosition = {
        shaking ? 12 * std::sin(shakeTime_ * 40) : 0.f, 110};
}

void ChangeCastle::lockOpened() {
    eng::Object* lock = object().findChild("Lock");
    if (!lock) return;
    Vaultmere::playEffect(object(), kCastleUnlockClip);
    // A separate panel plays the opening, since refresh() hides the real Lock as soon as the race
    // is no longer locked. The copy removes itself.
    eng::Object& copy = ui::panel(object(), "LockOpening", {420, 100}, {0, 110}, ui::kShort, "UI/panel");
    copy.getComponent<eng::Image>()->raycastTarget = false;
    copy.addComponent<LockOpening>();
}

void LockOpening::update() {
    // t_ is the elapsed share of kLockOpenSeconds. At 0.5 the panel measures 630 by 150 and is
    // half transparent; the last step can pass 1, hence the floor of 0 on the alpha.
    t_ += world().deltaTime() / kLockOpenSeconds;
    auto* rt = object().getComponent<eng::RectTransform>();
    rt->sizeDelta = {420 * (1 + t_), 100 * (1 + t_)};
    if (auto* im = object().getComponent<eng::Image>()) im->color.a = std::max(0.f, 1 - t_);
    if (t_ >= 1) world().destroy(object());
}

void ChangeCastle::showNoti() {
    LobbySv* lobby = findLobbySv(world());
    if (!lobby) return;
    // A level below 1 means the castle is still locked; it has no stats to show, so the player
    // gets a warning instead.
    if (castleLevel(*lobby, CheckNum) < 1) {
        warn(world(), kPuzzleLockBoard);
        return;
    }
    openInfo(*this, CheckNum);
}

void ChangeCastle::askOpen() {
    LobbySv* lobby = findLobbySv(world());
    if (!lobby) return;
    auto q = quoteUnlock(CheckNum, castleLevel(*lobby, CheckNum), heldPieces(*lobby, CheckNum),
                         castleRecord(world()));
    // No quote means the castle cannot be unlocked now, whatever chips the player has; the price
    // is left to the question itself.
    if (!q) {
        warn(world(), kPuzzleCollectBoard);
        return;
    }
    openUnlock(*this, *q);
}

// ---- CastleUp ------------------------------------------------------------------------------------------

void CastleUp::takeRequest(EventController& sw, const std::vector<std::string>& d) {
    // Remembering the switcher also decides the ending: update() reports to it when it is set and
    // otherwise just hides the object.
    switcher = eng::Ref<EventController>(&sw);
    take(d);
    // Made and shown by the switcher before this request: shown again, so the showing starts anew.
    if (object().activeSelf()) object().setActive(false);
}

// Has to run before enabled(), which works out the final figures from these fields. A list that is
// too short is logged and leaves the fields as they were; texts beyond the sixth are ignored.
void CastleUp::take(const std::vector<std::string>& d) {
    if (d.size() < 6) {
        world().log().error("CastleUp: a request with " + std::to_string(d.size()) + " texts, six wanted");
        return;
    }
    name = d[0];
    levelNum = parseInt(d[1]);
    liveNum = static_cast<float>(parseInt(d[2]));
    NliveNum = static_cast<float>(parseInt(d[3]));
    damageNum = static_cast<float>(parseInt(d[4]));
    NdamageNum = static_cast<float>(parseInt(d[5]));
}

void CastleUp::enabled() {
    eng::World& w = world();
    eng::Object& root = object();
    // Set again on each showing, because update() runs it down.
    outTime = 30;
    // The fanfare (effects) and the celebration's tune (music), each through its switch.
    Vaultmere::playEffect(root, kCastleLevelUpClip);
    if (const Vaultmere::Sound* s = Vaultmere::findSound(w); s && s->bgm == 1)
        if (eng::Object* m = root.findChild("Music"))
            if (auto* a = m->getComponent<eng::AudioSource>()) a->play();
    // With an unknown word the picture and background keep what they had, and the deck is not
    // touched.
    auto race = raceOfLobbyWord(name);
    if (eng::Object* m = root.findChild("Model"))
        if (auto* im = m->getComponent<eng::Image>(); im && race) im->sprite = castleSprite(*race);
    if (eng::Object* back = root.findChild("Back"))
        if (auto* im = back->getComponent<eng::Image>(); im && race) im->color = raceColor(*race);
    // The deck's castle takes the new level from the upgrade itself, not from its own text + 1.
    if (LobbySv* lobby = findLobbySv(w);
        lobby && race && lobby->record().ground == raceNames(*race).lobbyWord)
        lobby->castle(std::to_string(levelNum + 1));
    setText(root.findChild("levelN"), cap(w, "castle.level", {std::to_string(levelNum + 1)}));
    setText(root.findChild("live"), std::to_string(static_cast<int>(liveNum)));
    setText(root.findChild("Nlive"), cap(w, "castle.gain", {std::to_string(static_cast<int>(NliveNum))}));
    setText(root.findChild("dam"), std::to_string(static_cast<int>(damageNum)));
    setText(root.findChild("Ndamage"), cap(w, "castle.gain", {std::to_string(static_cast<int>(NdamageNum))}));
    // Fixed before the counting starts, since update() changes both parts: life 100 with a gain of
    // 20 must end at 120 however the frames fall.
    lastLive = static_cast<int>(liveNum) + static_cast<int>(NliveNum);
    lastDamage = static_cast<int>(damageNum) + static_cast<int>(NdamageNum);
}

void CastleUp::update() {
    eng::World& w = world();
    const float dt = w.deltaTime();
    outTime -= dt;
    eng::Object& root = object();
    // Moves the gain over to the value and returns true while it is doing so. Life 100 with gain 3
    // at 2 per frame goes 102 and 1, then 104 and -1; the next frame shows the exact 103 from
    // last. A gain of 0 still takes one counting frame.
    auto count = [&](float& value, float& gain, int last, const char* shown, const char* shownGain) {
        if (gain >= 0) {
            value += dt * countSpeed;
            gain -= dt * countSpeed;
            setText(root.findChild(shown), std::to_string(static_cast<int>(value)));
            setText(root.findChild(shownGain),
                    gain >= 0 ? cap(w, "castle.gain", {std::to_string(static_cast<int>(gain))}) : "");
            return true;
        }
        setText(root.findChild(shown), std::to_string(last));
        setText(root.findChild(shownGain), "");
        return false;
    };
    // Both results are stored first; calling count() inside the || below would stop the attack
    // from counting until the lives were done.
    const bool lives = count(liveNum, NliveNum, lastLive, "live", "Nlive");
    const bool hits = count(damageNum, NdamageNum, lastDamage, "dam", "Ndamage");
    // Looks at a held pointer, not a fresh tap, so a finger kept down first speeds up the counting
    // frame by frame and then closes the celebration without being lifted.
    if (w.input().pointerHeld() || outTime < 0) {
        if (lives || hits) {
            countSpeed += 2; // a held finger (or the time-out) speeds the counting up
        } else if (EventController* sw = switcher.get()) {
            sw->wLevelUpFinish();
        } else {
            // Only hidden, so that celebrate() can find it under the canvas and show it again.
            object().setActive(false);
        }
    }
}

void registerCastlePanel(eng::World& w) {
    addLobbyContent(w, kCastlePanelTemplate, buildPanel);
    // The test lets this be called more than once for a World without adding the template twice.
    // It must have run before celebrate() or the switcher asks for the template.
    if (!w.templates().has(kCastleUpTemplate)) w.templates().add(kCastleUpTemplate, buildCelebration);
    registerLobbyBoards(w);
}

} // namespace tt
