/*
 * Shows a player's public profile as a popup card, opened by tapping the nickname in the lobby
 * header. A tap runs openUser(), which takes the name from the lobby record; openProfileCards()
 * looks up the player's id by that name and reads the public rows for it. profileOfRow() checks
 * each row and turns it into plain display values, and buildProfileCard() draws those without
 * touching the row again. Row words that select a picture are first matched against fixed tables,
 * and an unknown word gets the neutral picture. The id found is kept in the opener for the next
 * tap.
 */
#include "lobby/profile_card.h"

#include <cctype>

#include "lobby/deck_rules.h"
#include "lobby/grade_ladder.h"
#include "lobby/grade_screen.h"
#include "lobby/lobby_scene.h"
#include "lobby/lobby_sv.h"
#include "lobby/small_popups.h"
#include "records/toys.h"
#include "services/backend/world_client.h"
#include "ui/kit.h"
#include "ui/scenes.h"

namespace tt {

namespace {

// These words are joined with "Slot", "Lv" and "Tag" to form column names, such as "firstSlot".
// Index k here and in kSlotChildren must mean the same slot.
constexpr std::array<const char*, 8> kSlotWords = {"first", "second", "third",   "fourth",
                                                   "fifth", "sixth",  "seventh", "eighth"};
constexpr std::array<const char*, 8> kSlotChildren = {"First", "Second", "Third",   "Fourth",
                                                      "Fifth", "Sixth",  "Seventh", "Eighth"};
// Read with the same index as kProfileFigures, so both lists must keep the same order and length,
// or a figure appears under the wrong label.
constexpr std::array<const char*, 8> kFigureLabels = {"profile.thumbUp", "profile.maxThumbUp", "profile.win",
                                                      "profile.loose",   "profile.draw",       "profile.gold",
                                                      "profile.silver",  "profile.bronz"};

// A figure as shown: the whole number, or "-" when the column holds anything else.
std::string figure(const backend::Json& row, const char* column) {
    const std::optional<std::int32_t> v = backend::columnInt(row, column);
    // The test is on the optional and not on the number, so a real 0 shows as "0" and not as "-".
    return v ? std::to_string(*v) : "-";
}

std::string levelText(const backend::Json& row, const std::string& column) {
    // A level of 7 reads "LV 7"; an unreadable one reads "LV -".
    return "LV " + figure(row, column.c_str());
}

// The castle of a race word of the fixed table (either case, locked form too).
std::string castlePicture(std::string word) {
    for (char& c : word)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::optional<int> race = raceIndex(word);
    return race ? "Castle/" + std::string(kRaceWords[static_cast<std::size_t>(*race)]) : kNeutralPicture;
}

// The picture of a toy of the fixed table; the name is the table's spelling, never the row's.
std::string toyPicture(const std::string& name) {
    const Vaultmere::ToyInfo* toy = Vaultmere::findToy(name);
    return toy ? "Common_Toy/SquarePic/" + std::string(toy->name) : kNeutralPicture;
}

// The grade of the fixed table named `word`, if any.
const ui::GradeTint* gradeOf(const std::string& word) {
    for (const ui::GradeTint& g : ui::kGradeTints)
        if (g.word == word) return &g;
    return nullptr;
}

// ---- layout (the 1080 x 1920 lobby canvas) ----------------------------------------------------------------
constexpr eng::Vec2 kBoardSize{960, 1560};
constexpr eng::Vec2 kSlotSize{200, 230};
constexpr float kSlotPitchX = 222, kSlotTopY = -150, kSlotPitchY = 250;
constexpr float kFigureTopY = 380, kFigurePitch = 64;

} // namespace

// Returns either a finished profile or a problem text. Each early return leaves out.profile empty,
// which is what the caller tests.
ProfileRead profileOfRow(const backend::Json& row) {
    ProfileRead out;
    if (!row.is_object()) {
        out.problem = "the row is not an object";
        return out;
    }
    Profile p;
    p.nickname = backend::columnText(row, "nickname");
    if (p.nickname.empty()) {
        out.problem = "the row has no nickname";
        return out;
    }
    std::vector<std::string> needed(kProfileFigures.begin(), kProfileFigures.end());
    needed.insert(needed.end(), {"castle", "castleLV"});
    // Eight slots with three parts each add 24 columns to the figures and the two castle columns.
    for (const char* w : kSlotWords)
        for (const char* part : {"Slot", "Lv", "Tag"})
            needed.push_back(std::string(w) + part);
    // Only the presence of a column is required. One that exists but holds no whole number passes
    // here and later shows as "-", while a missing one rejects the row.
    for (const std::string& column : needed)
        if (!row.contains(column)) {
            out.problem = "the row has no column " + column;
            return out;
        }
    for (std::size_t i = 0; i < kProfileFigures.size(); ++i)
        p.figures[i] = figure(row, kProfileFigures[i]);
    p.castle = castlePicture(backend::columnText(row, "castle"));
    p.castleLevel = levelText(row, "castleLV");
    for (std::size_t k = 0; k < kSlotWords.size(); ++k) {
        const std::string w = kSlotWords[k];
        ProfileSlot& s = p.slots[k];
        s.picture = toyPicture(backend::columnText(row, w + "Slot"));
        const ui::GradeTint* grade = gradeOf(backend::columnText(row, w + "Tag"));
        s.mark = grade ? "Glyph/" + std::string(grade->word) : kNeutralPicture;
        // With an unknown grade word the tint stays unset, and buildSlot() falls back to the
        // card's inlay colour.
        if (grade) s.tint = grade->color;
        s.level = levelText(row, w + "Lv");
    }
    // An unreadable total leaves the grade unset, so the card shows the neutral picture where the
    // badge would be. The rest of the profile is still returned.
    if (const std::optional<std::int32_t> total = backend::columnInt(row, "thumbUp"))
        p.grade = kGradeRule.gradeOf(*total);
    out.profile = std::move(p);
    return out;
}

// ---- the card ------------------------------------------------------------------------------------------

void UserInfo::Out() {
    // Only starts the closing; the object stays alive until Closed() destroys it.
    ui::startClosing(object());
}

void UserInfo::Closed() {
    world().destroy(object());
}

namespace {

eng::Object& picture(eng::Object& parent, const std::string& name, eng::Vec2 size, eng::Vec2 offset,
                     const std::string& sprite) {
    eng::Object& o = ui::panel(parent, name, size, offset, eng::Color::white(), sprite);
    auto& img = *o.getComponent<eng::Image>();
    img.preserveAspect = true;
    // Pictures are decoration, so they are kept from catching taps.
    img.raycastTarget = false;
    return o;
}

void buildSlot(eng::Object& holder, std::size_t k, const ProfileSlot& s) {
    // Four slots to a row, centred on the holder: columns 0 to 3 land at -333, -111, 111 and 333.
    // Slot k = 5 is column 1 of the second row, so x = -111 and y = -150 - 250 = -400.
    const float x = (static_cast<float>(k % 4) - 1.5f) * kSlotPitchX;
    const float y = kSlotTopY - static_cast<float>(k / 4) * kSlotPitchY;
    eng::Object& slot = ui::panel(holder, kSlotChildren[k], kSlotSize, {x, y}, eng::Color::clear());
    // The back takes the grade's tint; a word outside the table leaves it in the card's own colour.
    eng::Object& ability =
        ui::panel(slot, "ability", kSlotSize, {0, 0}, s.tint.value_or(ui::kInlay), "UI/panel");
    picture(slot, "picture", {150, 150}, {0, 10}, s.picture);
    picture(ability, "mark", {56, 56}, {-62, 80}, s.mark);
    eng::Object& level = ui::panel(slot, "level", {180, 44}, {0, -88}, eng::Color::clear());
    ui::text(level, "level", s.level, {180, 44}, {0, 0}, 30);
    // Runs last so that it reaches the panels and pictures created above; one added after this
    // loop would keep its own raycast setting.
    for (eng::Image* im : slot.getComponentsInChildren<eng::Image>(true))
        im->raycastTarget = false;
}

} // namespace

eng::Object& buildProfileCard(eng::Object& canvas, const Profile& profile) {
    eng::Object& root = ui::popupRoot(canvas, kProfileCard);
    // The root stays inactive until the last control is in place, so a half-built card is not
    // shown.
    root.setActive(false);
    auto& card = root.addComponent<UserInfo>();
    addPopupSounds(root);
    // The Close action holds this reference and tests it on each click, which avoids keeping a raw
    // pointer to the component.
    const eng::Ref<UserInfo> self(&card);
    eng::Object& board = ui::panel(root, "Board", kBoardSize, {0, 0}, eng::Color::white(), "UI/panel");
    const float top = kBoardSize.y / 2;
    ui::caption(board, "Title", "profile.title", {800, 80}, {0, top - 70}, 48, ui::kButton);

    // The badge of the total's grade, beside the nickname.
    eng::Object& gradeBack =
        ui::panel(board, "GradeBack", {170, 170}, {-340, top - 210}, ui::kInlay, "UI/panel");
    eng::Object& gradeSpot = ui::panel(gradeBack, "Grade", {150, 150}, {0, 0}, eng::Color::clear());
    if (profile.grade) {
        // The templates are registered before instantiate() asks for one by its path. If it
        // returns nothing, the badge spot stays empty and the card is still built.
        registerGradeTemplates(canvas.world());
        card.gradeNum = *profile.grade;
        if (eng::Object* badge = canvas.world().instantiate(badgePath(*profile.grade), &gradeSpot))
            badge->setActive(true);
    } else {
        picture(gradeSpot, "Unknown", {120, 120}, {0, 0}, kNeutralPicture);
    }
    ui::text(board, "Nick", profile.nickname, {600, 90}, {90, top - 210}, 56);

    // The figures in two columns: the results on the left, the tickets and the castle on the right.
    for (std::size_t i = 0; i < profile.figures.size(); ++i) {
        // The first five figures go left, the rest right, where the row count restarts: index 4
        // sits at y = 380 - 4 * 64 = 124, and index 6 at 380 - 64 = 316.
        const bool right = i >= 5;
        const float x = right ? 230.f : -230.f;
        const float y = kFigureTopY - static_cast<float>(right ? i - 5 : i) * kFigurePitch;
        ui::caption(board, std::string(kProfileFigures[i]) + "Label", kFigureLabels[i], {250, 54},
                    {x - 90, y}, 32, ui::kMutedInk);
        ui::text(board, kProfileFigures[i], profile.figures[i], {170, 54}, {x + 130, y}, 36);
    }
    // Three rows down the right column and 20 units more, 380 - 192 - 20 = 168, which clears the
    // three ticket figures above it.
    const float castleY = kFigureTopY - 3 * kFigurePitch - 20;
    picture(board, "castle", {110, 110}, {160, castleY}, profile.castle);
    ui::text(board, "castleLV", profile.castleLevel, {170, 54}, {330, castleY}, 36);

    ui::caption(board, "DeckTitle", "profile.deck", {800, 60}, {0, kSlotTopY + 160}, 36, ui::kMutedInk);
    eng::Object& toySlot = ui::panel(board, "toySlot", {kBoardSize.x, 520}, {0, 0}, eng::Color::clear());
    // The holder is invisible but wide, so its image must not take taps meant for what lies
    // beneath it.
    toySlot.getComponent<eng::Image>()->raycastTarget = false;
    for (std::size_t k = 0; k < profile.slots.size(); ++k)
        buildSlot(toySlot, k, profile.slots[k]);

    ui::button(board, "Close", "profile.close", {320, 110}, {0, -top + 90}, {ui::Face::Flat, ui::kButton},
               [self] {
                   if (UserInfo* c = self.get()) c->Out();
               });
    root.setActive(true);
    return root;
}

// gamerId is both input and output: an id the caller already has is used when the lookup brings no
// new one. The returned pointers do not own the cards, which are destroyed through their own
// Closed().
std::vector<eng::Object*> openProfileCards(eng::World& world, const std::string& nickname,
                                           std::string& gamerId) {
    std::vector<eng::Object*> cards;
    eng::Object* canvas = world.find(ui::kLobbyCanvas);
    if (!canvas || !backend::hasClient(world)) {
        world.log().warning("profile card: no lobby canvas or no back-end client");
        return cards;
    }
    backend::Client& be = backend::client(world);
    // The lookup: the last row found wins. A failure keeps the id found before.
    const backend::Reply found = be.gamerIdByNickname(nickname);
    if (found.ok()) {
        // Rows with an empty "inDate" are skipped, so they cannot wipe an id found in an earlier
        // row.
        for (const backend::Json& row : backend::replyRows(found))
            if (std::string id = backend::columnText(row, "inDate"); !id.empty()) gamerId = std::move(id);
    } else {
        world.log().info("profile card: the nickname lookup failed (" + found.status + ")");
    }
    // Still empty means that neither this lookup nor an earlier one gave an id, so there is
    // nothing to read.
    if (gamerId.empty()) return cards;
    const backend::Reply read = be.readPublicRows("userWindow", gamerId);
    if (!read.ok()) {
        world.log().info("profile card: the public row could not be read (" + read.status + ")");
        return cards;
    }
    // Each readable row gets its own card. A row with a problem is logged and skipped without
    // stopping the ones after it.
    for (const backend::Json& row : backend::replyRows(read)) {
        ProfileRead p = profileOfRow(row);
        if (!p.profile) {
            world.log().warning("profile card: " + p.problem + "; no card");
            continue;
        }
        cards.push_back(&buildProfileCard(*canvas, *p.profile));
    }
    return cards;
}

eng::Object* openProfileCard(eng::World& world, const std::string& nickname) {
    // The id starts empty on each call, so unlike openUser() this cannot fall back on an earlier
    // one: a failed lookup returns nullptr.
    std::string id;
    std::vector<eng::Object*> cards = openProfileCards(world, nickname, id);
    return cards.empty() ? nullptr : cards.back();
}

void UserInfoOpen::openUser() {
    const LobbySv* lobby = findLobbySv(world());
    // InDate is passed by reference and keeps the last id found, so a later tap can still open the
    // card when the nickname lookup fails. Without a lobby service the name is empty, but the call
    // is still made.
    const std::vector<eng::Object*> cards =
        openProfileCards(world(), lobby ? lobby->record().userName : std::string(), InDate);
    // Refers to the last card built, or to nothing when none was, which also drops the reference
    // from an earlier tap.
    status = cards.empty() ? eng::ObjectRef() : cards.back()->ref();
}

void registerProfileCard(eng::World& world) {
    addLobbyContent(world, kLobbySceneContent, [](eng::World& w, eng::Object& canvas) {
        eng::Object* nick = canvas.findChild("Scaler/HeaderMain/Nickname");
        if (!nick) {
            w.log().error("profile card: the lobby header has no nickname");
            return;
        }
        // The "Profile" child created below doubles as the mark that this header is already set
        // up, so a second run adds no second button.
        if (nick->findChild("Profile")) return; // registered twice
        // A clear button over the nickname, drawn over it, so a tap on the name opens the card.
        eng::Object& b = w.createObject("Profile", nick);
        b.addComponent<eng::RectTransform>().stretch();
        // The clear image gives the button an area to tap while the nickname beneath stays
        // visible.
        b.addComponent<eng::Image>().color = eng::Color::clear();
        auto& opener = b.addComponent<UserInfoOpen>();
        b.addComponent<eng::Button>().onClick->addListener([self = eng::Ref<UserInfoOpen>(&opener)] {
            if (UserInfoOpen* o = self.get()) o->openUser();
        });
    });
}

} // namespace tt
