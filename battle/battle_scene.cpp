/*
 * Builds the battle scene in code: the templates that a match instantiates by path, and the fixed
 * objects such as camera, tiles, castles, hub and battle screen. registerBattleScene registers
 * both with the World; the scene's builder, buildBattle, then makes the objects, links them to the
 * hub and runs the registered scene parts. The hub object stays inactive throughout and is
 * switched on as the last step, so it starts with its links set. Parts sit in a list kept on the
 * World, each under a name, and a later part of the same name takes the earlier one's place.
 */
#include "battle/battle_scene.h"

#include <array>
#include <memory>
#include <vector>

#include "battle/battle_chat.h"
#include "battle/battle_dialogs.h"
#include "battle/battle_hub.h"
#include "battle/battle_screen.h"
#include "battle/castle_hub.h"
#include "battle/castle_shot.h"
#include "battle/chat_filter_hooks.h"
#include "battle/count_hub.h"
#include "battle/dash_board_hub.h"
#include "battle/obstacles.h"
#include "battle/reward_hub.h"
#include "battle/tile_cell.h"
#include "battle/toy.h"
#include "battle/toy_magazine.h"
#include "battle/toy_pack.h"
#include "battle/toy_sv.h"
#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "records/captions.h"
#include "records/log_consol.h"
#include "records/sound.h"
#include "rules/obstacle_layout.h"
#include "services/rooms/room_view.h"

