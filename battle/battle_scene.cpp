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
#include "battle/dash_board_hub.h"
#include "battle/obstacles.h"
#include "battle/tile_cell.h"
#include "battle/toy.h"
#include "battle/toy_magazine.h"
#include "battle/toy_pack.h"
#include "battle/toy_sv.h"
#include "battle/count_hub.h"
#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "records/sound.h"
#include "services/rooms/room_view.h"
#include "social/filter_chat.h"

namespace tt {
namespace {

// Notices, banners and cost markers remove themselves after a while.
class TimedRemoval : public eng::Component {
  public:
    explicit TimedRemoval(float s = 1.5f) : seconds(s) {}
    TimedRemoval(const TimedRemoval&) = default;
    float seconds;
    void enabled() override { world().destroy(object(), seconds); }
};

struct ScenePart {
    std::string name;
    BattleScenePart build;
};
struct ScenePartList {
    std::vector<ScenePart> parts;
};

eng::Object& child(eng::World& w, eng::Object& parent, const std::string& name, bool active = true) {
    return w.createObject(name, &parent, active);
}

eng::Object& textChild(eng::World& w, eng::Object& parent, const std::string& name, const std::string& text = {}) {
    auto& o = child(w, parent, name);
    o.addComponent<eng::RectTransform>();
    o.addComponent<eng::Text>(text);
    return o;
}

eng::Object& barChild(eng::World& w, eng::Object& parent, const std::string& name) {
    auto& o = child(w, parent, name);
    o.addComponent<eng::RectTransform>();
    auto& img = o.addComponent<eng::Image>();
    img.filled = true;
    img.raycastTarget = false;
    return o;
}

void button(eng::Object& o, eng::Object& target, const std::string& op, eng::Arg arg = {}) {
    if (!o.getComponent<eng::RectTransform>()) o.addComponent<eng::RectTransform>();
    if (!o.getComponent<eng::Image>()) o.addComponent<eng::Image>();
    o.addComponent<eng::Button>().onClick->add(target.ref(), op, std::move(arg));
}

std::shared_ptr<const eng::AnimatorController> closingController() {
    static const auto c = [] {
        auto a = std::make_shared<eng::AnimatorController>("dialog");
        a->addState("Open", 0.2f);
        a->addState("Close", 0.25f);
        a->addEvent("Close", 0.25f, "Closed");
        a->onBool("close", true, "Close", "Open");
        return a;
    }();
    return c;
}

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
        a->onBool("heal", false, "Idle", "Heal");
        return a;
    }();
    return c;
}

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

void notice(eng::World& w, const std::string& path, float life) {
    w.templates().add(path, [life](eng::World& world, eng::Object& root) {
        root.addComponent<eng::RectTransform>();
        root.addComponent<eng::Shape>(eng::ShapeKind::Label, eng::Color::white(), root.name());
        textChild(world, root, "CenterText");
        if (life > 0) root.addComponent<TimedRemoval>(life);
    });
}

