// The fly-ins on the lobby's counters: after a credit has been written to the server and to the
// lobby's records, icons burst out of a pop position one after another, each drifts out for a moment
// and then flies into its counter, which takes the icon's share as it lands; after the last icon a
// "+N" alert shows for kAlertSeconds. The effect only shows a credit, it changes no holding.
//
//   fx.setUpperNum(amount);     // the amount the effect shows
//   fx.CollectTime(20);         // 20 icons, each carrying amount / 20 (the last one the rest)
//
// The counter first steps back by the amount, so that it ends on the balance the bar wrote, whatever
// the number of icons. Icons are kept in a pool per counter and reused once they have landed.
#pragma once

#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "lobby/hand_offs.h"

namespace tt {

class user;

// The fly-in sounds: an icon leaving, an icon reaching its counter.
inline constexpr const char* kFlyOutClip = "Sound/Sfx/Collect/Out";
inline constexpr const char* kFlyInClip = "Sound/Sfx/Collect/In";
// How long the "+N" alert of a fly-in stays up.
inline constexpr float kAlertSeconds = 3.f;
// The gap between two icons of one effect: a hundred icons take 20 s, ten a brisk 2 s.
inline constexpr float kEmissionRate = 0.2f;
// The coin pictures a money icon picks from, one at random per flight (the art has one coin so far).
inline constexpr const char* kCoinPictures[] = {"Currency/Gold"};

enum class EXPANSION_MODE { UPWARD = 0, EXPLOSION = 1 };

// How one effect splits its amount among its icons.
enum class FlyInSplit {
    Tenths, // eleven icons: ten tenths, then the rest
    Ones,   // one per unit (small experience amounts)
    Even,   // the amount over the icons
};
// The share of each icon. The shares always add up to the amount (the counter lands on the balance):
// tenths with exactly eleven icons give ten of amount / 10 and the rest; any other count, and the
// even split, give amount / n each with the remainder on the last icon. Ones give max(amount, 0) ones.
std::vector<int> flyInShares(FlyInSplit split, int amount, int icons);

// On the counter's text: takes each landing share.
class ItemDisplayer : public eng::Component {
  public:
    ItemDisplayer() = default;
    ItemDisplayer(const ItemDisplayer&) = default;
    eng::Ref<eng::Text> _itemDisplay;
    // Experience mode: the text reads the level's experience, "/", the experience counted so far;
    // frozen, a landing only plays its sound.
    bool exp = false, stopExp = false;
    eng::Ref<::tt::user> user;
    int countExp = 0;

    void AddItem(int quantity);
    // An amount on its way in: the figure steps back by it now and each landing brings a share back.
    void expect(int amount);
    void started() override;
    void update() override;
    TT_OPS(ItemDisplayer, eng::Component, TT_OP(AddItem))

  private:
    // A text this displayer did not write is the balance anew (the bar rewrote it).
    bool adoptBalance();
    void show();
    long long balance_ = 0, unlanded_ = 0;
    std::string written_;
};

// One flying icon.
class CollectingAnimation : public eng::Component {
  public:
    CollectingAnimation() = default;
    CollectingAnimation(const CollectingAnimation&) = default;
    float _moveUpFactor = 8.f, _moveHorizontalFactor = 3.f, _scaleDiminutionFactor = 2.f,
          _expansionDuration = 1.f, _animationSpeed = 2.f;
    bool _animationRunning = false;
    eng::ObjectRef _itemDisplayerTransform;
    EXPANSION_MODE _expansionMode = EXPANSION_MODE::UPWARD;
    int SumNum = 0;
    bool money = false;
    std::vector<std::string> moneySprite; // with `money`: each flight shows one of the first four

    void Initialize(int sumNum, eng::Object& destination, eng::Object& parent, eng::Vec2 localPosition,
                    eng::Vec3 localScale, EXPANSION_MODE mode);
    void StartAnimation();
    void fixedStep() override;

  private:
    void land();
    enum class Phase { Idle, Expanding, Collecting } phase_ = Phase::Idle;
    float t_ = 0, speed_ = 1;
    eng::Vec2 direction_, from_;
    eng::Vec3 fromScale_, toScale_;
};

// One per counter ("LobbyCanvas" / "time", "money", "goldTicket", "silverTicket", "bronzeTicket").
class CollectingEffectController : public eng::Component {
  public:
    CollectingEffectController() = default;
    CollectingEffectController(const CollectingEffectController&) = default;
    EXPANSION_MODE _expansionMode = EXPANSION_MODE::UPWARD;
    float _emissionRate = kEmissionRate;
    eng::ObjectRef _itemDisplayer; // the counter, with its ItemDisplayer
    eng::ObjectRef _popPosition;   // where icons appear
    std::vector<eng::ObjectRef> _itemList;
    std::string icon = "Currency/TimeChip";     // the icon's art
    eng::Color tint = eng::Color::white();      // and its colour
    bool coins = false;                         // money icons pick one of the coin pictures
    std::string alertKey = "reward.alert.time"; // the caption of the generic "+N" alert
    int upperNum = 0;                           // the amount the next effect shows
    int sumNum = 0;                             // the share of the icon last emitted
    eng::ObjectRef alertCount;
    bool alerting = false; // set: no alert at the end of an effect

    void setUpperNum(int amount) { upperNum = amount; }
    void CollectItem(int quantity);
    void CollectItemExp(int quantity);
    void CollectTime(int quantity);
    void CollectMoney(int quantity);
    // As CollectItem, the icons bursting out of the screen point `at`.
    void CollectItemAtPosition(int quantity, eng::Vec2 at);
    void endalert();
    // Icons in the air now.
    int flying() const;
    void update() override;
    TT_OPS(CollectingEffectController, eng::Component, TT_OP_FOR(handoff::kFlyInAmount, setUpperNum),
           TT_OP_FOR(handoff::kCollectItem, CollectItem), TT_OP(CollectItemExp), TT_OP(CollectTime),
           TT_OP_FOR(handoff::kCollectMoney, CollectMoney), TT_OP(endalert))

  private:
    struct Effect {
        std::vector<int> shares;
        std::size_t next = 0;
        float wait = 0;
        int amount = 0;
        std::string alertKey;
    };
    void start(std::vector<int> shares, int amount, std::string key);
    // Emits icon `i` of an effect; false when the effect has ended.
    void emit(std::size_t i, int share);
    void alert(const Effect& e);
    std::vector<Effect> effects_;
    std::vector<float> alertEnds_; // seconds left of each scheduled endalert
};

// The fly-ins of the lobby canvas's counters, built with the lobby.
// `ticketTint`: the gold, silver and bronze of the ticket icons.
void buildFlyIns(eng::Object& canvas, const eng::Color (&ticketTint)[3]);

} // namespace tt
