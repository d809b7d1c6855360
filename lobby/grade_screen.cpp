/*
 * Builds the lobby's grade badge and the ladder popup it opens. Tapping the badge climbs to its
 * canvas and calls openGradeLadder, which lays out the rows from ladderRows while the popup is
 * hidden, then sets `move` so that GradeChange::update finishes the job on later frames.
 * GradeChange and LadderScroll share the list content's anchored position: one scrolls it to the
 * player's row, the other drags it and hides rows out of sight. Rows are found by child index, so
 * the order in which the content is filled must match ladderRowIndex.
 */
#include "lobby/grade_screen.h"

#include <algorithm>
#include <array>

#include "lobby/small_popups.h"
#include "ui/kit.h"

namespace tt {

namespace {

// Layout of the ladder on the 1080 x 1920 canvas, in one place: rows 200 units apart, so about seven
// show at once in the list.
constexpr eng::Vec2 kBoardSize{960, 1660};
constexpr eng::Vec2 kListSize{900, 1400};
constexpr float kListY = -70;
constexpr float kUpperHeight = 90, kDownerHeight = 60;
constexpr float kRowPitch = 200, kRowHeight = 186;
// Within this distance of its target the new-grade scroll counts as arrived.
constexpr float kArrived = 100;

// The time-chip column: a start figure and the step per bronze, silver and gold grade, set here as a
// template sets its values.
constexpr LadderTimeChips kLadderChips{10, {1, 2, 3}};

// `back` fills the thumbs-up box, `icons` its two side bars, `figure` the number in it, and `line`
// the thin strips at the row's top and bottom.
struct MetalColours {
    eng::Color back, icons, figure, line;
};
// Indexed by the Metal value, as is kBadgeArt below, so both tables must keep the order of that
// enum.
const std::array<MetalColours, 3> kMetalColours = {{
    {eng::Color::rgb8(11, 55, 20), eng::Color::rgb8(10, 52, 18), eng::Color::rgb8(209, 137, 95),
     eng::Color::rgb8(176, 114, 77)},
    {eng::Color::rgb8(23, 49, 77), eng::Color::rgb8(20, 46, 64), eng::Color::rgb8(185, 185, 185),
     eng::Color::rgb8(123, 123, 123)},
    {eng::Color::rgb8(92, 0, 0), eng::Color::rgb8(85, 0, 0), eng::Color::rgb8(255, 223, 59),
     eng::Color::rgb8(176, 155, 77)},
}};
const char* const kBadgeArt[3] = {"Grade/Bronze", "Grade/Silver", "Grade/Gold"};

// 90 + 75 * 200 + 60 = 15150 units; less the 1400 the list shows, the content can scroll 13750.
float listHeight() {
    return kUpperHeight + kGradeCount * kRowPitch + kDownerHeight;
}

// A child of the list content, placed from the content's top edge.
eng::Object& listItem(eng::Object& content, const std::string& name, float top, float height) {
    eng::Object& o = content.world().createObject(name, &content);
    auto& rt = o.addComponent<eng::RectTransform>();
    rt.anchorMin = rt.anchorMax = {0.5f, 1};
    rt.pivot = {0.5f, 1};
    rt.sizeDelta = {kListSize.x - 20, height};
    // Anchor and pivot both sit on the content's top edge, so `top` counts downwards and becomes a
    // negative y.
    rt.anchoredPosition = {0, -top};
    return o;
}

// Nothing inside the list takes a touch: the list itself takes the drags, and rows scrolled out of
// sight cannot cover the controls around it.
void noTouch(eng::Object& o) {
    for (auto* g : o.getComponentsInChildren<eng::Graphic>(true))
        g->raycastTarget = false;
}

// Drags the list content up and down, within its ends, and shows only the rows whose middle is in
// sight: the list draws clipped, and a row scrolled out of it must not take touches or lie over the
// popup's title.
class LadderScroll : public eng::PointerHandler {
  public:
    eng::ObjectRef content;
    float maxY = 0;
    void lateUpdate() override { cull(); }
    // Switches whole rows on and off, the header and footer included. The marks and the badge are
    // switched as children of a row, so their state survives while the row is hidden. Hidden rows
    // are still measured here, which is how they come back. A row goes as soon as its middle
    // leaves the list, even if part of it would still show.
    void cull() {
        eng::Object* c = content.get();
        if (!c) return;
        const eng::Rect view = eng::screenRectOf(object());
        for (int i = 0; i < c->childCount(); ++i) {
            eng::Object* row = c->child(i);
            const float mid = eng::screenRectOf(*row).center().y;
            const bool inSight = mid >= view.y && mid <= view.y + view.h;
            if (row->activeSelf() != inSight) row->setActive(inSight);
        }
    }
    bool handlesDrag() const override { return true; }
    void beginDrag(const eng::PointerEvent& e) override { last_ = e.position.y; }
    // Moves the content by the pointer's travel since the last event. `last_` follows the pointer
    // even when the content is held at an end, so turning back moves the list at once.
    void drag(const eng::PointerEvent& e) override {
        eng::Object* c = content.get();
        if (!c) return;
        auto* rt = c->getComponent<eng::RectTransform>();
        rt->anchoredPosition.y = std::clamp(rt->anchoredPosition.y + e.position.y - last_, 0.f, maxY);
        last_ = e.position.y;
    }

