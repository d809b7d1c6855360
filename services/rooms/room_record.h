#pragma once
// The relay's record of a pairing in a room: from the moment a room holds two players until the first
// of them leaves it, who sat where (the id each said hello with) and every call relayed meanwhile, in
// the order the relay relayed it, stamped with its sender's player number. The relay seals it
// (services/net/match_seal.h) and hands it over when the pairing ends; the back end reads it to settle
// a match from what was really played. Nothing here knows what the calls mean.
//
// Text form, one record a line; each line after the first is a JSON array:
//   {"record":1,"id":"<origin>-<serial>","room":"<room name>"}
//   ["seat",1,"<player id>"]              a player in the room when the pairing began, or joining it
//   [1,"BattleHub","MovingToy",[240,"x4z3","blue2",3]]   a call: sender, endpoint, name, arguments
//   [[243,"x5z3","blue2",3]]              a call with the sender, endpoint and name of the line before
//   ["run",2,"BattleHub","Heartbeat",40,[963]]  a pulse call the player sent 40 times in a row (other
//                                         players' calls between), with the arguments of the last one
//   ["left",2]                            the player left (the last line: the pairing ends with it)
//   ["full"]                              the record grew past its cap and stops here (last line)

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/rooms/room_types.h"

namespace rooms {

// A match of a few thousand moves stays far below this; a record that would pass it ends with ["full"]
// (a back end settles nothing from it) rather than hold the relay's memory or outgrow the back end's
// largest request. It bounds the record as that request carries it, escaped inside a JSON string.
inline constexpr std::size_t kMaxRecordBytes = 384 * 1024;

// The lockstep's heartbeat: a player saying how far its ticks are covered, twenty times a second for
// the whole match. Recorded line by line it would fill a record ten times over; all a later reader can
// take from a run of them is how many there were and the last one's word, so a run is one line.
inline constexpr std::string_view kPulseCall = "Heartbeat";

// A finished record and its seal, as handed over.
struct SealedRecord {
    std::string text, seal;
};
using RecordHandOver = std::function<void(SealedRecord record)>;

// Builds one record's text.
class RecordWriter {
  public:
    RecordWriter(std::string_view id, std::string_view room);
    void seat(int player, std::string_view id);
    void call(int player, std::string_view endpoint, std::string_view name, const Args& args);
    // Ends the record (any pulse runs still open are written first).
    void left(int player);
    bool full() const { return full_; }
    const std::string& text() const { return text_; }

  private:
    struct Run {
        std::string endpoint;
        Args args;
        int times = 0;
    };
    void line(const std::string& l);
    void flush(int player);
    std::string text_;
    std::size_t escaped_ = 0; // the text's length as a JSON string
    std::string last_;        // sender, endpoint and name of the last call
    std::map<int, Run> runs_; // by player: the pulse calls it sent since its last other call
    bool full_ = false;
};

// A record read back.
struct RecordedCall {
    int player = 0;
    std::string endpoint, name;
    Args args;
    int times = 1; // a pulse run: sent this often, `args` the last one's
};
struct RoomRecord {
    std::string id, room;
    std::vector<std::pair<int, std::string>> seats; // player number, id
    std::vector<RecordedCall> calls;
    int left = 0;      // the player whose leaving ended the pairing (0: none recorded)
    bool full = false; // cut off at the cap
};
// nullopt with `error` set when `text` is not such a record.
std::optional<RoomRecord> readRecord(std::string_view text, std::string& error);

} // namespace rooms