namespace tt {
namespace {

// Notices, banners and cost markers remove themselves after a while.
class TimedRemoval : public eng::Component {
  public:
    explicit TimedRemoval(float s = 1.5f) : seconds(s) {}
    TimedRemoval(const TimedRemoval&) = default;
    float seconds;
    // The countdown starts when the component is enabled, not when it is added, so an object built
    // inactive keeps its full time until it is switched on.
    void enabled() override { world().destroy(object(), seconds); }
};

// One extra build step for the scene. The name is the key by which addBattleScenePart finds and
// replaces it.
struct ScenePart {
    std::string name;
    BattleScenePart build;
};
// Held as a service of the World, so parts registered before the scene is built are still there
// when buildBattle asks for them.
struct ScenePartList {
    std::vector<ScenePart> parts;
};

eng::Object& child(eng::World& w, eng::Object& parent, const std::string& name, bool active = true) {
    return w.createObject(name, &parent, active);
}

eng::Object& textChild(eng::World& w, eng::Object& parent, const std::string& name,
                       const std::string& text = {}) {
    auto& o = child(w, parent, name);
    o.addComponent<eng::RectTransform>();
    o.addComponent<eng::Text>(text);
    return o;
}

// An image drawn as a fill, for the energy and health bars. It does not catch the pointer, so a
// tap on a bar reaches what lies behind it.
eng::Object& barChild(eng::World& w, eng::Object& parent, const std::string& name) {
    auto& o = child(w, parent, name);
    o.addComponent<eng::RectTransform>();
    auto& img = o.addComponent<eng::Image>();
    img.filled = true;
    img.raycastTarget = false;
    return o;
}

// Makes an object clickable and sends the click to the target as the operation named by op. The
// name is plain text, so the compiler does not notice when it and the receiving component drift
// apart. A rectangle or image already present is kept, which lets a caller set size and colour
// first; the Button itself is added on each call, so call this once per object.
void button(eng::Object& o, eng::Object& target, const std::string& op, eng::Arg arg = {}) {
    if (!o.getComponent<eng::RectTransform>()) o.addComponent<eng::RectTransform>();
    if (!o.getComponent<eng::Image>()) o.addComponent<eng::Image>();
    o.addComponent<eng::Button>().onClick->add(target.ref(), op, std::move(arg));
}

// A button with its caption on it, in the World's language.
eng::Object& captioned(eng::World& w, eng::Object& o, std::string_view key, int fontSize = 40) {
    // Call sites often nest this inside button(), so it runs first, on a bare object; button()
    // then finds the rectangle and does not add a second one.
    if (!o.getComponent<eng::RectTransform>()) o.addComponent<eng::RectTransform>();
    auto& cap = child(w, o, "Caption");
    // The caption is a child stretched over the whole button, so it follows whatever size the
    // layout gives the button.
    cap.addComponent<eng::RectTransform>().stretch();
    auto& t = Vaultmere::captionLabel(cap, key);
    t.fontSize = fontSize;
    return o;
}

eng::Object& rectChild(eng::World& w, eng::Object& parent, const std::string& name, eng::Vec2 pos,
                       eng::Vec2 size) {
    auto& o = child(w, parent, name);
    auto& rt = o.addComponent<eng::RectTransform>();
    rt.anchoredPosition = pos;
    rt.sizeDelta = size;
    return o;
}

// Takes a caption key, not the words themselves; captionLabel finds the text for it. Use textChild
// for text that the code writes at run time.
eng::Object& captionText(eng::World& w, eng::Object& parent, const std::string& name, std::string_view key,
                         eng::Vec2 pos, eng::Vec2 size, int fontSize) {
    auto& o = rectChild(w, parent, name, pos, size);
    Vaultmere::captionLabel(o, key).fontSize = fontSize;
    return o;
}

// Gives the object a coloured image, reusing one that is there. Calling it again overwrites both
// the colour and the pointer setting, so a second call without the last argument makes the image
// catch taps again.
eng::Image& backing(eng::Object& o, eng::Color c, bool catchesPointer = true) {
    auto* img = o.getComponent<eng::Image>();
    if (!img) img = &o.addComponent<eng::Image>();
    img->color = c;
    img->raycastTarget = catchesPointer;
    return *img;
}

// A dialog over the battle: a dimmed backdrop over the whole screen (it takes every tap that misses the
// dialog), a centred panel with a title and a line of text; the buttons follow as the root's children.
void dialogFrame(eng::World& w, eng::Object& root, std::string_view title, std::string_view body) {
    root.addComponent<eng::RectTransform>().stretch();
    backing(root, eng::Color::rgb8(0, 0, 0, 160));
    backing(rectChild(w, root, "Panel", {0, 0}, {860, 560}), eng::Color::rgb8(40, 46, 62));
    captionText(w, root, "Title", title, {0, 170}, {780, 80}, 52);
    // An empty body leaves the object out altogether, as in the opponent-left dialog, which has a
    // title only; a lookup of "Body" finds nothing there.
    if (!body.empty()) captionText(w, root, "Body", body, {0, 40}, {780, 130}, 36);
}

// The click goes to the dialog's root, so op has to be an operation that a component on the root
// handles. At x of -200 and 200 with a width of 340 the two buttons cover -370 to -30 and 30 to
// 370, which leaves a gap of 60 and stays inside the 860 wide panel.
void dialogButton(eng::World& w, eng::Object& root, const char* name, std::string_view key, float x,
                  eng::Color c, const std::string& op) {
    auto& b = rectChild(w, root, name, {x, -170}, {340, 120});
    // The colour goes on before button(), which keeps an image it finds.
    backing(b, c);
    button(b, root, op);
    captioned(w, b, key, 42);
}

// Built on the first call and then shared by all the dialogs, which is why it is handed out as
// const: a change for one dialog would be a change for the others.
std::shared_ptr<const eng::AnimatorController> closingController() {
    static const auto c = [] {
        auto a = std::make_shared<eng::AnimatorController>("dialog");
        a->addState("Open", 0.2f);
        a->addState("Close", 0.25f);
        // The event sits at the full length of the Close state, 0.25 seconds, so "Closed" is
        // raised when the closing animation has run out. Change the two numbers together.
        a->addEvent("Close", 0.25f, "Closed");
        a->onBool("close", true, "Close", "Open");
        return a;
    }();
    return c;
}

// One controller shared by the board's tiles. The trigger names "green" and "red" are the ones
// that the hub's input code passes to looks::trigger; each flash lasts 0.5 seconds and falls back
// to Idle, while Heal loops until its flag is cleared.
std::shared_ptr<const eng::AnimatorController> tileController() {
    static const auto c = [] {
        auto a = std::make_shared<eng::AnimatorController>("tile");
        a->addState("Idle", 1, true);
        a->addState("Green", 0.5f);
        a->addState("Red", 0.5f);
        a->addState("Heal", 1, true);
        a->onTrigger("green", "Green");
        a->onTrigger("red", "Red");
        a->thenTo("Green", "Idle");
        a->thenTo("Red", "Idle");
        a->onBool("heal", true, "Heal");
        // Clearing the flag leads back to Idle from Heal alone, so a tile with the flag down is
        // not pulled out of a green or red flash.
        a->onBool("heal", false, "Idle", "Heal");
        return a;
    }();
    return c;
}

// Makes a new controller on each call, with a looping Idle and one 0.4 second state per trigger
// that returns to Idle. A trigger's name is also its state's name. An empty list gives Idle alone,
// as for the castle's turret.
std::shared_ptr<const eng::AnimatorController> simpleController(const std::string& name,
                                                                const std::vector<std::string>& triggers) {
    auto a = std::make_shared<eng::AnimatorController>(name);
    a->addState("Idle", 1, true);
    for (const auto& t : triggers) {
        a->addState(t, 0.4f);
        a->onTrigger(t, t);
        a->thenTo(t, "Idle");
    }
    return a;
}

// --- templates -----------------------------------------------------------------------------------

// A banner or notice over the board: its caption on a dark strip, gone after `life` seconds.
void notice(eng::World& w, const std::string& path, std::string key, float life) {
    // The builder runs when the template is instantiated, after this function has returned, so
    // life and key are captured by value.
    w.templates().add(path, [life, key](eng::World& world, eng::Object& root) {
        // No backing strip: the board under a banner (the units just placed) stays in sight.
        root.addComponent<eng::RectTransform>().setSize({960, 130});
        auto& title = child(world, root, "Title");
        title.addComponent<eng::RectTransform>().stretch();
        auto& t = Vaultmere::captionLabel(title, key);
        t.fontSize = 60;
        t.outline = true;
        // An empty text laid over the caption, for code that wants to write something of its own
        // into the notice.
        textChild(world, root, "CenterText").getComponent<eng::RectTransform>()->stretch();
        // A life of zero or less adds no timer, and the notice then stays until something else
        // removes it.
        if (life > 0) root.addComponent<TimedRemoval>(life);
    });
}

// Registers the builders for move signs, target marks, banners, notices and the two dialogs.
// Nothing is created here: each lambda runs when its path is instantiated, as opponentLeftFrame
// does with "Load/userOutBattle".
void registerBoardTemplates(eng::World& w) {
    w.templates().add(kMoveSignTemplate, [](eng::World& world, eng::Object& root) {
        root.addComponent<eng::Shape>(eng::ShapeKind::Tile, eng::Color::rgb8(90, 200, 255, 160));
        // The energy label starts hidden, so a move sign shows no cost until the label is switched
        // on.
        auto& num = child(world, root, "EnergyNum", false);
        child(world, num, "Text").addComponent<eng::WorldText>();
        for (const char* edge : {"Left", "Right", "Up", "Down"})
            child(world, num, edge);
        child(world, root, "foot");
        child(world, root, "Square");
    });
    for (const char* path : {"Load/targetSign", "Load/targetSignBig"})
        w.templates().add(path, [](eng::World&, eng::Object& root) {
            root.addComponent<eng::Shape>(eng::ShapeKind::Tile, eng::Color::rgb8(255, 60, 40, 180));
        });
    w.templates().add("Load/electroBox", [](eng::World& world, eng::Object& root) {
        child(world, root, "electrogNum").addComponent<eng::WorldText>();
        root.addComponent<TimedRemoval>(1.0f);
    });
    // A turn banner: whose turn on top, the turn's number (the panel writes it) under it, and the mark of
    // a turn cut short because the side did nothing in its last one.
    for (const auto& banner :
         {std::pair{"Load/RedTurn", "banner.redTurn"}, {"Load/BlueTurn", "banner.blueTurn"}})
        w.templates().add(banner.first, [key = banner.second](eng::World& world, eng::Object& root) {
            // The three lines are stacked without overlap inside the height of 250, which reaches
            // from -125 to 125: the title covers 30 to 110, the number -73 to 23 and the
            // short-turn mark -122 to -78.
            root.addComponent<eng::RectTransform>().setSize({960, 250});
            captionText(world, root, "Title", key, {0, 70}, {900, 80}, 60)
                .getComponent<eng::Text>()
                ->outline = true;
            auto& number = rectChild(world, root, "CenterText", {0, -25}, {900, 96});
            auto& n = number.addComponent<eng::Text>();
            n.fontSize = 76;
            n.outline = true;
            auto& lock = captionText(world, root, "Lock", "banner.shortTurn", {0, -100}, {900, 44}, 34);
            lock.getComponent<eng::Text>()->outline = true;
            lock.setActive(false);
            root.addComponent<TimedRemoval>(1.5f);
        });
    notice(w, "Load/RedAttack", "banner.redAttack", 1.5f);
    notice(w, "Load/BlueAttack", "banner.blueAttack", 1.5f);
    notice(w, "Load/toyPlace", "banner.place", 1.5f);
    // Each name makes both the path and the caption key: "notarget" gives
    // "Load/BattleInfo/notarget" and "banner.notarget". The hub's input code passes such names to
    // showNotice, so a new notice needs its name here and a caption under the matching key.
    for (const char* n : {"sortageEnergy", "notarget", "RestrictArea", "LockOfToys", "EnemyTurn"})
        notice(w, std::string("Load/BattleInfo/") + n, std::string("banner.") + n, 1.5f);
    // The give-up notice; the hub shows the giving-up side's castle and text, at half size.
    w.templates().add("Load/BattleInfo/GiveUp", [](eng::World& world, eng::Object& root) {
        root.addComponent<eng::RectTransform>().setSize({1500, 260});
        for (const char* part : {"castleRed", "castleBlue"}) {
            auto& c = rectChild(world, root, part, {0, 0}, {1500, 260});
            // The strip does not catch the pointer, so the notice blocks no tap while it is up.
            // Both sides' strips are built hidden, and so are both texts below.
            backing(c, eng::Color::rgb8(12, 14, 22, 200), false);
            c.setActive(false);
        }
        // The hub words them with the giving-up player's name; a name is never read as markup.
        for (const char* part : {"CenterTextRed", "CenterTextBlue"}) {
            auto& t = rectChild(world, root, part, {0, 0}, {1440, 200}).addComponent<eng::Text>();
            t.fontSize = 100;
            t.richText = false;
            t.object().setActive(false);
        }
    });
    w.templates().add("Load/giveUpBattle", [](eng::World& world, eng::Object& root) {
        dialogFrame(world, root, "giveUp.title", "giveUp.body");
        root.addComponent<eng::Animator>(closingController());
        // This component receives GoLobby and KeepPlaying, the operations that the two buttons
        // send to the root.
        root.addComponent<userGiveUpBattle>();
        dialogButton(world, root, "Ok", "giveUp.ok", -200, eng::Color::rgb8(170, 64, 60), "GoLobby");
        dialogButton(world, root, "Cancel", "common.cancel", 200, eng::Color::rgb8(90, 100, 130),
                     "KeepPlaying");
    });
    w.templates().add("Load/userOutBattle", [](eng::World& world, eng::Object& root) {
        dialogFrame(world, root, "userOut.title", {});
        root.addComponent<eng::Animator>(closingController());
        auto& d = root.addComponent<userOutBattle>();
        dialogButton(world, root, "Win", "userOut.win", -200, eng::Color::rgb8(70, 160, 90), "GoLobby");
        // Looked up after dialogButton has made the child; any earlier there would be no "Win" to
        // find.
        d.winButton = root.findChild("Win");
        dialogButton(world, root, "Keep", "userOut.keep", 200, eng::Color::rgb8(90, 100, 130), "KeepPlaying");
    });
}

// Registers one map template per race name. The builder does not use the name, so the four maps
// have the same contents: a set of obstacle pieces and all four generators, each switched off. A
// map gets its obstacles from whichever generator is enabled later.
void registerMapTemplates(eng::World& w) {
    for (const char* race : {"Human", "Elf", "Undead", "Goblin"}) {
        w.templates().add(std::string("Map/") + race, [](eng::World& world, eng::Object& root) {
            // The pieces hang under an inactive holder, so none of them shows on the board just
            // because the map was instantiated.
            auto& holder = child(world, root, "Blocks", false);
            std::vector<eng::ObjectRef> big;
            // One block per shape in the obstacle rules. Four point lists are read from each
            // shape, so an entry of bigShapes() has to hold at least four.
            for (std::size_t i = 0; i < bigShapes().size(); ++i) {
                auto& b = child(world, holder, "Block" + std::to_string(i));
                b.addComponent<eng::Shape>(eng::ShapeKind::None, eng::Color::white());
                auto& lock = b.addComponent<tileLock>();
                lock.Pt0List = bigShapes()[i][0];
                lock.Pt1List = bigShapes()[i][1];
                lock.Pt2List = bigShapes()[i][2];
                lock.Pt3List = bigShapes()[i][3];
                // The rock starts hidden under its block, and the lock keeps a link to it for
                // switching it on.
                auto& marker = child(world, b, "Locked", false);
                marker.addComponent<eng::Shape>(eng::ShapeKind::Box, eng::Color::rgb8(120, 110, 100));
                marker.addComponent<eng::Renderer>().mesh = "Board/Rock";
                lock.Locked = marker;
                big.push_back(b);
            }
            // Makes the small one-piece obstacles and returns them in the order of the names, so
            // index 2 of LockedTile is the third name. The captures by reference are fine because
            // the lambda is used only inside this builder.
            auto smallSet = [&](const std::vector<std::string>& names, const char* mesh) {
                std::vector<eng::ObjectRef> out;
                for (const auto& n : names) {
                    auto& s = child(world, holder, n);
                    s.addComponent<eng::Shape>(eng::ShapeKind::Box, eng::Color::rgb8(90, 120, 80));
                    s.addComponent<eng::Renderer>().mesh = mesh;
                    out.push_back(s);
                }
                return out;
            };
            // HumanLocked and UndeadLocked receive references to the same blocks, not copies, so a
            // change one of them makes to a block is seen by the other.
            auto setBig = [&](BigLockGenerator& g) {
                g.LockedTile = big;
                g.setEnabled(false);
            };
            setBig(root.addComponent<HumanLocked>());
            setBig(root.addComponent<UndeadLocked>());
            auto& elf = root.addComponent<ElfLocked>();
            elf.LockedTile = smallSet(
                {"ElfLock0", "ElfLock1", "ElfLock2", "ElfLock3", "ElfLock4", "ElfLock5"}, "Board/Tree");
            elf.setEnabled(false);
            auto& gob = root.addComponent<GoblineLocked>();
            gob.LockedTile = smallSet({"LOCKED", "LOCKED1", "LOCKED2", "LOCKED3", "LOCKED4"}, "Board/Crate");
            gob.setEnabled(false);
        });
    }
}

// What sets one race's castle apart: the word goes into template, mesh and sound paths, the letter
// into the wall's phabet, and the colour onto the figure's shape.
struct RaceLook {
    const char* word;
    char letter;
    eng::Color colour;
};
// The words are parts of paths and have to be spelled the same by whoever asks for a castle. The
// map templates use other spellings, such as "Goblin" beside "GOBLINE" here.
constexpr RaceLook kRaces[] = {{"HUMAN", 'H', {0.8f, 0.8f, 0.9f, 1}},
                               {"ELF", 'E', {0.4f, 0.9f, 0.4f, 1}},
                               {"UNDEAD", 'U', {0.5f, 0.3f, 0.7f, 1}},
                               {"GOBLINE", 'G', {0.8f, 0.6f, 0.2f, 1}}};

// Registers eight castle templates, four races for two sides. The race's word appears twice in a
// path: the Red castle of ELF is "Castle/ELF/Red/ELF".
void registerCastleTemplates(eng::World& w) {
    for (const RaceLook& race : kRaces)
        for (Side side : {Side::Red, Side::Blue}) {
            const std::string word = race.word;
            const std::string path = "Castle/" + word + (side == Side::Red ? "/Red/" : "/Blue/") + word;
            w.templates().add(path, [race, side, word](eng::World& world, eng::Object& root) {
                // Starts inactive, so the wall's fields are filled in before the castle is
                // switched on.
                root.setActive(false);
                // The same tag as the side's scene castle. castleAimFrame compares the tag of the
                // object under the pointer with it to tell a press on the player's own castle.
                root.setTag(std::string(castleTag(side)));
                auto& wall = root.addComponent<CastleWall>();
                wall.phabet = std::string(1, race.letter);
                // The three tiles on which the castle stands, column first and then row: "314" is
                // column 3 of row 14, "30" column 3 of row 0. They surround column 4 on the rows
                // where buildCastle puts the castles, so moving a castle means changing both
                // places.
                wall.castlePot_St = side == Side::Red ? std::vector<std::string>{"314", "414", "514"}
                                                      : std::vector<std::string>{"30", "40", "50"};
                wall.waitingTime = 0.5f;
                wall.WinCollapse = "Sound/Castle/WinCollapse";
                wall.LoseCollapse = "Sound/Castle/LoseCollapse";
                wall.AttackSound = "Sound/Castle/Attacked";
                wall.ShootSound = "Sound/Castle/" + word + "Shoot";
                wall.BulletSound = "Sound/Castle/" + word + "Bullet";
                wall.CastleMat = "CastleMat";
                auto& point = child(world, root, "castlePoint", false);
                // The box is one unit high and its centre is raised by 0.5, so it stands on the
                // ground and does not sink halfway into it.
                point.addComponent<eng::BoxCollider>(eng::Vec3{1, 1, 1}, eng::Vec3{0, 0.5f, 0});
                wall.castlePoint = point;
                auto& figure = child(world, root, "CastleFigure");
                figure.addComponent<eng::Animator>(simpleController("castle", {"Attacked"}));
                auto& model = figure.addComponent<eng::Renderer>();
                model.mesh = "Castle/" + word;
                // The same name as in wall.CastleMat above; rename the two together.
                model.material().name = "CastleMat";
                figure.addComponent<eng::Shape>(eng::ShapeKind::Box, race.colour);
                wall.CastleFigure = figure;
                auto& shooter = child(world, root, "shooter");
                shooter.addComponent<eng::Animator>(simpleController("turret", {}));
                shooter.transform().localPosition = {0, 2, 0};
                wall.shooter = shooter;
                auto& bullet = child(world, root, "bullet", false);
                // The same height as the shooter, so a shot begins where the turret is.
                bullet.transform().localPosition = {0, 2, 0};
                // The shot differs by race: HUMAN and GOBLINE throw a projectile with a sound
                // source, UNDEAD strikes with lightning, and the remaining race, ELF, has a
                // particle effect for its heal.
                if (word == "HUMAN" || word == "GOBLINE") {
                    bullet.addComponent<eng::AudioSource>();
                    bullet.addComponent<CastleBullet>().max_height = 4;
                    bullet.addComponent<eng::Shape>(eng::ShapeKind::Sphere, eng::Color::white());
                } else if (word == "UNDEAD") {
                    bullet.addComponent<UndeadLightNing>();
                    // The bullet is built inactive, so the 3 seconds run from the moment it is
                    // switched on, not from the castle's creation.
                    bullet.addComponent<TimedRemoval>(3.0f);
                } else {
                    bullet.addComponent<eng::ParticleSystem>();
                }
                wall.bullet = bullet;
                child(world, root, "bump", false);
                child(world, root, "wreck", false);
                child(world, root, "castle");
                child(world, root, "CastleWall");
            });
        }
}

// Both registerBattleScene and buildBattle call this, and the second call returns at once. The
// move sign stands for the whole set: if it were registered elsewhere first, none of the others
// would be added.
void registerTemplatesOnce(eng::World& w) {
    if (w.templates().has(kMoveSignTemplate)) return;
    registerBoardTemplates(w);
    registerMapTemplates(w);
    registerCastleTemplates(w);
    // Has its own test because this template may already have been registered by itself.
    if (!w.templates().has(kToyMagazineTemplate)) registerToyMagazineTemplate(w);
    registerToyPack(w);
}

// --- the scene -------------------------------------------------------------------------------------

eng::Object& buildCastle(eng::World& w, Side side, eng::Object& endCanvas) {
    // The side's fixed castle object, with its health bar and heal ball. The race's figure is not
    // part of it; that comes from the templates under "Castle/".
    auto& c = w.createObject(std::string(castleObjectName(side)));
    c.setTag(std::string(castleTag(side)));
    // Both castles stand on column 4, Red on row 14 and Blue on row 0, the middle tile of the
    // three named in the wall's castlePot_St.
    c.transform().localPosition = {4, 0, side == Side::Red ? 14.f : 0.f};
    c.addComponent<eng::AudioSource>();
    auto& hub = c.addComponent<CastleHub>();
    hub.EndCanvas = endCanvas;
    // The bar is a canvas in the world, not on the screen, so it stays with its castle in the
    // camera's view. It starts hidden.
    auto& bar = child(w, c, "castleHealth", false);
    bar.addComponent<eng::Canvas>().mode = eng::Canvas::Mode::World;
    hub.healthLive = barChild(w, bar, "healthLive");
    hub.liveText = textChild(w, bar, "liveText");
    auto& ball = child(w, c, "healBall", false);
    ball.addComponent<eng::ParticleSystem>();
    hub.healBallS = ball;
    return c;
}

// Creates the whole scene in one pass. The order matters: an object has to exist before another is
// linked to it, and the hub is activated only after everything else is in place.
void buildBattle(eng::World& w) {
    registerTemplatesOnce(w);
    const BattleSceneValues& v = kBattleScene;
    Vaultmere::buildSoundSv(w);

    auto& cam = w.createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.addComponent<eng::Camera>();
    // Column 4 centres the view on the castles. The camera stands beyond row 14 and is turned by
    // 180 degrees to look back along the rows, so Red's end is the near one and Blue's the far
    // one.
    cam.transform().setPosition({4, 14, 17});
    cam.transform().setEulerAngles({67, -180, 0});
    // The view is drawn a little smaller and lower than the screen, so the whole board, the far castle
    // included, sits between the top bar and the panel (the view's empty lower part goes under the panel).
    auto& lens = *cam.getComponent<eng::Camera>();
    // The side margins come out as (1 - 0.92) / 2 = 0.04 each. In height the view runs from -0.045
    // to 0.875, which leaves the top eighth of the screen to the bar.
    lens.viewW = lens.viewH = 0.92f;
    lens.viewX = (1 - lens.viewW) / 2;
    lens.viewY = -0.045f;

    // Made before the dashboard, which looks this object up by name further down.
    w.createObject("ToySv").addComponent<ToySv>();

    // The tiles are built under an inactive parent, so they appear together when it is switched on
    // and not one at a time.
    auto& pot = w.createObject("TilePot", nullptr, false);
    for (int x = 0; x <= v.CubeX; ++x)
        for (int z = 0; z <= v.CubeZ; ++z) {
            // The hub sends a tile's name in the MovingToy call, so the names have to come out the
            // same on both players' clients.
            auto& t = w.createObject(tileName(x, z), &pot);
            t.transform().localPosition = {static_cast<float>(x), 0, static_cast<float>(z)};
            // The resting tag of a tile. A move offer replaces it with "pointTile" and
            // boardTouchFrame puts it back; a tile with this tag and no children is taken as free
            // for placement.
            t.setTag("Ground");
            // The thin box is what the pointer's ray hits; without it a tile could be neither
            // tapped nor aimed at.
            t.addComponent<eng::BoxCollider>(eng::Vec3{1, 0.1f, 1});
            t.addComponent<eng::Animator>(tileController());
            t.addComponent<eng::Renderer>().mesh = "Board/Tile";
            // Gives a chequered board: tile 0,0 has an even sum and gets the darker colour, tile
            // 1,0 an odd sum and the lighter one.
            t.addComponent<eng::Shape>(eng::ShapeKind::Tile, (x + z) % 2 ? eng::Color::rgb8(200, 190, 160)
                                                                         : eng::Color::rgb8(180, 170, 140));
            t.addComponent<TileCell>();
            auto& colour = t.addComponent<tileColor>();
            colour.x = x;
            colour.z = z;
        }

    auto& red = w.createObject("RedTeam");
    // The team object needs its own sound source because the hub plays the selection sound on it
    // when an enemy unit's details are shown.
    red.addComponent<eng::AudioSource>();
    auto& blue = w.createObject("BlueTeam");
    blue.addComponent<eng::AudioSource>();

    auto& endCanvas = w.createObject("EndCanvas", nullptr, false);
    endCanvas.addComponent<eng::Canvas>().sortingOrder = 10; // the result screen (reward_hub.h)
    auto& redCastle = buildCastle(w, Side::Red, endCanvas);
    auto& blueCastle = buildCastle(w, Side::Blue, endCanvas);

    auto& redLine = w.createObject("RedLine", nullptr, false);
    auto& blueLine = w.createObject("BlueLine", nullptr, false);

    // Inactive until the last line of this function, so that the hub does not run with half of its
    // links missing.
    auto& hubObject = w.createObject("BattleHub", nullptr, false);
    hubObject.addComponent<rooms::RoomView>("BattleHub");
    auto& hub = hubObject.addComponent<BattleHub>();
    auto& endTerm = child(w, hubObject, "EndTermAct");

    // The battle screen.
    auto& canvas = w.createObject("Canvas", nullptr, false);
    canvas.addComponent<eng::Canvas>();
    backing(child(w, canvas, "TopBar"), eng::Color::rgb8(20, 24, 34, 215), false);
    auto& energyText = textChild(w, canvas, "EnergyText", "24");
    // Created before the energy bar, so it is drawn behind it.
    auto& energyBarBack = barChild(w, canvas, "EnergyBarBack");
    auto& energyBar = barChild(w, canvas, "EnergyBar");
    auto& gauge = child(w, canvas, "ElectroEnergy");
    gauge.addComponent<eng::Animator>(simpleController("gauge", {"moved"}));
    auto& g = gauge.addComponent<GuageHub>();
    g.loadingBar = energyBarBack;
    g.tagetBar = energyBar;
    auto& energySound = child(w, canvas, "EnergySound");
    energySound.addComponent<eng::AudioSource>();

    // One object is the clock's text, its sound source and the home of CountHub, which is why the
    // end-turn buttons below send CloseTurn to it.
    auto& timer = textChild(w, canvas, "Timer", "00:00");
    timer.addComponent<eng::AudioSource>();
    auto& count = timer.addComponent<CountHub>();
    count.time = timer;
    count.TimePot = timer;
    count.BattleHub = &hub;
    count.EndCanvas = endCanvas;
    // Two sets of buttons of which one shows at the start: the first has only the end of the turn,
    // the second adds giving up. CountHub holds links to both.
    auto& two = child(w, canvas, "TwoButton");
    button(captioned(w, child(w, two, "EndTurn"), "battle.endTurn"), timer, "CloseTurn");
    auto& three = child(w, canvas, "ThreeButton", false);
    button(captioned(w, child(w, three, "EndTurn"), "battle.endTurn"), timer, "CloseTurn");
    button(captioned(w, child(w, three, "GiveUp"), "battle.giveUp"), hubObject, "GiveUp");
    count.twoButton = two;
    count.threeButton = three;

    auto& panel = child(w, canvas, "DashBoard");
    panel.addComponent<eng::RectTransform>();
    backing(panel, eng::Color::rgb8(20, 24, 34, 225)); // the board's taps stop at the panel
    panel.addComponent<tt::toy>();                     // the panel's scratch unit for a deck slot's preview
    auto& dash = panel.addComponent<DashBoardHub>();
    dash.BattleHub = &hub;
    dash.RewardHub = endCanvas;
    auto& slots = child(w, panel, "ToySlot");
    // Each slot passes its index with the click and with the press. The click goes to the hub,
    // which acts on the choice; press and release go to the dashboard, which handles the selection
    // display.
    for (int i = 0; i < 8; ++i) {
        auto& s = child(w, slots, std::to_string(i));
        s.addComponent<eng::RectTransform>();
        s.addComponent<eng::Image>();
        auto& b = s.addComponent<SlotButton>();
        b.onClick->add(hubObject.ref(), "changeStatue", i);
        b.onDown.add(panel.ref(), "OnPointerSelected", i);
        b.onUp.add(panel.ref(), "OnPointerSelectedOut");
        textChild(w, s, "count", "0");
    }
    dash.toySlot = slots;
    panel.setSiblingIndex(1); // drawn right after the top bar, under the energy bar, timer and buttons
    child(w, panel, "SlotMark").addComponent<eng::RectTransform>();
    dash.SelectToy = child(w, panel, "SelectToy", false);
    dash.nickEn = textChild(w, panel, "NickEn");
    dash.ttavEn = textChild(w, panel, "TtavEn");
    dash.EnemyToyCoText = textChild(w, panel, "EnemyToyCo");
    dash.counted = textChild(w, panel, "Counted");
    dash.moveEn = textChild(w, panel, "MoveEn");
    dash.damageNu = textChild(w, panel, "DamageNu");
    dash.LiveNu = textChild(w, panel, "LiveNu");
    dash.selectedName = textChild(w, panel, "SelectedName");
    auto& selImage = child(w, panel, "SelectedImage");
    // Lets the pointer through, so the picture does not take presses from what lies under it. The
    // same holds for the selection window.
    selImage.addComponent<eng::Image>().raycastTarget = false;
    dash.selectedImage = selImage;
    auto& selWindow = child(w, panel, "SelectWindow");
    selWindow.addComponent<eng::Image>().raycastTarget = false;
    dash.SelectWindow = selWindow;
    dash.time = timer;
    dash.black = eng::Color::rgb8(236, 236, 240); // the placement phase's timer, light on the dark top bar
    dash.cTo = w.find("ToySv");
    dash.Messaging = child(w, panel, "Messaging", false);

    // The chat: bubbles, the panel with its field, and the mute marks.
    auto& chat = child(w, canvas, "Chat");
    chat.addComponent<eng::AudioSource>();
    chat.addComponent<rooms::RoomView>("BattleChat");
    // The filter hook is optional: with none set the chat is built without it. It runs before
    // BattleChat is added.
    if (auto attach = chatFilterHooks(w).attach) attach(chat);
    auto& bc = chat.addComponent<BattleChat>();
    // Both bubbles have the same structure, with the text under "Image", and start hidden; only
    // the link they are stored in differs.
    for (const char* name : {"MyBubble", "FriendBubble"}) {
        auto& bubble = child(w, chat, name, false);
        bubble.addComponent<eng::Animator>(simpleController("bubble", {"pop"}));
        textChild(w, child(w, bubble, "Image"), "Text");
        (std::string(name) == "MyBubble" ? bc.MyBubble : bc.FriendBubble) = bubble;
    }
    // The chat panel: a dimmed backdrop, a panel with its title and close button, the field and its
    // send button. The field has its own backing image, so a click on it lands on it and focuses it.
    auto& back = child(w, chat, "ChatBack", false);
    back.addComponent<eng::RectTransform>().stretch();
    back.addComponent<eng::Image>();
    backing(child(w, back, "Panel"), eng::Color::rgb8(40, 46, 62));
    child(w, back, "Title").addComponent<eng::RectTransform>();
    Vaultmere::captionLabel(*back.findChild("Title"), "battle.chatTitle");
    auto& field = child(w, back, "ChatInput");
    field.addComponent<eng::RectTransform>();
    field.addComponent<eng::Image>();
    auto& input = field.addComponent<eng::InputField>();
    Vaultmere::captionKey(field, "battle.chatHint"); // the hint follows a change of language
    auto& inputText = field.addComponent<BattleInPutText>();
    inputText.BattleChat = &bc;
    // Submitting from the field and clicking the send button end in the same Submit operation, so
    // a change to sending is made in one place.
    input.onSubmit.add(field.ref(), "Submit");
    auto& send = child(w, back, "Send");
    button(captioned(w, send, "common.send"), field, "Submit");
    auto& close = child(w, back, "Close");
    close.addComponent<eng::RectTransform>();
    close.addComponent<eng::Image>();
    // The listener holds a reference that can be tested, not a plain pointer, so a click after the
    // panel is gone does nothing.
    close.addComponent<eng::Button>().onClick->addListener([b = eng::ObjectRef(back)] {
        if (b) b->setActive(false);
    });
    captioned(w, close, "common.close");
    bc.ChatBack = back;
    bc.ChatInput = field;
    bc.ChatNoMark = child(w, chat, "ChatNoMark", false);
    bc.ChatNoMark2 = child(w, chat, "ChatNoMark2", false);
    auto& open = child(w, chat, "ChatButton");
    open.addComponent<eng::RectTransform>();
    open.addComponent<eng::Image>();
    open.addComponent<eng::Button>().onClick->addListener([b = eng::ObjectRef(back)] {
        if (b) b->setActive(true);
    });
    captioned(w, open, "battle.chat");
    button(captioned(w, child(w, chat, "MuteButton"), "battle.mute"), chat, "ChatX");
    back.setAsLastSibling(); // the open panel covers the chat's own buttons
    auto& backKey = canvas.addComponent<BattleBackKey>();
    backKey.canvas = canvas;
    backKey.chatBack = back;

    // Wire the hub: links and the scene's values.
    hub.MainCamera = cam;
    hub.countTerm = &count;
    hub.DashBoardHub = &dash;
    hub.Sound = Vaultmere::findSound(w);
    hub.Canvas = canvas;
    hub.tilePot = pot;
    // The same limits as in the tile loop above. The hub's own loops run from 0 up to and
    // including them, so they meet exactly the tiles that were built.
    hub.CubeX = v.CubeX;
    hub.CubeZ = v.CubeZ;
    hub.redTeam = red;
    hub.blueTeam = blue;
    hub.EndTermAct = endTerm;
    // Filled by position, so the order has to match the fields of the gauge's type; the bar comes
    // before its background here.
    hub.energyGauge = {energyText, energyBar, energyBarBack, gauge, energySound};
    hub.aim.RedLine = redLine;
    hub.aim.BlueLine = blueLine;
    hub.ChatBack = back;
    // The castles were made before the hub and the counter existed, so their links to both can
    // only be set now.
    for (auto* castleObject : {&redCastle, &blueCastle})
        if (auto* c = castleObject->getComponent<CastleHub>()) {
            c->BattleHub = &hub;
            c->CountHub = &count;
        }

    // Called after the canvas has all its children, since objects added later would miss the
    // layout.
    layOutBattleScreen(canvas);
    w.createObject("BattleLooks").addComponent<BattleLooks>();
#ifndef NDEBUG
    // The debug console: the menu key (F1) shows the log over the battle.
    w.createObject("LogConsol").addComponent<Vaultmere::LogConsol>();
#endif

    // Parts run in list order, after the links are set and before the hub is active, so a part can
    // reach the scene through the hub. A part must not register a new one from here: the list
    // could grow and move while it is being walked.
    for (const auto& part : w.service<ScenePartList>().parts)
        part.build(w, hubObject);

    hubObject.setActive(true);
}

} // namespace

// Adds a build step, or replaces the one with the same name and keeps its place in the order. The
// list is read when the scene is built, so a change made after that shows only the next time.
void addBattleScenePart(eng::World& world, const std::string& name, BattleScenePart part) {
    auto& list = world.service<ScenePartList>().parts;
    for (auto& p : list)
        if (p.name == name) {
            p.build = std::move(part);
            return;
        }
    list.push_back({name, std::move(part)});
}

// Makes the battle scene available in the World. It also sets the "RewardHub" part, replacing any
// earlier one, so a game with its own result screen has to register it after this call.
void registerBattleScene(eng::World& world) {
    registerTemplatesOnce(world);
    // The result screen is the end of every match; the game may replace the part by its name.
    addBattleScenePart(world, "RewardHub", [](eng::World& w, eng::Object& hubObject) {
        auto* hub = hubObject.getComponent<BattleHub>();
        // The result canvas is reached through the hub's counter. If the hub, the counter or the
        // canvas is missing, end is null and no result screen is built.
        if (eng::Object* end = hub && hub->countTerm ? hub->countTerm->EndCanvas.get() : nullptr)
            buildRewardScreen(w, *end);
    });
    // A repeated call leaves the scene that is already registered as it is.
    if (!world.scenes().has("battle")) world.scenes().add("battle", buildBattle);
}

} // namespace tt