  private:
    float last_ = 0;
};

// Makes one row at its fixed place: grade 75 starts 90 units down, grade 74 at 290, grade 1 at
// 14890. The child names "Grade", "MyMark" and "NewMark" are looked up by GradeChange::update and
// must stay as they are.
eng::Object& buildRow(eng::Object& content, const LadderRow& r) {
    const MetalColours& mc = kMetalColours[static_cast<std::size_t>(r.metal)];
    eng::Object& row =
        listItem(content, "grade" + std::to_string(r.grade),
                 kUpperHeight + static_cast<float>(kGradeCount - r.grade) * kRowPitch, kRowHeight);
    row.addComponent<eng::Image>().color = eng::Color::rgb8(36, 40, 50);
    eng::Object& mark =
        ui::panel(row, "MyMark", {kListSize.x - 20, kRowHeight}, {0, 0}, eng::Color::rgb8(255, 214, 90, 70));
    mark.setActive(false);

    // New-grade mode hides and shows this holder, not the badge in it, so that works even when the
    // badge template yields nothing.
    eng::Object& holder = content.world().createObject("Grade", &row);
    auto& hr = holder.addComponent<eng::RectTransform>();
    hr.sizeDelta = {150, 150};
    hr.anchoredPosition = {-340, 0};
    if (eng::Object* badge = content.world().instantiate(badgePath(r.grade), &holder)) {
        badge->setName("Grade");
        badge->setSiblingIndex(0);
        badge->setActive(true);
    }

    eng::Object& thumbs = ui::panel(row, "ThumbsUpBack", {250, 90}, {-110, -12}, mc.back);
    eng::Object& figure =
        ui::text(thumbs, "Text", std::to_string(r.thumbsUp), {240, 90}, {0, 0}, 44, mc.figure);
    figure.getComponent<eng::RectTransform>()->stretch();
    ui::panel(thumbs, "ThumbsUp1", {14, 90}, {-118, 0}, mc.icons);
    ui::panel(thumbs, "ThumbsUp2", {14, 90}, {118, 0}, mc.icons);
    eng::Object& fresh =
        ui::caption(row, "NewMark", "grade.new", {300, 46}, {-110, 62}, 32, eng::Color::rgb8(255, 214, 90));
    fresh.setActive(false);

    eng::Object& reward = ui::panel(row, "BattleReward", {420, 100}, {225, -12}, eng::Color::clear());
    // Bronze has an empty multiplier and is shown as "x1"; the three boxes of a row carry the same
    // label.
    const std::string label = r.multiplier.empty() ? std::string("x1") : std::string(r.multiplier);
    const std::pair<const char*, eng::Color> kinds[] = {{"BronzBack", eng::Color::rgb8(176, 114, 77)},
                                                        {"SilverBack", eng::Color::rgb8(185, 185, 185)},
                                                        {"GoldBack", ui::kGold}};
    // The 90-wide boxes stand at -155, -55 and 45, so the last ends at 90, exactly where the
    // 120-wide chip box centred on 150 begins.
    float x = -155;
    for (const auto& [name, colour] : kinds) {
        eng::Object& b = ui::panel(reward, name, {90, 70}, {x, 0}, colour);
        ui::text(b, "Text", label, {90, 70}, {0, 0}, 34, ui::kButtonInk)
            .getComponent<eng::RectTransform>()
            ->stretch();
        x += 100;
    }
    eng::Object& chips = ui::panel(reward, "TimeChipBack", {120, 70}, {150, 0}, ui::kInlay);
    ui::text(chips, "Text", std::to_string(r.timeChips), {120, 70}, {0, 0}, 36)
        .getComponent<eng::RectTransform>()
        ->stretch();
    ui::panel(row, "line", {kListSize.x - 40, 4}, {0, -kRowHeight / 2 + 4}, mc.line);
    ui::panel(row, "shine", {kListSize.x - 40, 3}, {0, kRowHeight / 2 - 4}, mc.line);
    noTouch(row);
    return row;
}

} // namespace

void registerGradeTemplates(eng::World& world) {
    for (int g = 1; g <= kGradeCount; ++g) {
        const std::string path = badgePath(g);
        // Skipping known paths makes repeated calls harmless and leaves a template registered
        // earlier in place.
        if (world.templates().has(path)) continue;
        // `g` is captured by value because the builder runs later, when the loop is over.
        world.templates().add(path, [g](eng::World&, eng::Object& root) {
            root.addComponent<eng::RectTransform>().stretch();
            auto& img = root.addComponent<eng::Image>(kBadgeArt[static_cast<std::size_t>(metalOf(g))]);
            img.preserveAspect = true;
            img.raycastTarget = false;
            eng::Object& n = ui::text(root, "Number", std::to_string(g), {0, 0}, {0, 0}, 40, ui::kButtonInk);
            auto& nr = *n.getComponent<eng::RectTransform>();
            nr.stretch();
            nr.setOffsetMax({0, -30}); // on the medal, below its ribbon
            // Copies start hidden, so whoever instantiates a badge has to activate it.
            root.setActive(false);
        });
    }
}

long long lobbyRating(eng::World& world) {
    const LobbySv* lobby = findLobbySv(world);
    return lobby ? lobby->record().TTAN : 0;
}

// ------------------------------------------------------------------------------------------ badge

void GradeChecker::enabled() {
    registerGradeTemplates(world());
    if (!LobbySv) LobbySv = eng::Ref<tt::LobbySv>(findLobbySv(world()));
    // The badge is rebuilt at each showing, so a rating that changed while it was hidden is picked
    // up.
    if (eng::Object* old = object().child(0)) world().destroy(*old);
    // Without a lobby service the rating counts as 0, and the badge is that of the grade the rule
    // gives for 0.
    gradeNum = rule.gradeOf(LobbySv ? LobbySv.get()->record().TTAN : 0);
    if (eng::Object* badge = world().instantiate(badgePath(gradeNum), &object())) badge->setActive(true);
}

eng::Object& placeGradeBadge(eng::World& world, eng::Object& spot) {
    if (eng::Object* old = spot.findChild(kGradeBadgeObject)) world.destroy(*old);
    // Created inactive and switched on at the end, so GradeChecker::enabled runs once the object
    // is complete.
    eng::Object& badge = world.createObject(kGradeBadgeObject, &spot, false);
    badge.addComponent<eng::RectTransform>().stretch();
    // An invisible image gives the button its touch surface, since the image of the badge template
    // takes no touches.
    badge.addComponent<eng::Image>().color = eng::Color::clear();
    // The listener holds a reference that can go empty, not the object itself, so a tap after the
    // badge is gone does nothing.
    badge.addComponent<eng::Button>().onClick->addListener([ref = eng::ObjectRef(&badge)] {
        eng::Object* b = ref.get();
        if (!b) return;
        // Climbs to the nearest ancestor with a Canvas, or to the topmost object if there is none.
        eng::Object* canvas = b;
        while (canvas->parent() && !canvas->getComponent<eng::Canvas>())
            canvas = canvas->parent();
        openGradeLadder(b->world(), *canvas);
    });
    badge.addComponent<GradeChecker>();
    badge.setActive(true);
    return badge;
}

// ------------------------------------------------------------------------------------------ ladder

float GradeChange::contentYFor(int grade) const {
    grade = std::clamp(grade, 1, kGradeCount);
    const float rowTop = kUpperHeight + static_cast<float>(kGradeCount - grade) * kRowPitch;
    // Puts the row's middle at the list's middle, 700 units down. Grade 40 starts at 7090, giving
    // 7090 + 100 - 700 = 6490. Grade 75 would give -510 and is held at 0; grade 1 would give 14290
    // and is held at 13750.
    return std::clamp(rowTop + kRowPitch / 2 - kListSize.y / 2, 0.f, listHeight() - kListSize.y);
}

eng::Object* GradeChange::rowOf(int grade) const {
    eng::Object* c = Content.get();
    return c ? c->child(ladderRowIndex(grade)) : nullptr;
}

// Does work only while `move` is set. In normal mode the first call marks the player's row and
// stops; in new-grade mode each call scrolls a step until the row is near, then reveals its badge
// and marks.
void GradeChange::update() {
    if (!move) return;
    eng::Object* row = rowOf(gradeNum);
    eng::Object* c = Content.get();
    if (!row || !c) {
        move = false;
        return;
    }
    if (!newGrade) {
        row->findChild("MyMark")->setActive(true);
        move = false;
        return;
    }
    auto* rt = c->getComponent<eng::RectTransform>();
    const float target = contentYFor(gradeNum);
    const float step = speed * world().deltaTime();
    const float y = rt->anchoredPosition.y;
    // The min and max stop the step from overshooting in either direction, however long the frame
    // was.
    rt->anchoredPosition = {0, y < target ? std::min(target, y + step) : std::max(target, y - step)};
    // Arrival counts from less than 100 units away, half a row, so the list may come to rest
    // slightly off the exact target.
    if (std::abs(rt->anchoredPosition.y - target) >= kArrived) return;
    row->findChild("Grade")->setActive(true);
    row->findChild("MyMark")->setActive(true);
    row->findChild("NewMark")->setActive(true);
    move = false;
}

void GradeChange::Close() {
    if (newGrade && endNewGrade) {
        // Taken out of the member before it runs, so a second Close during the follow-up cannot
        // run it again. The popup still exists while it runs and is destroyed afterwards.
        auto next = std::move(endNewGrade);
        endNewGrade = nullptr;
        next();
    }
    world().destroy(object());
}

eng::Object& openGradeLadder(eng::World& world, eng::Object& canvas, std::function<void()> onNewGradeClosed) {
    registerGradeTemplates(world);
    eng::Object& root = ui::popupRoot(canvas, kGradeLadderPopup);
    // Kept hidden until the last line, so nothing shows or updates while the ladder is half built.
    root.setActive(false);
    auto& ladder = root.addComponent<GradeChange>();
    addPopupSounds(root);
    eng::Object& board = ui::panel(root, "Board", kBoardSize, {0, 0}, eng::Color::white(), "UI/panel");
    ui::caption(board, "Title", "grade.title", {640, 100}, {0, kBoardSize.y / 2 - 80}, 56);
    ui::iconButton(board, "CloseButton", "Icon/Close", {100, 100},
                   {kBoardSize.x / 2 - 80, kBoardSize.y / 2 - 80}, [ref = eng::Ref<GradeChange>(&ladder)] {
                       if (GradeChange* g = ref.get()) g->Close();
                   });

    eng::Object& list = ui::panel(board, "Scroll", kListSize, {0, kListY}, eng::Color::rgb8(28, 31, 40));
    auto& drag = list.addComponent<LadderScroll>();
    list.addComponent<eng::ScrollView>().interactable = false; // clips the rows; the drags are LadderScroll's
    eng::Object& content = world.createObject("Content", &list);
    auto& cr = content.addComponent<eng::RectTransform>();
    cr.anchorMin = cr.anchorMax = {0.5f, 1};
    cr.pivot = {0.5f, 1};
    cr.sizeDelta = {kListSize.x, listHeight()};
    list.getComponent<eng::ScrollView>()->content = eng::ObjectRef(&content);
    drag.content = eng::ObjectRef(&content);
    // The far end of the drag, 13750, is the same limit contentYFor clamps to; the two must agree.
    drag.maxY = listHeight() - kListSize.y;

    // Upper, grade 75 ... grade 1, Downer: the row of grade N is child 76 - N.
    eng::Object& upper = listItem(content, "Upper", 0, kUpperHeight);
    ui::caption(upper, "ThumbsUp", "grade.column.thumbsUp", {250, 80}, {-110, 0}, 30, ui::kMutedInk);
    ui::caption(upper, "Reward", "grade.column.reward", {290, 80}, {170, 0}, 30, ui::kMutedInk);
    ui::caption(upper, "TimeChip", "grade.column.timeChips", {130, 80}, {375, 0}, 30, ui::kMutedInk);
    noTouch(upper);
    const auto rows = ladderRows(kGradeRule, kLadderChips);
    // ladderRows gives grade 1 first, so it is walked backwards to make grade 75 the child right
    // after Upper.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        buildRow(content, *it);
    noTouch(listItem(content, "Downer", kUpperHeight + kGradeCount * kRowPitch, kDownerHeight));

    ladder.Content = eng::ObjectRef(&content);
    ladder.Scroll = eng::ObjectRef(&list);
    ladder.gradeNum = gradeOfRating(lobbyRating(world));
    // Must be read before the next line, since the function's state is unspecified once it has
    // been moved from.
    ladder.newGrade = static_cast<bool>(onNewGradeClosed);
    ladder.endNewGrade = std::move(onNewGradeClosed);
    if (ladder.newGrade) {
        // The new row's badge appears when the scroll reaches it.
        if (eng::Object* row = ladder.rowOf(ladder.gradeNum)) row->findChild("Grade")->setActive(false);
        // Starts at the top of the ladder, so the scroll runs down from grade 75 to the player's
        // row.
        cr.anchoredPosition = {0, 0};
    } else {
        cr.anchoredPosition = {0, ladder.contentYFor(ladder.gradeNum)};
    }
    // Needed in normal mode too: the list already stands on the row, but its mark is switched on
    // by the first update.
    ladder.move = true;
    // Hides the rows out of sight before the popup appears, rather than leaving that to the first
    // lateUpdate.
    drag.cull();
    root.setActive(true);
    return root;
}

} // namespace tt
