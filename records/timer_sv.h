// TimerSv: credits shop items to the player record by item id. Each grant is one change of "gameData"
// (records/game_data.h: through the lobby's state service while the lobby runs, else a load, add and
// save of the file); the service keeps no state between calls.
//
//   TimerSv::grantIn(world, "Mattew", 3);      // +3 MattewCo in "gameData"; false for an unknown id
//   timerSv.inCastle(2, "ucastle1");           // +2 uCastle1
//   timerSvObject.send("hcastle3", 1);         // each item id is also an operation of the component
//
// Exactly 75 ids are accepted, case-sensitive: "hcastle1" … "gcastle9" (pieces, field hCastle1 …) and the
// 39 toy names in roster spelling ("Mattew", not "Matthew"; "Zeki" included), field <Toy>Co.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/world.h"
#include "records/field_lists.h"
#include "records/records.h"

namespace Vaultmere {

struct GrantEntry {
    std::string_view id;    // the item id (operation name, server column or its stem)
    std::string_view field; // the GameSd field that receives the count
};

namespace detail {
template <std::size_t N> struct IdLiteral {
    char text[N];
    constexpr IdLiteral(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i)
            text[i] = s[i];
    }
    constexpr std::string_view view() const { return {text, N - 1}; }
};
} // namespace detail

class TimerSv : public eng::Component {
  public:
    GameSd gameSd;                     // the copy this instance loaded last (TimerSvAwake)
    std::string fileName = "gameData"; // save id of the player record

    void TimerSvAwake();

    // Grant `Co` of the item `name`; false (logged) when the id is not one of the 75. The two names differ
    // only for their callers: neither checks the id's family.
    bool inToy(int Co, const std::string& name) { return grantIn(world(), name, Co); }
    bool inCastle(int Co, const std::string& name) { return grantIn(world(), name, Co); }

    // One ticket of that colour spent, `time` time chips added (one save), then `count` of `name` granted;
    // nothing at all without a ticket of that colour or with a negative amount. The ticket openings do
    // not come through here: they spend their tickets on the server and take the whole grant at once.
    bool gold(const std::string& name, int count, int time) { return ticketGrant("GTN", name, count, time); }
    bool silver(const std::string& name, int count, int time) {
        return ticketGrant("STN", name, count, time);
    }
    bool bronze(const std::string& name, int count, int time) {
        return ticketGrant("BTN", name, count, time);
    }

    // The grant by item id, on a fresh copy of "gameData". 0 still saves; a negative count is refused
    // (false, logged, nothing saved); the sum is held to the 32-bit range.
    static bool grantIn(eng::World& world, std::string_view id, int count);
    static const GrantEntry* findGrant(std::string_view id);
    static std::span<const GrantEntry> grants();

    template <detail::IdLiteral Id> void grantOp(int count) { grantIn(world(), Id.view(), count); }

#define TT_GRANT_OP(id, field) TT_OP_AS(#id, grantOp<#id>),
    TT_OPS(TimerSv, eng::Component, TT_OP(TimerSvAwake), TT_TIMER_GRANTS(TT_GRANT_OP))
#undef TT_GRANT_OP

  private:
    bool ticketGrant(std::string_view ticketField, const std::string& name, int count, int time);
};

} // namespace Vaultmere