void registerBoardTemplates(eng::World& w) {
    w.templates().add("Load/moveSign", [](eng::World& world, eng::Object& root) {
        root.addComponent<eng::Shape>(eng::ShapeKind::Tile, eng::Color::rgb8(90, 200, 255, 160));
        auto& num = child(world, root, "EnergyNum", false);
        child(world, num, "Text").addComponent<eng::WorldText>();
        for (const char* edge : {"Left", "Right", "Up", "Down"}) child(world, num, edge);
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
    for (const char* path : {"Load/RedTurn", "Load/BlueTurn"})
        w.templates().add(path, [](eng::World& world, eng::Object& root) {
            root.addComponent<eng::RectTransform>();
            textChild(world, root, "CenterText");
            child(world, root, "Lock", false);
            root.addComponent<TimedRemoval>(1.5f);
        });
    notice(w, "Load/RedAttack", 1.5f);
    notice(w, "Load/BlueAttack", 1.5f);
    notice(w, "Load/toyPlace", 1.5f);
    for (const char* n : {"sortageEnergy", "notarget", "RestrictArea", "LockOfToys", "EnemyTurn"})
        notice(w, std::string("Load/BattleInfo/") + n, 1.5f);
    w.templates().add("Load/BattleInfo/GiveUp", [](eng::World& world, eng::Object& root) {
        root.addComponent<eng::RectTransform>();
        for (const char* part : {"castleRed", "CenterTextRed", "castleBlue", "CenterTextBlue"})
            child(world, root, part, false);
    });
    w.templates().add("Load/giveUpBattle", [](eng::World& world, eng::Object& root) {
        root.addComponent<eng::RectTransform>().stretch();
        root.addComponent<eng::Image>();
        root.addComponent<eng::Animator>(closingController());
        root.addComponent<userGiveUpBattle>();
        button(child(world, root, "Ok"), root, "GoLobby");
        button(child(world, root, "Cancel"), root, "KeepPlaying");
    });
    w.templates().add("Load/userOutBattle", [](eng::World& world, eng::Object& root) {
        root.addComponent<eng::RectTransform>().stretch();
        root.addComponent<eng::Image>();
        root.addComponent<eng::Animator>(closingController());
        auto& d = root.addComponent<userOutBattle>();
        auto& win = child(world, root, "Win");
        button(win, root, "GoLobby");
        d.winButton = win;
        button(child(world, root, "Keep"), root, "KeepPlaying");
    });
}

// The large block shapes: (column, row) offsets per quarter turn. Anchors keep every shape on the
// board and off the castle rows.
const std::vector<std::array<std::vector<Cell>, 4>>& bigShapes() {
    static const std::vector<std::array<std::vector<Cell>, 4>> shapes = {
        {{{{0, 0}, {1, 0}}, {{0, 0}, {0, 1}}, {{0, 0}, {-1, 0}}, {{0, 0}, {0, -1}}}},
        {{{{0, 0}, {1, 0}, {2, 0}}, {{0, 0}, {0, 1}, {0, 2}}, {{0, 0}, {-1, 0}, {-2, 0}}, {{0, 0}, {0, -1}, {0, -2}}}},
        {{{{0, 0}, {1, 0}, {0, 1}}, {{0, 0}, {0, 1}, {-1, 0}}, {{0, 0}, {-1, 0}, {0, -1}}, {{0, 0}, {0, -1}, {1, 0}}}},
        {{{{0, 0}, {1, 0}, {0, 1}, {1, 1}},
          {{0, 0}, {-1, 0}, {0, 1}, {-1, 1}},
          {{0, 0}, {-1, 0}, {0, -1}, {-1, -1}},
          {{0, 0}, {1, 0}, {0, -1}, {1, -1}}}},
    };
    return shapes;
}

void registerMapTemplates(eng::World& w) {
    for (const char* race : {"Human", "Elf", "Undead", "Goblin"}) {
        w.templates().add(std::string("Map/") + race, [](eng::World& world, eng::Object& root) {
            auto& holder = child(world, root, "Blocks", false);
            std::vector<eng::ObjectRef> big;
            for (std::size_t i = 0; i < bigShapes().size(); ++i) {
                auto& b = child(world, holder, "Block" + std::to_string(i));
                b.addComponent<eng::Shape>(eng::ShapeKind::None, eng::Color::white());
                auto& lock = b.addComponent<tileLock>();
                lock.Pt0List = bigShapes()[i][0];
                lock.Pt1List = bigShapes()[i][1];
                lock.Pt2List = bigShapes()[i][2];
                lock.Pt3List = bigShapes()[i][3];
                auto& marker = child(world, b, "Locked", false);
                marker.addComponent<eng::Shape>(eng::ShapeKind::Box, eng::Color::rgb8(120, 110, 100));
                marker.addComponent<eng::Renderer>().mesh = "Board/Rock";
                lock.Locked = marker;
                big.push_back(b);
            }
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
            auto setBig = [&](BigLockGenerator& g) {
                g.LockedTile = big;
                g.LeftBlue = {"23", "24"};
                g.RightBlue = {"53", "54"};
                g.LeftRed = {"210", "211"};
                g.RightRed = {"510", "511"};
                g.setEnabled(false);
            };
            setBig(root.addComponent<HumanLocked>());
            setBig(root.addComponent<UndeadLocked>());
            auto& elf = root.addComponent<ElfLocked>();
            elf.LockedTile = smallSet({"ElfLock0", "ElfLock1", "ElfLock2", "ElfLock3", "ElfLock4", "ElfLock5"}, "Board/Tree");
            elf.setEnabled(false);
            auto& gob = root.addComponent<GoblineLocked>();
            gob.LockedTile = smallSet({"LOCKED", "LOCKED1", "LOCKED2", "LOCKED3", "LOCKED4"}, "Board/Crate");
            gob.setEnabled(false);
        });
    }
}

struct RaceLook {
    const char* word;
    char letter;
    eng::Color colour;
};
constexpr RaceLook kRaces[] = {{"HUMAN", 'H', {0.8f, 0.8f, 0.9f, 1}},
                               {"ELF", 'E', {0.4f, 0.9f, 0.4f, 1}},
                               {"UNDEAD", 'U', {0.5f, 0.3f, 0.7f, 1}},
                               {"GOBLINE", 'G', {0.8f, 0.6f, 0.2f, 1}}};

void registerCastleTemplates(eng::World& w) {
    for (const RaceLook& race : kRaces)
        for (Side side : {Side::Red, Side::Blue}) {
            const std::string word = race.word;
            const std::string path = "Castle/" + word + (side == Side::Red ? "/Red/" : "/Blue/") + word;
            w.templates().add(path, [race, side, word](eng::World& world, eng::Object& root) {
                root.setActive(false);
                root.setTag(std::string(castleTag(side)));
                auto& wall = root.addComponent<CastleWall>();
                wall.phabet = std::string(1, race.letter);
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
                point.addComponent<eng::BoxCollider>(eng::Vec3{1, 1, 1}, eng::Vec3{0, 0.5f, 0});
                wall.castlePoint = point;
                auto& figure = child(world, root, "CastleFigure");
                figure.addComponent<eng::Animator>(simpleController("castle", {"Attacked"}));
                auto& model = figure.addComponent<eng::Renderer>();
                model.mesh = "Castle/" + word;
                model.material().name = "CastleMat";
                figure.addComponent<eng::Shape>(eng::ShapeKind::Box, race.colour, word);
                wall.CastleFigure = figure;
                auto& shooter = child(world, root, "shooter");
                shooter.addComponent<eng::Animator>(simpleController("turret", {}));
                shooter.transform().localPosition = {0, 2, 0};
                wall.shooter = shooter;
                auto& bullet = child(world, root, "bullet", false);
                bullet.transform().localPosition = {0, 2, 0};
                if (word == "HUMAN" || word == "GOBLINE") {
                    bullet.addComponent<eng::AudioSource>();
                    bullet.addComponent<CastleBullet>().max_height = 4;
                    bullet.addComponent<eng::Shape>(eng::ShapeKind::Sphere, eng::Color::white());
                } else if (word == "UNDEAD") {
                    bullet.addComponent<UndeadLightNing>();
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

void registerTemplatesOnce(eng::World& w) {
    if (w.templates().has("Load/moveSign")) return;
    registerBoardTemplates(w);
    registerMapTemplates(w);
    registerCastleTemplates(w);
    if (!w.templates().has(kToyMagazineTemplate)) registerToyMagazineTemplate(w);
    registerToyPack(w);
}

// --- the scene -------------------------------------------------------------------------------------

eng::Object& buildCastle(eng::World& w, Side side, eng::Object& endCanvas) {
    auto& c = w.createObject(std::string(castleObjectName(side)));
    c.setTag(std::string(castleTag(side)));
    c.transform().localPosition = {4, 0, side == Side::Red ? 14.f : 0.f};
    c.addComponent<eng::AudioSource>();
    auto& hub = c.addComponent<CastleHub>();
    hub.EndCanvas = endCanvas;
    auto& bar = child(w, c, "castleHealth", false);
    bar.addComponent<eng::Canvas>().mode = eng::Canvas::Mode::World;
    hub.healthLive = barChild(w, bar, "healthLive");
    hub.liveText = textChild(w, bar, "liveText");
    auto& ball = child(w, c, "healBall", false);
    ball.addComponent<eng::ParticleSystem>();
    hub.healBallS = ball;
    return c;
}

void buildBattle(eng::World& w) {
    registerTemplatesOnce(w);
    const BattleSceneValues& v = kBattleScene;
    Vaultmere::buildSoundSv(w);

    auto& cam = w.createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.addComponent<eng::Camera>();
    cam.transform().setPosition({4, 14, 17});
    cam.transform().setEulerAngles({67, -180, 0});

    w.createObject("ToySv").addComponent<ToySv>();

    auto& pot = w.createObject("TilePot", nullptr, false);
    for (int x = 0; x <= v.CubeX; ++x)
        for (int z = 0; z <= v.CubeZ; ++z) {
            auto& t = w.createObject(tileName(x, z), &pot);
            t.transform().localPosition = {static_cast<float>(x), 0, static_cast<float>(z)};
            t.setTag("Ground");
            t.addComponent<eng::BoxCollider>(eng::Vec3{1, 0.1f, 1});
            t.addComponent<eng::Animator>(tileController());
            t.addComponent<eng::Renderer>().mesh = "Board/Tile";
            t.addComponent<eng::Shape>(eng::ShapeKind::Tile, (x + z) % 2 ? eng::Color::rgb8(200, 190, 160)
                                                                         : eng::Color::rgb8(180, 170, 140));
            t.addComponent<TileCell>();
            auto& colour = t.addComponent<tileColor>();
            colour.x = x;
            colour.z = z;
        }

    auto& red = w.createObject("RedTeam");
    red.addComponent<eng::AudioSource>();
    auto& blue = w.createObject("BlueTeam");
    blue.addComponent<eng::AudioSource>();

    auto& endCanvas = w.createObject("EndCanvas", nullptr, false);
    endCanvas.addComponent<eng::Canvas>().sortingOrder = 10;
    auto& redCastle = buildCastle(w, Side::Red, endCanvas);
    auto& blueCastle = buildCastle(w, Side::Blue, endCanvas);

    auto& redLine = w.createObject("RedLine", nullptr, false);
    auto& blueLine = w.createObject("BlueLine", nullptr, false);

    auto& hubObject = w.createObject("BattleHub", nullptr, false);
    hubObject.addComponent<rooms::RoomView>("BattleHub");
    auto& hub = hubObject.addComponent<BattleHub>();
    auto& endTerm = child(w, hubObject, "EndTermAct");

    // The battle screen.
    auto& canvas = w.createObject("Canvas", nullptr, false);
    canvas.addComponent<eng::Canvas>();
    auto& energyText = textChild(w, canvas, "EnergyText", "24");
    auto& energyBarBack = barChild(w, canvas, "EnergyBarBack");
    auto& energyBar = barChild(w, canvas, "EnergyBar");
    auto& gauge = child(w, canvas, "ElectroEnergy");
    gauge.addComponent<eng::Animator>(simpleController("gauge", {"moved"}));
    auto& g = gauge.addComponent<GuageHub>();
    g.loadingBar = energyBarBack;
    g.tagetBar = energyBar;
    auto& energySound = child(w, canvas, "EnergySound");
    energySound.addComponent<eng::AudioSource>();

    auto& timer = textChild(w, canvas, "Timer", "00:00");
    timer.addComponent<eng::AudioSource>();
    auto& count = timer.addComponent<CountHub>();
    count.time = timer;
    count.TimePot = timer;
    count.BattleHub = &hub;
    count.EndCanvas = endCanvas;
    auto& two = child(w, canvas, "TwoButton");
    button(child(w, two, "EndTurn"), timer, "CloseTurn");
    auto& three = child(w, canvas, "ThreeButton", false);
    button(child(w, three, "EndTurn"), timer, "CloseTurn");
    button(child(w, three, "GiveUp"), hubObject, "GiveUp");
    count.twoButton = two;
    count.threeButton = three;

    auto& panel = child(w, canvas, "DashBoard");
    panel.addComponent<eng::RectTransform>();
    panel.addComponent<tt::toy>();  // the panel's scratch unit for a deck slot's preview
    auto& dash = panel.addComponent<DashBoardHub>();
    dash.BattleHub = &hub;
    dash.RewardHub = endCanvas;
    auto& slots = child(w, panel, "ToySlot");
    for (int i = 0; i < 8; ++i) {
        auto& s = child(w, slots, std::to_string(i));
        button(s, hubObject, "changeStatue", i);
        auto& pe = s.addComponent<eng::PointerEvents>();
        pe.onDown.add(panel.ref(), "OnPointerSelected", i);
        pe.onUp.add(panel.ref(), "OnPointerSelectedOut");
        textChild(w, s, "count", "0");
    }
    dash.toySlot = slots;
    dash.SelectToy = child(w, panel, "SelectToy", false);
    dash.nickEn = textChild(w, panel, "NickEn");
    dash.ttavEn = textChild(w, panel, "TtavEn");
    dash.EnemyToyCoText = textChild(w, panel, "EnemyToyCo");
    dash.counted = textChild(w, panel, "Counted");
    dash.moveEn = textChild(w, panel, "MoveEn");
    dash.damageNu = textChild(w, panel, "DamageNu");
    dash.LiveNu = textChild(w, panel, "LiveNu");
    auto& selImage = child(w, panel, "SelectedImage");
    selImage.addComponent<eng::Image>().raycastTarget = false;
    dash.selectedImage = selImage;
    auto& selWindow = child(w, panel, "SelectWindow");
    selWindow.addComponent<eng::Image>().raycastTarget = false;
    dash.SelectWindow = selWindow;
    dash.time = timer;
    dash.cTo = w.find("ToySv");
    dash.Messaging = child(w, panel, "Messaging", false);

    // The chat: bubbles, the panel with its field, and the mute marks.
    auto& chat = child(w, canvas, "Chat");
    chat.addComponent<eng::AudioSource>();
    chat.addComponent<rooms::RoomView>("BattleChat");
    chat.addComponent<FilterChat>();
    auto& bc = chat.addComponent<BattleChat>();
    for (const char* name : {"MyBubble", "FriendBubble"}) {
        auto& bubble = child(w, chat, name, false);
        bubble.addComponent<eng::Animator>(simpleController("bubble", {"pop"}));
        textChild(w, child(w, bubble, "Image"), "Text");
        (std::string(name) == "MyBubble" ? bc.MyBubble : bc.FriendBubble) = bubble;
    }
    auto& back = child(w, chat, "ChatBack", false);
    back.addComponent<eng::RectTransform>().stretch();
    back.addComponent<eng::Image>();
    auto& field = child(w, back, "ChatInput");
    field.addComponent<eng::RectTransform>();
    auto& input = field.addComponent<eng::InputField>();
    auto& inputText = field.addComponent<BattleInPutText>();
    inputText.BattleChat = &bc;
    input.onSubmit.add(field.ref(), "Submit");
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
    button(child(w, chat, "MuteButton"), chat, "ChatX");

    // Wire the hub: links and the scene's values.
    hub.MainCamera = cam;
    hub.countTerm = &count;
    hub.DashBoardHub = &dash;
    hub.Sound = Vaultmere::findSound(w);
    hub.Canvas = canvas;
    hub.tilePot = pot;
    hub.CubeX = v.CubeX;
    hub.CubeZ = v.CubeZ;
    hub.maxTurn = v.maxTurn;
    hub.giveUpTurn = v.giveUpTurn;
    hub.countTime = v.countTime;
    hub.placeTime = v.placeTime;
    hub.redTeam = red;
    hub.blueTeam = blue;
    hub.EndTermAct = endTerm;
    hub.energyCountText = energyText;
    hub.energyIm = energyBar;
    hub.energyImBack = energyBarBack;
    hub.electroEnergy = gauge;
    hub.Energy = energySound;
    hub.RedLine = redLine;
    hub.BlueLine = blueLine;
    hub.ChatBack = back;
    for (auto* castleObject : {&redCastle, &blueCastle})
        if (auto* c = castleObject->getComponent<CastleHub>()) {
            c->BattleHub = &hub;
            c->CountHub = &count;
        }

    layOutBattleScreen(canvas);
    w.createObject("BattleLooks").addComponent<BattleLooks>();

    for (const auto& part : w.service<ScenePartList>().parts) part.build(w, hubObject);

    hubObject.setActive(true);
}

} // namespace

void addBattleScenePart(eng::World& world, const std::string& name, BattleScenePart part) {
    auto& list = world.service<ScenePartList>().parts;
    for (auto& p : list)
        if (p.name == name) {
            p.build = std::move(part);
            return;
        }
    list.push_back({name, std::move(part)});
}

void registerBattleScene(eng::World& world) {
    registerTemplatesOnce(world);
    if (!world.scenes().has("battle")) world.scenes().add("battle", buildBattle);
}

} // namespace tt
