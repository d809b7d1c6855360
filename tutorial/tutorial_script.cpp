/*
 * Holds the tutorial as three constant step tables and the code that walks them. A step names its
 * follower, and findStep looks that name up across all the tables, so the walk passes from lobby
 * to Zero game to battle without code for the change of stage. TutorialScript keeps only a pointer
 * to the current row; take moves it when the input fits the row's wait, and jump moves it
 * regardless. The functions at the end are save rules that work on their arguments alone and share
 * nothing with the walk.
 */
#include "tutorial/tutorial_script.h"

#include <algorithm>

#include "match/match_rules.h"

namespace tt::tutorial {

namespace {

// The lambda is called on the spot, so the table is filled once, during the program's dynamic
// initialisation, and is constant afterwards. A global TutorialScript in another source file could
// be constructed before that and find no "start" step.
const std::vector<Step> kLobby = [] {
    using W = Wait;
    using B = Backdrop;
    using E = Effect;
    using T = Touch;
    // Rows are filled by position, in the order of Step's fields, so a new field in the middle of
    // Step shifts every row. For example, "speach4" shows text 4, waits for the pointer on ToyBtn,
    // hides the backdrop, scrolls the roster and leads to "speach5". Keep leaves the backdrop as
    // an earlier step set it, so changing a Hide or Show also affects the Keep rows that follow.
    std::vector<Step> s = {
        {"start", 0, W::Bubble, {}, T::Shares, B::Keep, E::None, true, "speach1"},
        {"speach1", 1, W::Bubble, {}, T::Shares, B::Keep, E::None, true, "speach2"},
        {"speach2", 2, W::Bubble, {}, T::Shares, B::Keep, E::None, true, "speach3"},
        {"speach3", 3, W::Bubble, {}, T::Shares, B::Keep, E::None, true, "speach4"},
        {"speach4", 4, W::Pointer, "LobbyCanvas/Scaler/NavBar/ToyBtn", T::Shares, B::Hide, E::ScrollRosterTop,
         true, "speach5"},
        {"speach5", 5, W::Bubble, {}, T::Shares, B::Show, E::None, true, "speach6"},
        {"speach6", 6, W::Pointer, kSecondRosterCard, T::RosterPop, B::Hide, E::None, true, "speach7"},
        {"speach7", 7, W::Bubble, {}, T::Shares, B::Keep, E::DrawnLast, true, "speach8"},
        {"speach8", 8, W::Pointer, kToyPopupMoveTab, T::Shares, B::Keep, E::None, true, "speach9"},
        {"speach9", 9, W::Bubble, {}, T::Shares, B::Keep, E::None, true, "speach10"},
        {"speach10", 10, W::Pointer, kToyPopupAttackTab, T::Shares, B::Keep, E::None, true, "speach11"},
        {"speach11", 11, W::Bubble, {}, T::Shares, B::Keep, E::None, true, "speach12"},
        {"speach12", 12, W::Bubble, {}, T::Shares, B::Keep, E::EmptyDeck, true, "toyPlace"},
        {"toyPlace", -1, W::Status, {}, T::Shares, B::Keep, E::StartRefill, false, "speach13"},
        {"speach13", 13, W::Bubble, {}, T::Shares, B::Show, E::None, true, "speach14"},
        {"speach14", 14, W::Bubble, {}, T::Shares, B::Keep, E::UnlockNav, true, "speach15"},
        {"speach15", 15, W::Pointer, "LobbyCanvas/Scaler/NavBar/CastleBtn", T::Shares, B::Hide, E::None, true,
         "speach16"},
        // The castle panel's info button opens the chosen race's castle popup.
        {"speach16", 16, W::Pointer, "LobbyCanvas/Scaler/Main/Sub2/Scaler/Info", T::Shares, B::Keep, E::None,
         true, "speach17"},
        {"speach17", 17, W::Bubble, {}, T::Shares, B::Keep, E::DrawnLast, true, "speach18"},
        {"speach18", 18, W::Bubble, {}, T::Shares, B::Keep, E::None, true, "speach19"},
        {"speach19", 19, W::Bubble, {}, T::Shares, B::Keep, E::None, true, "speach20"},
        {"speach20", 20, W::Bubble, {}, T::Shares, B::Show, E::CloseCastlePopup, true, "speach21"},
        {"speach21", 21, W::Pointer, "LobbyCanvas/Scaler/NavBar/BattleBtn", T::Shares, B::Hide, E::None, true,
         "speach22"},
        {"speach22", 22, W::Bubble, {}, T::Shares, B::Keep, E::ArrowsShine, true, "speach23"},
        // The fight button: the lobby's own fight (deck checks, room search) is not wanted here.
        {"speach23", 23, W::Pointer, "LobbyCanvas/Scaler/Main/Sub3/Scaler/GoFight", T::Own, B::Keep,
         E::ArrowsPlain, true, "moveToZero"},
    };
    return s;
}();

// The Zero game against the tutorial's opponent: three missions, each a real turn of the game. A mission
// step waits for the end of its turn (the pot's hand-off, TutorialHub::SpawnEnd); a turn that misses
// the mission is followed by another one.
const std::vector<Step> kZero = [] {
    using W = Wait;
    using B = Backdrop;
    using E = Effect;
    using T = Touch;
    // Each mission row hides the bubble and the backdrop, and the row after it brings both back.
    // The follower of a mission is taken from this table: zeroStageSpawnEnd only checks whether
    // missionOutcome is empty, so with "zeroOne" a thumb sum of 3 moves on, while a sum of 4 plays
    // another turn and the walk stays on the same row.
    std::vector<Step> s = {
        // The second bubble shows once the Zero game's screen is there.
        {"moveToZero", 24, W::Bubble, {}, T::Shares, B::Show, E::MoveToZero, false, "speach25"},
        {"speach25", 25, W::Bubble, {}, T::Shares, B::Keep, E::None, true, "speach26"},
        {"speach26", 26, W::Bubble, {}, T::Shares, B::Keep, E::None, true, "speach27"},
        {"speach27", 27, W::Bubble, {}, T::Shares, B::Keep, E::HandHints, true, "zeroOne"},
        {"zeroOne", -1, W::Status, {}, T::Shares, B::Hide, E::ZeroOne, false, "missionOneMet"},
        {"missionOneMet", 28, W::Bubble, {}, T::Shares, B::Show, E::MissionMet, true, "speach29"},
        {"speach29", 29, W::Bubble, {}, T::Shares, B::Show, E::CardShine, true, "speach30"},
        {"speach30", 30, W::Bubble, {}, T::Shares, B::Keep, E::CardsOut, true, "speach31"},
        {"speach31", 31, W::Pointer, "Canvas/DashBoard/pawbSlotPot/SecondBack", T::Shares, B::Keep,
         E::OpenGuessTwo, true, "speach32"},
        {"speach32", 32, W::Bubble, {}, T::Shares, B::Show, E::GuessFrames, true, "speach33"},
        {"speach33", 33, W::Bubble, {}, T::Shares, B::Keep, E::DropFrames, true, "zeroTwo"},
        {"zeroTwo", -1, W::Status, {}, T::Shares, B::Hide, E::ZeroTwo, false, "missionTwoMet"},
        {"missionTwoMet", 34, W::Bubble, {}, T::Shares, B::Show, E::MissionMet, true, "speach35"},
        {"speach35", 35, W::Bubble, {}, T::Shares, B::Show, E::RedHandsOff, true, "speach36"},
        {"speach36", 36, W::Bubble, {}, T::Shares, B::Keep, E::CenterHint, true, "speach37"},
        {"speach37", 37, W::Bubble, {}, T::Shares, B::Keep, E::HintsOff, true, "zeroZet"},
        {"zeroZet", -1, W::Status, {}, T::Shares, B::Hide, E::ZeroZet, false, "luckyPickMet"},
        {"luckyPickMet", 38, W::Bubble, {}, T::Shares, B::Show, E::MissionMet, true, "speach39"},
        {"speach39", 39, W::Bubble, {}, T::Shares, B::Keep, E::None, true, "moveToBattle"},
        // The bubble answers again once the battle is set up (tutorial_battle.h).
        {"moveToBattle", 40, W::Bubble, {}, T::Shares, B::Keep, E::MoveToBattle, true, "speach41"},
    };
    return s;
}();

// The battle stage. Its board waits (a unit placed on the marked tile, its move footprints shown, the
// tile left) and both missions are status waits the battle stage watches every frame.
const std::vector<Step> kBattle = [] {
    using W = Wait;
    using B = Backdrop;
    using E = Effect;
    using T = Touch;
    // The Battle effect is carried out by the step's name, so renaming such a row also needs a
    // change in the battle stage. Rows 44, 46 and 47 keep their bubble on screen while a game
    // event is awaited. The last row has no follower and waits for Nothing, which is what makes
    // over() true.
    std::vector<Step> s = {
        {"speach41", 41, W::Pointer, "Canvas/DashBoard/ToySlot/1", T::Shares, B::Keep, E::Battle, true,
         "speach42"},
        {"speach42", 42, W::Bubble, {}, T::Shares, B::Keep, E::Battle, true, "speach43"},
        {"speach43", 43, W::Bubble, {}, T::Shares, B::Keep, E::Battle, true, "speach44"},
        {"speach44", 44, W::Status, {}, T::Shares, B::Hide, E::Battle, true, "speach45"},
        {"speach45", 45, W::Bubble, {}, T::Shares, B::Keep, E::Battle, true, "speach46"},
        {"speach46", 46, W::Status, {}, T::Shares, B::Keep, E::Battle, true, "speach47"},
        {"speach47", 47, W::Status, {}, T::Shares, B::Keep, E::Battle, true, "speach48"},
        {"speach48", 48, W::Bubble, {}, T::Shares, B::Keep, E::Battle, true, "speach49"},
        {"speach49", 49, W::Bubble, {}, T::Shares, B::Keep, E::Battle, true, "attackTime"},
        {"attackTime", -1, W::Status, {}, T::Shares, B::Keep, E::Battle, false, "speach50"},
        {"speach50", 50, W::Bubble, {}, T::Shares, B::Keep, E::Battle, true, "speach51"},
        {"speach51", 51, W::Bubble, {}, T::Shares, B::Keep, E::None, true, "castleAttackTime"},
        {"castleAttackTime", -1, W::Status, {}, T::Shares, B::Hide, E::Battle, false, "speach52"},
        {"speach52", 52, W::Bubble, {}, T::Shares, B::Show, E::Battle, true, "speach53"},
        {"speach53", 53, W::Bubble, {}, T::Shares, B::Keep, E::None, true, "EndTutroial"},
        {"EndTutroial", -1, W::Nothing, {}, T::Shares, B::Keep, E::Battle, false, {}},
    };
    return s;
}();

} // namespace

const std::vector<Step>& lobbySteps() {
    return kLobby;
}

const std::vector<Step>& zeroSteps() {
    return kZero;
}

const std::vector<Step>& battleSteps() {
    return kBattle;
}

// Tables are searched in playing order and the first match wins, so a name must be unique across
// all three stages; a duplicate in a later table would never be reached.
const Step* findStep(std::string_view name) {
    for (const std::vector<Step>* stage : {&kLobby, &kZero, &kBattle}) {
        auto it = std::find_if(stage->begin(), stage->end(), [&](const Step& s) { return s.name == name; });
        // The pointer goes straight into the table. It stays valid because the vectors are
        // constant and never grow, which lets TutorialScript hold it between calls.
        if (it != stage->end()) return &*it;
    }
    return nullptr;
}

// Only the position changes here: the current step's wait is not checked and the new step's effect
// is not run, so the caller has to enter the step itself.
bool TutorialScript::jump(std::string_view name) {
    const Step* s = findStep(name);
    if (!s) return false;
    current_ = s;
    return true;
}

// The number is not checked: a step whose text is -1 would give "tutorial.text.-1", so callers
// must leave such steps out.
std::string textKey(int n) {
    return "tutorial.text." + std::to_string(n);
}

// At "speach4" a BubbleTap returns null and changes nothing, while a PointerTap leads to
// "speach5". A second PointerTap is then ignored, because "speach5" waits for the bubble.
const Step* TutorialScript::take(Input in) {
    const Wait w = current_->wait;
    // Wait::Nothing is paired with no input, so the last step can't be left through take.
    const bool fits = (in == Input::BubbleTap && w == Wait::Bubble) ||
                      (in == Input::PointerTap && w == Wait::Pointer) ||
                      (in == Input::StatusMet && w == Wait::Status);
    if (!fits) return nullptr;
    const Step* next = findStep(current_->next);
    // The lookup is checked before current_ is assigned, because step() and over() dereference
    // current_ without a test; a follower name that matches no row leaves the walk where it is.
    if (!next) return nullptr;
    current_ = next;
    return current_;
}

// The comparison is exact and case-sensitive: "GOBLINE" passes, but "Human" or an empty text does
// not.
bool knownRace(std::string_view race) {
    return race == "HUMAN" || race == "ELF" || race == "UNDEAD" || race == "GOBLINE";
}

// The fallback is returned as given, without a range check, so the caller must pass a usable
// level; the Zero stage passes at least 1.
int castleLevelOr(std::string_view text, int fallback) {
    return parseCastleLevel(text).value_or(fallback);
}

bool mayMarkDone(Vaultmere::LoadStatus status) {
    // Testing for the one good status, not for the bad ones, means a status added later is refused
    // until it is allowed here.
    return status == Vaultmere::LoadStatus::Loaded;
}

std::optional<DeckNames> deckToRestore(const DeckNames& saved, const DeckNames& kept) {
    const auto empty = [](const std::string& n) { return n.empty(); };
    // The kept deck is tested first: with even one of its eight names empty nothing is restored,
    // however incomplete the saved deck is.
    if (std::any_of(kept.begin(), kept.end(), empty)) return std::nullopt;
    // A saved deck with all eight slots filled wins over the kept one, even when they differ, so a
    // finished refill is not undone.
    if (std::none_of(saved.begin(), saved.end(), empty)) return std::nullopt;
    // The kept deck is returned whole, not merged: if the player had refilled three slots, those
    // choices are replaced along with the five empty ones.
    return kept;
}

} // namespace tt::tutorial
