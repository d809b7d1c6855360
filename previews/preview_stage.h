#pragma once
// The preview stage: a small demo board of its own, shown inside a lobby popup, on which a looping,
// scripted mini-battle acts out what a toy's skill does. The stage root carries ControllerCam (the
// board, the footprint markers and the one walk) and one scene script (a PreviewScript); the pieces
// on the board are actors carrying ToyCam. Tile (x, z) stands at world x = x, z = z, so the integer
// parts of an object's world x and z name the tile it stands on.
//
// In the previews +1 is the red side and -1 the blue side (the battle's `toy` has it the other way).

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "ui/op_name.h"

namespace eng {
class World;
class Object;
} // namespace eng

namespace tt {

class ControllerCam;

// One line of what a preview did ("banner red 1", "hit Gili1 -120", "death Gili1"), stamped with the
// stage's clock; kept for the screens' checks and the logs, the oldest dropped past a bound.
struct PreviewEvent {
    float time = 0;
    std::string what;
};

class ToyCam : public eng::Component {
  public:
    int TeamDir = 1;
    int firstLives = 100;
    int lives = 100;
    int damage = 10;
    int moveEnergy = 0;
    int moveDistance = 1;
    int attackDistance = 1;
    eng::ObjectRef move;        // the preview move object (carries the health bar)
    eng::ObjectRef healthColor; // the bar's fill image
    float livePer = 1;
    eng::ObjectRef enemy;
    eng::ObjectRef controller; // receives "animAttack" and "death": the stage root
    bool shield = false;
    eng::Ref<tt::ControllerCam> ControllerCam;
    // Its sounds, each played only while the effect switch is on. A survived hit plays
    // `attackedSound` in place of `damagedSound` when `AttackedSoundBool` is set, a lethal one
    // `deathSound`; the weapon sounds from the model's "Hips_jnt".
    std::string damagedSound, attackedSound, deathSound, attackSound, weaponSound, footSound;
    bool AttackedSoundBool = false;

    void enabled() override;
    void disabled() override;
    void update() override;

    void reSet();
    void attacked(int damage, eng::ObjectRef target);
    void healed(int heal);
    void ElfHeal();
    // Back on its feet from a tomb with `fraction` of its lives.
    void revive(float fraction);
    bool dead() const { return dead_; }
    float fill() const;

    void animAttack();
    void footSoundEffect();
    void deathEffect();

    TT_OPS(ToyCam, eng::Component, TT_OP(reSet), TT_OP(animAttack), TT_OP(footSoundEffect),
           TT_OP(deathEffect), TT_OP(ElfHeal))

  private:
    void snap();
    void setFill(float f);
    void note(const std::string& what);
    bool draining_ = false, rising_ = false;
    bool dead_ = false;
};

// The end of the stage's walk, handed to the script on the stage root: each story that walks lists its
// member for it (TT_OP_FOR(kFinishRun, FinishRun)); a walk ending where none does is an error.
inline constexpr ui::HandOff<> kFinishRun{"FinishRun"};

class ControllerCam : public eng::Component {
  public:
    static constexpr int kColumns = 9, kRows = 8;

    eng::ObjectRef window; // the popup window: turn banners go there
    eng::ObjectRef MovingToy;
    eng::ObjectRef MovingMove;
    eng::ObjectRef tilePot;
    eng::ObjectRef placeTile[kColumns][kRows];
    std::vector<eng::ObjectRef> footSign;
    eng::Ref<tt::ToyCam> ToyCam;
    int CubeX = 8;
    int CubeZ = 7;
    static constexpr float kSpeed = 0.8f; // the walk covers twice this in a second
    float speed = kSpeed;
    static constexpr int dx[8] = {-1, -2, -2, -1, 1, 2, 1, 2};
    static constexpr int dz[8] = {-2, -1, 1, 2, -2, -1, 2, 1};

    void started() override;
    void update() override;
    void disabled() override;
    void destroyed() override;

    void buildBoard();
    bool boardBuilt() const { return built_; }
    void startMove();
    bool walking() const { return walking_; }
    void PawnTile();
    void KingTile();
    void RookTile();
    void BishopTile();
    void QueenTile();
    void KnightTile();
    void clearFootSigns();
    // One footprint on a free tile of the board (none on an occupied or missing one).
    void markTile(int cx, int cz);

