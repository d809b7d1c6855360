/*
 * Keeps one island record in step with three places: memory, the local save and the player's
 * server row. load() reads the save first and falls back to the server; sync() copies the row
 * whose id matches over the record and saves it. found() and collectMine() ask the server first
 * and change the record only from its answer. Stock, capacity and production all read a resource
 * through slot(), so the order of Resource and of kResourceNames must stay the same.
 */
#include "social/island.h"

#include <algorithm>
#include <cmath>

#include "engine/date_time.h"
#include "engine/utf8.h"
#include "records/saver.h"

namespace social {

namespace {
constexpr const char* kGuildTable = "guildPublic";
constexpr const char* kGuildSave = "GuildData";

// References into the record itself, so a write through a Slot changes the record; a Slot must not
// outlive it.
struct Slot {
    int& level;
    int& stock;
    std::string& time;
};
Slot slot(Vaultmere::GuildSd& g, Resource r) {
    switch (r) {
    case Resource::Mine:
        return {g.mineLv, g.mine, g.mineTime};
    case Resource::Grain:
        return {g.grainLv, g.grain, g.grainTime};
    case Resource::House:
        return {g.houseLv, g.house, g.houseTime};
    case Resource::Gas:
        break;
    }
    // Gas leaves the switch by break and is returned here, so that every path out of the function
    // returns a slot.
    return {g.gasLv, g.gas, g.gasTime};
}
// The cast only lets the one switch serve const records too; callers of this overload must read
// and not write through the result.
Slot slot(const Vaultmere::GuildSd& g, Resource r) {
    return slot(const_cast<Vaultmere::GuildSd&>(g), r);
}

} // namespace

bool validIslandName(std::string_view name) {
    // The encoding is checked before the length is taken, so counting never runs over malformed
    // UTF-8.
    if (name.empty() || !eng::utf8::isValid(name) || eng::utf8::length(name) > kMaxIslandName) return false;
    // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed and
    // every non-Latin name would be refused as control characters.
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

bool validTribe(std::string_view tribe) {
    return std::find(kTribes.begin(), kTribes.end(), tribe) != kTribes.end();
}

Island::Island(eng::World& world, backend::Client& client) : world_(world), client_(client) {}

void Island::save() {
    Vaultmere::Saver::of(world_).Save(record_, kGuildSave);
}

void Island::load() {
    record_ = Vaultmere::Saver::of(world_).Load<Vaultmere::GuildSd>(kGuildSave);
    if (record_.islandInit && !record_.islandIndate.empty()) {
        sync();
        return;
    }
    // No island on this phone (a new phone, a cleared save): the player's island row, if the server has
    // one, is the island, and founding another would give the player two.
    backend::Reply r = client_.readOwnRows(kGuildTable);
    const auto rows = r.ok() ? backend::replyRows(r) : std::vector<backend::Json>{};
    if (rows.empty()) return;
    record_.islandIndate = backend::columnText(rows.front(), "inDate");
    record_.islandInit = true; // saved with the row's values by sync()
    // sync() finds its row by the id set above and saves on success. On failure the record is
    // emptied without a save, so founded() stays false and a later load() asks the server again.
    if (record_.islandIndate.empty() || !sync()) record_ = Vaultmere::GuildSd{};
}

bool Island::sync() {
    backend::Reply r = client_.readOwnRows(kGuildTable);
    if (!r.ok()) return false;
    for (const auto& row : backend::replyRows(r)) {
        if (backend::columnText(row, "inDate") != record_.islandIndate) continue;
        auto text = [&](const char* c, std::string& into) {
            if (row.contains(c)) into = backend::columnText(row, c);
        };
        auto num = [&](const char* c, int& into) {
            // A column that is missing or does not read as a number leaves the record's value as
            // it was.
            if (auto v = backend::columnInt(row, c)) into = *v;
        };
        text("islandName", record_.islandName);
        text("islandTribe", record_.islandTribe);
        text("guildName", record_.guildName);
        text("guildMark", record_.guildMark);
        text("guildOnStatue", record_.guildOnStatue);
        text("mySite", record_.mySite);
        text("gradeOfGuildM", record_.gradeOfGuildM);
        num("islandAttack", record_.islandAttack);
        num("islandDefence", record_.islandDefence);
        num("islandScore", record_.islandScore);
        num("castleLv", record_.castleLv);
        num("toyCount", record_.toyCount);
        for (std::size_t i = 0; i < kResourceNames.size(); ++i) {
            Slot s = slot(record_, static_cast<Resource>(i));
            const std::string name = kResourceNames[i];
            num(name.c_str(), s.stock);
            num((name + "Lv").c_str(), s.level);
            text((name + "Time").c_str(), s.time);
        }
        save();
        return true;
    }
    return false;
}

std::optional<std::int64_t> Island::serverNow() {
    backend::Reply t = client_.serverTime();
    if (!t.ok() || !t.json.is_object()) return std::nullopt;
    return eng::parseIsoMillis(t.json.value("utcTime", std::string()));
}

bool Island::found(const std::string& name, const std::string& tribe, std::function<void(bool)> done) {
    if (busy_ || record_.islandInit || !validIslandName(name) || !validTribe(tribe)) return false;
    busy_ = true;
    // The server founds the island on its own clock; a retry with this key is the same founding.
    client_.foundIsland(
        backend::newActionKey(), name, tribe, [this, name, tribe, done](const backend::Reply& r) {
            // Cleared on failure as well, and before done runs, so the callback may start another
            // founding.
            busy_ = false;
            const std::string at = r.ok() && r.json.is_object() ? r.json.value("at", std::string()) : "";
            const std::string id = r.ok() && r.json.is_object() ? r.json.value("inDate", std::string()) : "";
            // The id alone decides success: without it the row could not be found again by sync(),
            // so the record stays untouched and done gets false.
            if (!id.empty()) {
                record_ = Vaultmere::GuildSd{};
                record_.islandIndate = id;
                record_.islandInit = true;
                record_.islandName = name;
                record_.islandTribe = tribe;
                record_.guildName = record_.guildMark = record_.guildOnStatue = record_.gradeOfGuildM =
                    "none";
                record_.mySite = name;
                record_.castleLv = 1;
                for (std::size_t i = 0; i < kResourceNames.size(); ++i) {
                    Slot s = slot(record_, static_cast<Resource>(i));
                    s.level = 1;
                    s.time = at;
                }
                save();
                sync(); // a row that was there already (another phone founded it) wins over ours
            }
            if (done) done(!id.empty());
        });
    return true;
}

int Island::stock(Resource r) const {
    return slot(record_, r).stock;
}

int Island::capacity(Resource r) const {
    // A level below 1, as in a record not yet founded, counts as level 1; produced() does the
    // same.
    return resourceCapacity(kResourceTuning[static_cast<int>(r)], std::max(1, slot(record_, r).level));
}

int Island::produced(Resource r, std::int64_t nowMs) const {
    const Slot s = slot(record_, r);
    const auto start = eng::parseIsoMillis(s.time);
    if (!start) return 0;
    // Milliseconds become minutes: 90000 ms since the start are passed on as 1.5.
    return resourceProduced(kResourceTuning[static_cast<int>(r)], std::max(1, s.level),
                            static_cast<double>(nowMs - *start) / 60000.0);
}

bool Island::collectMine(std::int64_t nowMs) {
    if (!founded() || busy_) return false;
    // What the screen shows was made is only a guide: the server counts by its own clock.
    if (produced(Resource::Mine, nowMs) <= 0) return false;
    backend::Reply r = client_.collectIsland(backend::newActionKey(), "mine");
    if (!r.ok()) {
        if (r.status == "409") sync(); // collected elsewhere: take the server's harvest
        return false;
    }
    record_.mine = r.json.value("stock", record_.mine);
    record_.mineTime = r.json.value("time", record_.mineTime);
    save();
    return true;
}

} // namespace social
