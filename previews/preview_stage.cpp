/*
 * Plays out a scripted mini-battle on a small board: pieces keep their own lives and health bars,
 * the stage root holds tiles, walk, footprints and banners, and a scene script orders the steps. A
 * walk goes walkFrom(), which names the walker and marks its tiles, then walkTo(), which moves the
 * goal and starts the stage's frame-by-frame walk; arrival hands kFinishRun back to the script. A
 * blow goes strike() for the animation, then takeBlow() for the lives, and a lethal one is
 * reported to the actor's controller by operation name. A tile counts as occupied while it has a
 * child, so parenting a move object to a tile is what blocks it for footprints.
 */
#include "previews/preview_stage.h"

#include <algorithm>
#include <cmath>

#include "battle/ranged_shot.h"
#include "battle/toy_pack.h"
#include "battle/unit_looks.h"
#include "battle/unit_markers.h"
#include "engine/animator.h"
#include "engine/object.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "engine/world.h"

namespace tt {

namespace {

constexpr float kSnapReach = 0.7f;     // a move object this close to a tile stands on it
constexpr float kNumberHeight = 1.47f; // the damage number floats at this height
constexpr float kBannerSeconds = 1.2f;
constexpr float kBannerMargin = 10; // between the turn banner and the window's top edge
// Closer than this, walkStep() puts the walker exactly on its goal, so the next frame measures a
// distance of zero and ends the walk.
constexpr float kWalkArrive = 0.06f;

eng::Animator* animatorOf(eng::Object* o) {
    return o ? o->getComponent<eng::Animator>() : nullptr;
}

eng::Color rgb(int r, int g, int b, int a = 255) {
    return eng::Color::rgb8(r, g, b, a);
}

// A null object or one without an Image is passed over, so findChild() results can be handed in
// unchecked; setSize() and setText() work the same way.
void paint(eng::Object* o, eng::Color c) {
    if (!o) return;
    if (auto* i = o->getComponent<eng::Image>()) i->color = c;
}

void setSize(eng::Object* o, eng::Vec2 size) {
    if (!o) return;
    if (auto* r = o->getComponent<eng::RectTransform>()) r->sizeDelta = size;
}

void setText(eng::Object* o, const std::string& s) {
    if (!o) return;
    // Both text kinds are tried because the helper serves the damage number as well as the turn
    // banner.
    if (auto* t = o->getComponent<eng::WorldText>()) t->text = s;
    if (auto* t = o->getComponent<eng::Text>()) t->text = s;
}

} // namespace

void faceFlat(eng::Object& who, eng::Vec3 target) {
    eng::Vec3 p = who.transform().position();
    eng::Vec3 d{target.x - p.x, 0, target.z - p.z};
    // The limit is on the squared length: 1e-10 means closer than 0.00001 on the ground plane,
    // where there is no heading to take. Non-finite differences are refused too, so they never
    // reach the rotation.
    if (!std::isfinite(d.x) || !std::isfinite(d.z) || d.x * d.x + d.z * d.z < 1e-10f) return;
    who.transform().lookAtFlat(target);
}

// ---- ToyCam ----

void ToyCam::enabled() {
    eng::Object* m = move.get();
    if (m) {
        // Showing the actor brings its move object back, seats it on the nearest tile in reach,
        // then sizes and colours the bar for the side.
        m->setActive(true);
        snap();
        eng::Object* health = m->findChild("Healthbar/Health");
        if (health) {
            if (auto* r = health->getComponent<eng::RectTransform>()) {
                r->anchoredPosition = {0, 20};
                r->sizeDelta = {50, 10};
            }
            setSize(health->findChild("guageBack"), {46, 6});
            setSize(health->findChild("guage"), {46, 6});
        }
        eng::Object* back = m->findChild("Healthbar/Background");
        // A TeamDir other than 1 or -1 keeps the colours the bar already has.
        if (TeamDir == 1) {
            paint(health, rgb(124, 68, 68));
            paint(back, rgb(124, 68, 68));
            paint(healthColor.get(), rgb(214, 23, 1));
        } else if (TeamDir == -1) {
            paint(health, rgb(79, 85, 126));
            paint(back, rgb(79, 85, 126));
            paint(healthColor.get(), rgb(0, 182, 238));
        }
        if (health) paint(health->findChild("guageBack"), rgb(0, 0, 0, 202));
    }
    // The bar jumps straight to the current lives, with no draining: 30 of 120 gives 0.25. The
    // test keeps a firstLives of 0 from dividing by zero.
    setFill(firstLives > 0 ? float(lives) / float(firstLives) : 0.f);
}

void ToyCam::disabled() {
    // A bar cut off halfway does not resume its slide; enabled() sets it from the lives instead.
    draining_ = rising_ = false;
}

void ToyCam::snap() {
    // Seats the move object on a tile of the board. Needs the tile table filled by buildBoard():
    // with empty entries no tile matches and the object stays where it is.
    eng::Object* m = move.get();
    tt::ControllerCam* board = ControllerCam.get();
    if (!m || !board) return;
    for (int x = 0; x < tt::ControllerCam::kColumns; ++x)
        for (int z = 0; z < tt::ControllerCam::kRows; ++z) {
            eng::Object* tile = board->placeTile[x][z].get();
            if (!tile) continue;
            // The position is read afresh for each tile, so once the object has been seated, the
            // tiles after it are compared with its new place and not the old one.
            if (eng::distance(tile->transform().position(), m->transform().position()) < kSnapReach) {
                // Becoming the tile's child is what marks the tile as occupied for markTile() and
                // the ray footprints. The local pose then lays the object flat, a hair above the
                // tile.
                m->setParent(tile, false);
                m->transform().localPosition = {0, 0.00315f, 0};
                m->transform().localRotation = eng::Quat::angleAxis(-90, eng::Vec3::right());
            }
        }
}

float ToyCam::fill() const {
    if (auto* i = healthColor.get() ? healthColor->getComponent<eng::Image>() : nullptr)
        return i->fillAmount();
    // Without a fill image the bar reads as empty.
    return 0;
}

void ToyCam::setFill(float f) {
    if (auto* i = healthColor.get() ? healthColor->getComponent<eng::Image>() : nullptr) i->setFill(f);
}

void ToyCam::note(const std::string& what) {
    if (tt::ControllerCam* board = ControllerCam.get()) board->record(what);
}

void ToyCam::reSet() {
    // livePer is left alone: update() reads it only while draining_ or rising_ is set, and the
    // hits and heals that set those flags set livePer first.
    setFill(1);
    lives = firstLives;
    dead_ = false;
    draining_ = rising_ = false;
}

void ToyCam::revive(float fraction) {
    dead_ = false;
    // The fraction of the lives is cut to a whole number while the bar shows the fraction itself:
    // 0.5 of 75 leaves 37 lives under a half-full bar.
    lives = int(float(firstLives) * fraction);
    livePer = fraction;
    setFill(fraction);
    draining_ = rising_ = false;
    note("revive " + object().name() + " " + std::to_string(lives));
}

void ToyCam::attacked(int dmg, eng::ObjectRef target) {
    // An actor dies once: a blow that lands after its fall changes nothing.
    if (dead_) return;
    {
        // The clip is picked before anything changes, since the shield is cleared further down.
        // The shield is tested first, so a blow it absorbs sounds like damage even when it would
        // have been lethal.
        const bool survives = dmg < lives;
        const std::string& clip = shield                          ? damagedSound
                                  : survives && AttackedSoundBool ? attackedSound
                                  : survives                      ? damagedSound
                                                                  : deathSound;
        looks::play(object(), clip);
    }
    // A blow equal to the remaining lives is lethal: with 30 lives, 29 leaves 1 and 30 brings the
    // fall.
    if (dmg < lives) {
        if (eng::Object* t = target.get()) faceFlat(object(), t->transform().position());
        // The shield takes one blow whatever its size, for a single life, with no "Hit" trigger,
        // damage number or change to the bar.
        if (shield) {
            shield = false;
            lives -= 1;
            note("shield " + object().name());
            return;
        }
        if (auto* a = animatorOf(&object())) a->setTrigger("Hit");
        lives -= dmg;
        // The target for the bar, which update() then slides toward: 200 lives hit for 50 gives
        // 0.75.
        livePer = firstLives > 0 ? float(lives) / float(firstLives) : 0.f;
        eng::Vec3 p = object().transform().position();
        // Under the stage root, so a number still floating goes with the stage when the popup closes.
        tt::ControllerCam* board = ControllerCam.get();
        // A missing template costs the floating number and nothing else; the hit still counts and
        // the bar still drains.
        if (world().templates().has(kDamageBoxTemplate))
            if (eng::Object* box = world().instantiate(kDamageBoxTemplate, {p.x, kNumberHeight, p.z},
                                                       eng::Quat{}, board ? &board->object() : nullptr)) {
                setText(box->findChild("damageNum"), "-" + std::to_string(dmg));
                // It faces the stage's own camera, not the lobby's.
                if (auto* face = box->getComponent<damageBox>(); face && board)
                    if (eng::Object* c = board->object().findChild("PreviewCamera")) face->MainCamera = c;
                box->setActive(true);
            }
        // The two flags exclude each other, so a hit during a heal turns the bar round from where
        // it is.
        draining_ = true;
        rising_ = false;
        note("hit " + object().name() + " -" + std::to_string(dmg));
        return;
    }
    if (shield) {
        shield = false;
        lives -= 1;
        note("shield " + object().name());
        return;
    }
    livePer = 0;
    // The result may fall below zero, as 30 lives hit for 50 gives -20; dead_ is what tells that
    // the actor has fallen.
    lives -= dmg;
    dead_ = true;
    draining_ = true;
    rising_ = false;
    note("hit " + object().name() + " -" + std::to_string(dmg));
    note("death " + object().name());
    // Sent last, with dead_ and the lives already settled, so a handler sees the finished state
    // and nothing here overwrites what it does.
    if (eng::Object* c = controller.get())
        c->send(ui::opName<&PreviewScript::death>(), eng::ObjectRef(&object()));
}

void ToyCam::healed(int heal) {
    // Lives stop at firstLives: 80 of 100 healed by 30 ends at 100 with livePer 1. dead_ is not
    // touched; revive(), reSet() and ElfHeal() clear it.
    int l = lives + heal;
    if (l < firstLives) {
        lives = l;
        livePer = float(l) / float(firstLives);
    } else {
        lives = firstLives;
        livePer = 1;
    }
    rising_ = true;
    draining_ = false;
    note("heal " + object().name() + " " + std::to_string(lives));
}

void ToyCam::ElfHeal() {
    // Full lives at once: the bar is set directly instead of rising to it as after healed().
    lives = firstLives;
    livePer = 1;
    dead_ = false;
    setFill(1);
    draining_ = rising_ = false;
}

void ToyCam::update() {
    const float t = world().deltaTime();
    float f = fill();
    if (draining_) {
        if (f > livePer) {
            // The speed is the share of the bar missing at the goal, so a full bar reaches any
            // goal in about a second. From 0.75 to 0.5 it falls by 0.5 a second and takes half a
            // second.
            f -= (1 - livePer) * t;
            // The floor keeps a long frame from carrying the bar past its goal.
            setFill(std::max(f, std::min(livePer, 1.f)));
        }
        if (fill() <= livePer) draining_ = false;
    }
    if (rising_) {
        // A heal rises at a fixed 0.1 a second, much slower than most drains: from 0.5 to 0.8
        // takes three seconds.
        if (f < livePer) setFill(std::min(f + 0.1f * t, livePer));
        if (fill() >= livePer) rising_ = false;
    }
}

void ToyCam::animAttack() {
    // The hit is passed on by operation name, so the script on the controller decides who takes
    // the blow; the actor itself deals no damage here.
    if (eng::Object* c = controller.get()) c->send(ui::opName<&PreviewScript::animAttack>());
    looks::play(object(), attackSound);
    if (eng::Object* hips = object().findChild("Hips_jnt")) looks::play(*hips, weaponSound);
}

void ToyCam::footSoundEffect() {
    looks::play(object(), footSound);
}

void ToyCam::deathEffect() {
    eng::Vec3 p = object().transform().position();
    // A TeamDir other than 1 or -1 has no effect to show, but the actor is still hidden below.
    const char* path = TeamDir == -1 ? "Load/blueDeath" : TeamDir == 1 ? "Load/redDeath" : nullptr;
    if (path && world().templates().has(path)) {
        // Under the stage root, so the effect goes with the stage if it closes first.
        tt::ControllerCam* board = ControllerCam.get();
        eng::Object* fx =
            world().instantiate(path, {p.x, 0.3f, p.z}, eng::Quat{}, board ? &board->object() : nullptr);
        if (fx) fx->setActive(true);
    }
    object().setActive(false);
    // Hidden separately because the move object may still be a child of its tile and would stay on
    // the board with its health bar; after fall() it is under the actor.
    if (eng::Object* m = move.get()) m->setActive(false);
}

// ---- ControllerCam ----

void ControllerCam::started() {
    buildBoard();
}

void ControllerCam::buildBoard() {
    // Runs once, and built_ is set before the pot is looked at, so tilePot has to be assigned
    // before the first call.
    if (built_) return;
    built_ = true;
    eng::Object* pot = tilePot.get();
    if (!pot) return;
    // Tiles are found by name, column digit then row digit: "37" is column 3, row 7. One digit
    // each is enough for 9 by 8. A tile that is not found leaves its entry empty, and tileAt()
    // then gives nullptr.
    for (int x = 0; x < kColumns; ++x)
        for (int z = 0; z < kRows; ++z)
            for (int i = 0; i < pot->childCount(); ++i)
                if (eng::Object* c = pot->child(i); c && c->name() == std::to_string(x) + std::to_string(z)) {
                    placeTile[x][z] = c;
                    break;
                }
}

eng::Object* ControllerCam::tileAt(int x, int z) const {
    if (x < 0 || z < 0 || x >= kColumns || z >= kRows) return nullptr;
    return placeTile[x][z].get();
}

void ControllerCam::record(std::string what) {
    journal_.push_back({world().time(), std::move(what)});
    while (journal_.size() > kJournalLength)
        journal_.pop_front();
}

void ControllerCam::startMove() {
    walking_ = true;
    // A step of zero time turns the walker and starts its run at once, without waiting for
    // update(). If it already stands on the goal, the walk ends here and kFinishRun is sent before
    // startMove() returns.
    walkStep(0);
}

void ControllerCam::update() {
    if (walking_) walkStep(world().deltaTime());
}

void ControllerCam::walkStep(float dt) {
    eng::Object* toyObj = MovingToy.get();
    eng::Object* dest = MovingMove.get();
    // If the walker or its goal is gone the walk just stops: kFinishRun is not sent, so the
    // script's next step does not follow.
    if (!toyObj || !dest) {
        walking_ = false;
        return;
    }
    eng::Vec3 from = toyObj->transform().position(), to = dest->transform().position();
    eng::Vec3 d = to - from;
    const float dist = (d).length();
    eng::Animator* a = animatorOf(toyObj);
    if (dist > 0.00001f) {
        if (a) a->setBool("Run", true);
        faceFlat(*toyObj, to);
        if (dist < kWalkArrive) {
            toyObj->transform().setPosition(to);
        } else {
            // With speed 0.8 the walker covers 1.6 units a second, or 0.08 in a frame of 0.05 s.
            // Capping the step at the remaining distance prevents overshooting.
            const float stepLen = std::min(dist, speed * 2 * dt);
            toyObj->transform().setPosition(from + d * (stepLen / dist));
        }
        // Even a frame that lands on the goal returns here; the arrival is handled on the next
        // one, when the distance is zero.
        return;
    }
    if (a) a->setBool("Run", false);
    // Cleared before the hand-off, so a handler of kFinishRun can start another walk without
    // having it switched off again.
    walking_ = false;
    record("arrive " + toyObj->name());
    ui::send(object(), kFinishRun);
}

void ControllerCam::disabled() {
    walking_ = false;
}

void ControllerCam::destroyed() {
    // Banners are children of the window and not of the stage, so they have to be destroyed by
    // hand.
    for (auto& b : banners_)
        if (eng::Object* o = b.get()) world().destroy(*o);
    banners_.clear();
}

void ControllerCam::clearFootSigns() {
    for (auto& f : footSign)
        if (eng::Object* o = f.get()) world().destroy(*o);
    footSign.clear();
}

void ControllerCam::markTile(int cx, int cz) {
    eng::Object* tile = tileAt(cx, cz);
    if (!tile || tile->childCount() > 0) return;
    if (!world().templates().has(kMoveSignTemplate)) return;
    // The sign is parented to the stage and not to the tile, so a footprint does not make its tile
    // count as occupied.
    eng::Object* sign =
        world().instantiate(kMoveSignTemplate, tile->transform().position(), eng::Quat{}, &object());
    if (!sign) return;
    // The foot is turned toward the walker's move object, that is, back to where the walk begins.
    if (eng::Object* foot = sign->findChild("foot"); foot && MovingMove.get())
        faceFlat(*foot, MovingMove->transform().position());
    sign->setActive(true);
    footSign.emplace_back(sign);
}

namespace {
// Where the footprints start from: the walker's tile, its reach and its side.
struct Origin {
    int x, z, md, side;
};
Origin originOf(const ControllerCam& c) {
    const eng::Object* m = c.MovingMove.get();
    const tt::ToyCam* t = c.ToyCam.get();
    // With no ToyCam the reach is 0, which leaves the pawn, king and ray loops with nothing to
    // mark.
    return {m ? m->transform().tileX() : 0, m ? m->transform().tileZ() : 0, t ? t->moveDistance : 0,
            t ? t->TeamDir : 1};
}
} // namespace

void ControllerCam::PawnTile() {
    Origin o = originOf(*this);
    // One row ahead on the walker's own side: with a reach of 1 from x 4, the tiles at x 3, 4 and
    // 5 in row z + side.
    for (int i = -o.md; i <= 2 * o.md - 1; ++i)
        if (o.x + i >= 0 && o.x + i <= CubeX && o.z + o.side >= 0 && o.z + o.side <= CubeZ)
            markTile(o.x + i, o.z + o.side);
}

void ControllerCam::KingTile() {
    Origin o = originOf(*this);
    // A reach of 1 gives the three by three block around the walker. Its own tile is in the loop
    // too, but markTile() turns it down while the move object is parented there.
    for (int a = -o.md; a <= 2 * o.md - 1; ++a)
        for (int b = -o.md; b <= 2 * o.md - 1; ++b)
            if (o.x + a >= 0 && o.x + a <= CubeX && o.z + b >= 0 && o.z + b <= CubeZ)
                markTile(o.x + a, o.z + b);
}

namespace {
void rays(ControllerCam& c, std::initializer_list<std::pair<int, int>> dirs,
          void (*markFn)(ControllerCam&, int, int), bool (*occupied)(ControllerCam&, int, int)) {
    Origin o = originOf(c);
    // Each direction is followed up to the reach and ends at the first occupied tile, which stays
    // unmarked: from (0, 0) with reach 3 and a piece on (2, 0), the ray along x marks (1, 0)
    // alone. Counting starts at 1 because the walker's own move object would otherwise stop every
    // ray at once.
    for (auto [a, b] : dirs)
        for (int k = 1; k <= o.md; ++k) {
            int cx = o.x + k * a, cz = o.z + k * b;
            if (cx < 0 || cx > c.CubeX || cz < 0 || cz > c.CubeZ) continue;
            if (occupied(c, cx, cz)) break;
            markFn(c, cx, cz);
        }
}
} // namespace

// Variadic so that the braced pairs, commas included, arrive as one list. The lambdas capture
// nothing, which lets them convert to the plain function pointers rays() takes.
#define TT_PREVIEW_RAYS(...)                                                                                 \
    rays(                                                                                                    \
        *this, {__VA_ARGS__}, [](ControllerCam& c, int x, int z) { c.markTile(x, z); },                      \
        [](ControllerCam& c, int x, int z) {                                                                 \
            eng::Object* t = c.tileAt(x, z);                                                                 \
            return t && t->childCount() > 0;                                                                 \
        })

void ControllerCam::RookTile() {
    TT_PREVIEW_RAYS({1, 0}, {-1, 0}, {0, 1}, {0, -1});
}
void ControllerCam::BishopTile() {
    TT_PREVIEW_RAYS({1, 1}, {1, -1}, {-1, 1}, {-1, -1});
}
void ControllerCam::QueenTile() {
    TT_PREVIEW_RAYS({1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1});
}
#undef TT_PREVIEW_RAYS

void ControllerCam::KnightTile() {
    Origin o = originOf(*this);
    // dx and dz are read as pairs by index. The walker's moveDistance plays no part and pieces in
    // between do not block: from (0, 0) just (1, 2) and (2, 1) are on the board.
    for (int k = 0; k < 8; ++k) {
        int cx = o.x + dx[k], cz = o.z + dz[k];
        if (cx >= 0 && cx <= CubeX && cz >= 0 && cz <= CubeZ) markTile(cx, cz);
    }
}

void ControllerCam::banner(bool red, int turn) {
    const char* path = red ? "Load/RedTurn" : "Load/BlueTurn";
    // Recorded before the window and template are checked, so the journal tells of the turn even
    // when no banner can be shown.
    record(std::string("banner ") + (red ? "red " : "blue ") + std::to_string(turn));
    eng::Object* w = window.get();
    if (!w || !world().templates().has(path)) return;
    eng::Object* b = world().instantiate(path, w);
    if (!b) return;
    // A timer already on the template is reused, so the banner does not end up with two.
    auto* timer = b->getComponent<RealTimeDestroy>();
    if (!timer) timer = &b->addComponent<RealTimeDestroy>();
    timer->time = kBannerSeconds;
    setText(b->findChild("CenterText"), std::to_string(turn));
    // Along the window's top edge, over the strip of sky above the board: never over the units.
    if (auto* r = b->getComponent<eng::RectTransform>()) {
        r->anchorMin = r->anchorMax = {0.5f, 1};
        r->pivot = {0.5f, 1};
        r->anchoredPosition = {0, -kBannerMargin};
    }
    b->setActive(true);
    // Banners that ran out leave empty handles; dropping them here keeps the list from growing
    // with each loop of the story.
    std::erase_if(banners_, [](const eng::ObjectRef& r) { return !r.get(); });
    banners_.emplace_back(b);
}

eng::Object* ControllerCam::notice(const std::string& path) {
    // Logs the part after the last slash. Without a slash rfind() gives npos, which plus 1 wraps
    // to 0, so the whole path is logged.
    record("notice " + path.substr(path.rfind('/') + 1));
    eng::Object* w = window.get();
    if (!w || !world().templates().has(path)) return nullptr;
    eng::Object* b = world().instantiate(path, w);
    if (!b) return nullptr;
    auto* timer = b->getComponent<RealTimeDestroy>();
    if (!timer) timer = &b->addComponent<RealTimeDestroy>();
    timer->time = kBannerSeconds;
    if (auto* r = b->getComponent<eng::RectTransform>()) r->anchoredPosition = {0, 0};
    b->setActive(true);
    std::erase_if(banners_, [](const eng::ObjectRef& r) { return !r.get(); });
    banners_.emplace_back(b);
    return b;
}

// ---- PreviewScript ----

ControllerCam& PreviewScript::stage() const {
    // The script has to sit on the same object as the ControllerCam: the pointer is dereferenced
    // unchecked.
    return *object().getComponent<ControllerCam>();
}

ToyCam* PreviewScript::cam(eng::Object* actor) {
    return actor ? actor->getComponent<ToyCam>() : nullptr;
}

void PreviewScript::enabled() {
    // Taken once, before the first step moves anyone; later showings keep these poses, since by
    // then the actors may stand anywhere.
    if (poses_.empty())
        for (eng::Object* a : actors())
            if (a)
                poses_.push_back(
                    {eng::ObjectRef(a), a->transform().localPosition, a->transform().localRotation});
    // Shown again after a hide: the story starts over from a clean board instead of waiting on steps
    // that were cut off.
    if (shownBefore_) resetAll();
    shownBefore_ = true;
    if (openingDelay() > 0)
        callLater(openingStep(), openingDelay());
    else
        call(openingStep());
}

void PreviewScript::disabled() {
    // Pending steps go first, so none of them fires into a hidden stage.
    cancelCalls();
    // A shot in flight is dropped: shown again, its launcher would otherwise fire once more.
    for (eng::Object* a : actors())
        if (eng::Object* launcher = a ? a->findChild("shooter") : nullptr) launcher->setActive(false);
    if (auto* s = object().getComponent<ControllerCam>()) {
        s->clearFootSigns();
        // With no walker set, walkStep() gives up instead of finishing the old walk.
        s->MovingToy = {};
    }
}

void PreviewScript::redTurn() {
    stage().banner(true, Turn);
}
void PreviewScript::blueTurn() {
    stage().banner(false, Turn);
}

void PreviewScript::playSound(const std::string& clip) {
    looks::play(object(), clip);
}

void PreviewScript::enter(std::initializer_list<eng::Object*> who) {
    playSound(openSound);
    for (eng::Object* a : who)
        if (a) {
            a->setActive(true);
            stage().record("enter " + a->name());
        }
}

void PreviewScript::strike(eng::Object* attacker, eng::Object* victim, std::string_view key) {
    // Starts the attack without taking any lives; the damage comes separately, through takeBlow().
    // The key is kept in AttackTarget to tell which blow of the story is under way.
    if (!attacker) return;
    if (auto* a = animatorOf(attacker)) a->setTrigger("Attack");
    if (victim) faceFlat(*attacker, victim->transform().position());
    AttackTarget = key;
    stage().record("strike " + attacker->name() + " " + std::string(key));
}

void PreviewScript::takeBlow(eng::Object* victim, eng::Object* attacker) {
    ToyCam* v = cam(victim);
    ToyCam* a = cam(attacker);
    // The damage is the attacker's own, and the attacker is passed along so that a surviving
    // victim can turn to face it. Nothing happens unless both carry a ToyCam.
    if (v && a) v->attacked(a->damage, eng::ObjectRef(attacker));
}

void PreviewScript::shoot(eng::Object* attacker, eng::Object* victim) {
    fire(attacker ? attacker->findChild("shooter") : nullptr, victim);
}

void PreviewScript::fire(eng::Object* launcher, eng::Object* victim) {
    auto* s = launcher ? launcher->getComponent<shooter>() : nullptr;
    if (!s || !victim) return;
    // Switching the launcher off and on is what makes it fire again, and the target is set in
    // between so that the new shot starts with it.
    launcher->setActive(false);
    s->target = victim;
    launcher->setActive(true);
    if (eng::Object* shot = s->shootJect.get()) shot->setParent(&object(), true);
    stage().record("arrow " + victim->name());
}

void PreviewScript::walkFrom(eng::Object* walker, void (ControllerCam::*footprints)()) {
    ToyCam* c = cam(walker);
    if (!c) return;
    ControllerCam& board = stage();
    // These three are set before the footprints are called, because the tile methods read the
    // start tile, reach and side from them.
    board.MovingToy = walker;
    board.MovingMove = c->move;
    board.ToyCam = c;
    if (!footprints) return;
    (board.*footprints)();
    board.record("footprints " + walker->name() + " " + std::to_string(board.footSign.size()));
}

void PreviewScript::walkTo(eng::Object* spot) {
    ControllerCam& board = stage();
    // The footprints go even when there turns out to be nowhere to walk.
    board.clearFootSigns();
    eng::Object* mv = board.MovingMove.get();
    if (!mv || !spot) return;
    // Moving to the new spot frees the old tile. It also takes the goal out from under the walker,
    // should it be there, as it would otherwise move along with it.
    mv->setParent(spot, true);
    eng::Vec3 p = spot->transform().position();
    // Truncation gives the tile's whole coordinates: a spot at x 3.7 puts the goal at 3.
    mv->transform().setPosition(
        {float(eng::truncToInt(p.x)), mv->transform().position().y, float(eng::truncToInt(p.z))});
    if (eng::Object* t = board.MovingToy.get()) faceFlat(*t, mv->transform().position());
    board.startMove();
}

void PreviewScript::fall(eng::Object* actor) {
    if (!actor) return;
    if (auto* a = animatorOf(actor)) a->setBool("Death", true);
    // Taking the move object off its tile frees that tile for the footprints of others.
    if (ToyCam* c = cam(actor); c && c->move.get()) c->move->setParent(actor, true);
}

void PreviewScript::resetActor(eng::Object* actor) {
    if (!actor) return;
    // The actor is left hidden; enter() shows it again, and ToyCam::enabled() then seats its move
    // object on the tile under it.
    actor->setActive(false);
    if (eng::Object* launcher = actor->findChild("shooter")) launcher->setActive(false);
    ToyCam* c = cam(actor);
    if (c) {
        c->reSet();
        if (eng::Object* m = c->move.get()) {
            m->setParent(actor, true);
            m->setActive(false);
        }
    }
    // Actors without a remembered pose stay where they are.
    for (const Pose& p : poses_)
        if (p.actor.get() == actor) {
            actor->transform().localPosition = p.position;
            actor->transform().localRotation = p.rotation;
            if (c && c->move.get()) {
                // Zeroed after the move object was parented to the actor, so it comes home with it
                // and snap() can find the starting tile.
                c->move->transform().localPosition = {};
                c->move->transform().localRotation = {};
            }
        }
}

void PreviewScript::restTurn(eng::Object* actor) {
    for (const Pose& p : poses_)
        if (actor && p.actor.get() == actor) actor->transform().localRotation = p.rotation;
}

void PreviewScript::resetAll() {
    stage().clearFootSigns();
    resetProps();
    for (eng::Object* a : actors())
        resetActor(a);
    stage().record("reset");
}

} // namespace tt