    // The turn banner: "Load/RedTurn" or "Load/BlueTurn" in the window with the turn's number, gone
    // after 1.2 s. Banners still up when the stage goes are removed with it.
    void banner(bool red, int turn);
    // A notice in the window (the banner without a number), removed with the banners; nullptr when
    // there is no window or no such template.
    eng::Object* notice(const std::string& path);

    // The tile under a world point, or nullptr.
    eng::Object* tileAt(int x, int z) const;

    void record(std::string what);
    const std::deque<PreviewEvent>& journal() const { return journal_; }
    static constexpr std::size_t kJournalLength = 4000;

  private:
    void walkStep(float dt);
    std::deque<PreviewEvent> journal_;
    std::vector<eng::ObjectRef> banners_;
    bool walking_ = false;
    bool built_ = false;
};

// Turns an object about the vertical axis toward a point; a point straight above or below it, or on
// it, leaves it as it is.
void faceFlat(eng::Object& who, eng::Vec3 target);

// The scene script skeleton every preview follows. Derived scripts declare their own steps by name
// and schedule them with callLater; the helpers below are the story's words.
class PreviewScript : public eng::Component {
  public:
    int Turn = 0;
    std::string AttackTarget;
    std::string openSound = "Sound/Battle/Spawn"; // as actors enter, once per entrance

    // Shown: the actors' start poses are remembered (the first time) and the story starts; shown
    // again after a hide, it starts over from a clean board.
    void enabled() override;
    void disabled() override;

    ControllerCam& stage() const;
    // The turn's banner for the red or the blue side.
    virtual void redTurn();
    virtual void blueTurn();
    // The other steps every story answers by name: an actor's hit frame, an actor's fall and the
    // replay at the end of each loop.
    virtual void animAttack() = 0;
    virtual void death(eng::ObjectRef actor) = 0;
    virtual void ReTurn() = 0;

    TT_OPS(PreviewScript, eng::Component, TT_OP(animAttack), TT_OP(death), TT_OP(ReTurn), TT_OP(redTurn),
           TT_OP(blueTurn))

  protected:
    // The opening step and the delay before it (none: it runs as the script is shown).
    virtual std::string_view openingStep() const = 0;
    virtual float openingDelay() const { return 0.5f; }
    // Every actor of the preview with its side (+1 red, -1 blue).
    virtual std::vector<eng::Object*> actors() const = 0;
    // Puts the script's own props back (tombs, marks); called before each fresh start.
    virtual void resetProps() {}

    void enter(std::initializer_list<eng::Object*> who);
    void strike(eng::Object* attacker, eng::Object* victim, std::string_view key);
    void takeBlow(eng::Object* victim, eng::Object* attacker);
    // X shoots at Y: X's child "shooter" (the battle's ranged shot) takes Y as its target and fires;
    // its landing sends "Hitted" to the stage root. The shot flies inside the stage.
    void shoot(eng::Object* attacker, eng::Object* victim);
    // Fires a launcher (the battle's `shooter`) at an actor: a shot still in flight starts afresh, and
    // the shot flies inside the stage, so the stage's camera draws it and a close takes it along.
    void fire(eng::Object* launcher, eng::Object* victim);
    // A clip on the stage root's own source, only while the effect switch is on.
    void playSound(const std::string& clip);
    // The first part of a walk: the walker becomes the stage's walker and shows its footprints (the
    // stage's footprints of a piece kind; none when null, for a story that marks its own tiles).
    void walkFrom(eng::Object* walker, void (ControllerCam::*footprints)() = nullptr);
    // The second part: the footprints go, the walker's move object stands on the spot's tile (x and z
    // cut to whole numbers, its own height kept) and the stage's walk starts toward it.
    void walkTo(eng::Object* spot);
    // "Death" on the fallen actor and its move object back under it.
    void fall(eng::Object* actor);
    void resetActor(eng::Object* actor);
    // The actor turned back to the heading it had when the story was first shown (a leaper home).
    void restTurn(eng::Object* actor);
    void resetAll();
    static ToyCam* cam(eng::Object* actor);

  private:
    struct Pose {
        eng::ObjectRef actor;
        eng::Vec3 position;
        eng::Quat rotation;
    };
    std::vector<Pose> poses_;
    bool shownBefore_ = false;
};

} // namespace tt
