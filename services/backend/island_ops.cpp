// The island's server operations: the founding (its production starts on the server's clock) and the
// collecting of a resource (what was made since its start, by the server's clock, up to its store).
#include <algorithm>

#include "engine/date_time.h"
#include "services/backend/island_rules.h"
#include "services/backend/sqlite_impl.h"

namespace backend {

namespace {

// A stored production start ("YYYY-MM-DDTHH:MM:SS[.mmm]Z") in milliseconds; nullopt when it does not
// read.
std::optional<std::int64_t> startMs(std::string text) {
    // Nineteen characters reach exactly to the end of the seconds, and index 10 is the separator
    // between date and time.
    if (text.size() < 19 || text[10] != 'T') return std::nullopt;
    text[10] = ' ';
    // The cut drops the fraction and the Z, so "2024-01-02T03:04:05.678Z" is parsed as "2024-01-02
    // 03:04:05" and the start counts as up to a second earlier.
    const std::optional<eng::DateTime> t = eng::parseDateTime(std::string_view(text).substr(0, 19));
    if (!t) return std::nullopt;
    return static_cast<std::int64_t>(t->time_since_epoch().count()) * 1000;
}

bool validName(const std::string& name) {
    std::size_t chars = 0;
    // Read as unsigned so that bytes of 0x80 and above do not turn negative and fall under the
    // control-character test.
    for (unsigned char ch : name) {
        if (ch < 0x20 || ch == 0x7f) return false;
        // UTF-8 continuation bytes (10xxxxxx) are skipped, so the limit counts code points: a
        // two-byte "é" is one.
        if ((ch & 0xc0) != 0x80) ++chars;
    }
    return chars >= 1 && chars <= kMaxIslandName;
}

} // namespace

Reply SqliteService::Impl::foundIsland(const Caller& c, const Json& a) {
    return keyedOperation(c, a, op::kFoundIsland, [&] {
        const std::string name = argText(a, "name"), tribe = argText(a, "tribe");
        if (!validName(name)) refuse("400", "bad parameter: an island name of 1 to 10 characters");
        if (std::find(kTribes.begin(), kTribes.end(), tribe) == kTribes.end())
            refuse("400", "bad parameter: tribe must be HUMAN, ELF, UNDEAD or GOBLINE");
        const TableDef& t = *schema.table(kGuildPublic);
        auto st = db.prepare("SELECT inDate FROM " + sql::ident(t.sqlName()) + " WHERE owner=? LIMIT 1");
        st.bind(1, c.gamerId);
        // One island per player: a second founding answers the island that stands.
        if (st.step()) return Json{{"inDate", st.text(0)}, {"founded", false}};
        st.reset();
        // One timestamp serves all four production clocks and the reply, so the resources start
        // level.
        const std::string at = iso(nowMs());
        Json cols = Json::array({{{"column", "islandName"}, {"value", name}},
                                 {{"column", "islandTribe"}, {"value", tribe}},
                                 {{"column", "mySite"}, {"value", name}}});
        for (const char* res : kResourceNames)
            cols.push_back({{"column", std::string(res) + "Time"}, {"value", at}});
        return Json{{"inDate", insertWithOwner(t, c.gamerId, cols)}, {"founded", true}, {"at", at}};
    });
}

Reply SqliteService::Impl::collectIsland(const Caller& c, const Json& a) {
    return keyedOperation(c, a, op::kCollectIsland, [&] {
        const std::string res = argText(a, "resource");
        const auto it = std::find_if(kResourceNames.begin(), kResourceNames.end(),
                                     [&](const char* n) { return res == n; });
        // The index below is taken from this iterator unchecked, so refuse must not return here.
        if (it == kResourceNames.end())
            refuse("400", "bad parameter: resource must be mine, grain, house or gas");
        // The position in kResourceNames picks the tuning, so both arrays must keep the same
        // order: "house" is index 2 in each.
        const ResourceTuning& tuning = kResourceTuning[static_cast<std::size_t>(it - kResourceNames.begin())];
        // The values are read back by position in the order asked for here: stock, level, start.
        const OwnRow row = lockOwnRow(c, kGuildPublic, {res, res + "Lv", res + "Time"});
        const std::int64_t stock = std::get<std::int64_t>(row.values[0]);
        const int level = static_cast<int>(std::max<std::int64_t>(1, std::get<std::int64_t>(row.values[1])));
        const std::int64_t now = nowMs();
        const std::optional<std::int64_t> start = startMs(std::get<std::string>(row.values[2]));
        // Grain at level 1 after 10 minutes: 3 full periods of 3 minutes, plus 3 × 2 × 0.2 = 1.2,
        // gives 4.2, cut to 4. An unreadable start counts as nothing made.
        const int made =
            start ? resourceProduced(tuning, level, static_cast<double>(now - *start) / 60000.0) : 0;
        // Refusing before the update leaves the start untouched, so a period under way keeps
        // running.
        if (made <= 0) refuse("409", "nothing made since the last collecting", "NothingToCollect");
        // With 10 grain in a level 1 store of 12, those 4 units make 12, while the reply's "made"
        // still says 4.
        const std::int64_t total = std::min<std::int64_t>(stock + made, resourceCapacity(tuning, level));
        const std::string at = iso(now);
        // Stock and start change in one update, so the same minutes are not paid twice. The total
        // is absolute, not an increment, so it holds only if the row has not changed since it was
        // read.
        applyUpdate(c, *row.table, row.id,
                    Json::array({{{"column", res}, {"op", "set"}, {"value", total}},
                                 {{"column", res + "Time"}, {"op", "set"}, {"value", at}}}));
        return Json{{"resource", res}, {"stock", total}, {"time", at}, {"made", made}};
    });
}

} // namespace backend
