/*
 * Turns one pairing's seats and relayed calls into lines of JSON text and parses such text back.
 * After the header, the writer sends its lines through line(), which keeps the escaped size under
 * the cap. Two pieces of state shorten the text: last_ lets a repeated call shrink to its
 * arguments, and runs_ gathers pulse calls until flush() writes them as one line. readRecord()
 * tracks the last call in step with last_, so both sides must change together.
 */
#include "services/rooms/room_record.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

namespace rooms {

using json = nlohmann::json;

namespace {

constexpr int kRecordVersion = 1;

std::string dumped(const json& j) {
    // Invalid UTF-8 is replaced, where the default handler would throw. Indent -1 keeps each value
    // on one line, which the format depends on.
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

json argsJson(const Args& args) {
    json a = json::array();
    for (const Value& v : args)
        a.push_back(std::visit([](const auto& x) { return json(x); }, v));
    return a;
}

std::optional<Value> valueOf(const json& j) {
    if (j.is_boolean()) return Value{j.get<bool>()};
    if (j.is_string()) return Value{j.get<std::string>()};
    if (j.is_number_integer()) {
        const auto v = j.get<std::int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
        return Value{static_cast<int>(v)};
    }
    if (j.is_number_float()) {
        const double d = j.get<double>();
        // Casting a double beyond float's range is undefined, so 1e39 is refused first.
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return std::nullopt;
        return Value{static_cast<float>(d)};
    }
    return std::nullopt;
}

std::optional<Args> argsOf(const json& j) {
    if (!j.is_array() || j.size() > kMaxCallArgs) return std::nullopt;
    Args out;
    for (const json& v : j) {
        auto value = valueOf(v);
        if (!value) return std::nullopt;
        out.push_back(std::move(*value));
    }
    return out;
}

// A line's length once escaped inside a JSON string, its line end with it. The lines are dumped JSON:
// the only characters that grow are quotes and backslashes (control characters are escaped already).
std::size_t escapedLength(const std::string& l) {
    // The 2 is the escaped line end. For example ["left",2] has 10 characters, two of them quotes,
    // so it counts as 14.
    return l.size() + 2 + static_cast<std::size_t>(std::count_if(l.begin(), l.end(), [](char ch) {
               return ch == '"' || ch == '\\';
           }));
}

} // namespace

RecordWriter::RecordWriter(std::string_view id, std::string_view room) {
    const std::string head = dumped({{"record", kRecordVersion}, {"id", id}, {"room", room}});
    text_ = head + "\n";
    escaped_ = escapedLength(head);
}

void RecordWriter::line(const std::string& l) {
    // Lines after the marker are dropped, the one from left() included, so the marker stays last.
    if (full_) return;
    // Room is kept for the line that says the record is full.
    const std::size_t grown = escapedLength(l);
    // The marker line takes 12 escaped bytes (8 characters, 2 more for its quotes, 2 for the line
    // end), so it fits in the 16 held back.
    if (escaped_ + grown > kMaxRecordBytes - 16) {
        full_ = true;
        text_ += "[\"full\"]\n";
        return;
    }
    text_ += l;
    text_ += '\n';
    escaped_ += grown;
}

void RecordWriter::flush(int player) {
    auto run = runs_.find(player);
    if (run == runs_.end()) return;
    // The reader forgets the last call at a line that starts with a word, so the next call must be
    // written whole.
    last_.clear();
    line(dumped(json::array(
        {"run", player, run->second.endpoint, kPulseCall, run->second.times, argsJson(run->second.args)})));
    runs_.erase(run);
}

void RecordWriter::seat(int player, std::string_view id) {
    last_.clear();
    line(dumped(json::array({"seat", player, id})));
}

// A pulse only updates its sender's open run, which is written once that player sends another
// call, pulses on another endpoint, or a player leaves. If player 2 pulses three times around a
// move by player 1, the move comes first in the text and the run, with times 3, after it.
void RecordWriter::call(int player, std::string_view endpoint, std::string_view name, const Args& args) {
    if (name == kPulseCall) {
        if (auto open = runs_.find(player); open != runs_.end() && open->second.endpoint != endpoint)
            flush(player);
        Run& run = runs_[player];
        run.endpoint = endpoint;
        run.args = args;
        ++run.times;
        return;
    }
    // Must precede the comparison with last_, which flush() clears when it writes a run. Other
    // players' runs stay open.
    flush(player);
    std::string head = dumped(json::array({player, endpoint, name}));
    if (head == last_) {
        line(dumped(json::array({argsJson(args)})));
        return;
    }
    json l = json::array({player, endpoint, name, argsJson(args)});
    last_ = std::move(head);
    line(dumped(l));
}

void RecordWriter::left(int player) {
    // flush() erases the run even when the record is full, so this loop ends.
    while (!runs_.empty())
        flush(runs_.begin()->first);
    last_.clear();
    line(dumped(json::array({"left", player})));
}

// One unfitting line fails the whole record. Text that merely stops, with neither a left nor a
// full line, is accepted with left 0 and full false, so callers must check those fields.
std::optional<RoomRecord> readRecord(std::string_view text, std::string& error) {
    RoomRecord r;
    std::istringstream in{std::string(text)};
    std::string l;
    int n = 0;
    const RecordedCall* last = nullptr;
    auto bad = [&](const std::string& why) {
        error = "line " + std::to_string(n) + ": " + why;
        return std::nullopt;
    };
    while (std::getline(in, l)) {
        ++n;
        const json j = json::parse(l, nullptr, false);
        if (j.is_discarded()) return bad("not JSON");
        if (n == 1) {
            if (!j.is_object() || j.value("record", 0) != kRecordVersion || !j.contains("id") ||
                !j["id"].is_string() || !j.contains("room") || !j["room"].is_string())
                return bad("not a room record of version " + std::to_string(kRecordVersion));
            r.id = j["id"].get<std::string>();
            r.room = j["room"].get<std::string>();
            continue;
        }
        if (r.left != 0 || r.full) return bad("a line after the record's end");
        if (!j.is_array() || j.empty()) return bad("not a record line");
        if (j.size() == 1 && j[0].is_array()) {
            if (!last) return bad("a repeat with no call before it");
            auto args = argsOf(j[0]);
            if (!args) return bad("bad arguments");
            // Copied before push_back, which may reallocate the vector and leave last dangling;
            // last is then pointed at the new element.
            RecordedCall c = *last;
            c.args = std::move(*args);
            r.calls.push_back(std::move(c));
            last = &r.calls.back();
            continue;
        }
        if (j[0].is_string()) {
            const std::string word = j[0].get<std::string>();
            last = nullptr;
            if (word == "seat" && j.size() == 3 && j[1].is_number_integer() && j[2].is_string())
                r.seats.emplace_back(j[1].get<int>(), j[2].get<std::string>());
            else if (word == "run" && j.size() == 6 && j[1].is_number_integer() && j[2].is_string() &&
                     j[3].is_string() && j[4].is_number_integer() && j[4].get<std::int64_t>() > 0 &&
                     j[4].get<std::int64_t>() <= std::numeric_limits<int>::max()) {
                auto args = argsOf(j[5]);
                if (!args) return bad("bad arguments");
                r.calls.push_back({j[1].get<int>(), j[2].get<std::string>(), j[3].get<std::string>(),
                                   std::move(*args), j[4].get<int>()});
            } else if (word == "left" && j.size() == 2 && j[1].is_number_integer() && j[1].get<int>() > 0)
                r.left = j[1].get<int>();
            else if (word == "full" && j.size() == 1)
                r.full = true;
            else
                return bad("unknown line");
            continue;
        }
        if (j.size() != 4 || !j[0].is_number_integer() || !j[1].is_string() || !j[2].is_string())
            return bad("not a call");
        auto args = argsOf(j[3]);
        if (!args) return bad("bad arguments");
        r.calls.push_back(
            {j[0].get<int>(), j[1].get<std::string>(), j[2].get<std::string>(), std::move(*args)});
        last = &r.calls.back();
    }
    if (n == 0) return bad("empty");
    return r;
}

} // namespace rooms
