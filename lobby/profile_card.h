// The public profile card: a player's record as the back end holds it in the public "userWindow" row
// (nickname, thumbs-up total and best total, wins, losses and draws, tickets won, castle race and level,
// the eight deck slots) with the grade badge of the total. The card is read-only.
//
// Every picture on the card comes from a fixed table: the race word picks one of the four castles, the
// toy name one of the toys, the grade word one of the seven grade marks and tints. What the row says is
// never made into an art name itself; a word outside the tables shows the neutral picture. Texts from
// the row are shown as plain text (never markup), figures only when they are whole numbers.
//
//   tt::registerProfileCard(world);                 // once, before the lobby builds: the header's
//                                                   // nickname opens the player's own card
//   tt::openProfileCard(world, "Mina");             // the card of any player, by nickname
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui.h"
#include "engine/world.h"
#include "services/backend/reply.h"

namespace tt {

inline constexpr const char* kProfileCard = "UserInfo";
inline constexpr const char* kProfileButton = "Scaler/HeaderMain/Nickname/Profile";
// Shown for a race, toy or grade word the tables do not know, and for a total that is not a number.
inline constexpr const char* kNeutralPicture = "Icon/Help";

// ---- what a row shows (no World) ------------------------------------------------------------------------

struct ProfileSlot {
    std::string picture;            // the toy's picture, or the neutral picture
    std::string mark;               // the grade mark, or the neutral picture
    std::optional<eng::Color> tint; // the grade's tint; none: the slot keeps its own colour
    std::string level;              // "LV 3"
};

struct Profile {
    std::string nickname;
    // thumbUp, MaxThumbUp, win, loose, draw, gold, silver, bronz, as shown ("-" for a value that is not a
    // whole number).
    std::array<std::string, 8> figures;
    std::string castle;      // the race's castle, or the neutral picture
    std::string castleLevel; // "LV 2"
    std::array<ProfileSlot, 8> slots;
    std::optional<int> grade; // from the thumbs-up total; none when that is not a number
};

// The figure columns in the order of Profile::figures.
inline constexpr std::array<const char*, 8> kProfileFigures = {"thumbUp", "MaxThumbUp", "win",    "loose",
                                                               "draw",    "gold",       "silver", "bronz"};

// The card a "userWindow" row fills; nullopt (with the reason) when the row has no nickname or lacks a
// column the card shows.
struct ProfileRead {
    std::optional<Profile> profile;
    std::string problem;
};
ProfileRead profileOfRow(const backend::Json& row);

// ---- the card ----------------------------------------------------------------------------------------

// On the card: its close button and the end of its closing animation.
class UserInfo : public eng::Component {
  public:
    int gradeNum = 0; // the grade whose badge the card shows; 0: none (the neutral picture)

    void Out();
    void Closed();
    TT_OPS(UserInfo, eng::Component, TT_OP(Out), TT_OP(Closed))
};

// On the header's nickname: opens the player's own card. The gamer id found by the nickname is kept,
// so a later lookup that fails still reads the row with the id found before.
class UserInfoOpen : public eng::Component {
  public:
    std::string InDate;    // the gamer id last found
    eng::ObjectRef status; // the card the last opening made

    void openUser();
    TT_OPS(UserInfoOpen, eng::Component, TT_OP(openUser))
};

// Builds a card under `canvas` from what a row shows, drawn over the rest, and shows it.
eng::Object& buildProfileCard(eng::Object& canvas, const Profile& profile);

// Looks the player up by nickname, reads the public row(s) and opens one card per readable row under
// "LobbyCanvas". `gamerId` is the id found before (empty: none); it is replaced by the id the lookup
// finds. A failed lookup reads with the id given; a failed read, or no id at all, opens nothing. The
// cards opened, in row order.
std::vector<eng::Object*> openProfileCards(eng::World& world, const std::string& nickname,
                                           std::string& gamerId);
// The same without a kept id: the last card opened, or nullptr.
eng::Object* openProfileCard(eng::World& world, const std::string& nickname);

// Puts the card's opener on the lobby header's nickname.
void registerProfileCard(eng::World& world);

} // namespace tt
