#include "cards/toy_level_up.h"

#include "engine/log.h"
#include "lobby/lobby_sv.h"
#include "records/toys.h"
#include "services/backend/client.h"

namespace tt {

std::optional<backend::Json> ownRow(backend::Client& c, const std::string& table) {
    backend::Reply r = c.readOwnRows(table);
    if (!r.ok()) return std::nullopt;
    auto rows = backend::replyRows(r);
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

LevelUpOutcome writeLevelUp(backend::Client& client, LobbySv& lobby, const std::string& toy,
                            const LevelUpQuote& q) {
    LevelUpOutcome out;
    const Vaultmere::ToyInfo* info = Vaultmere::findToy(toy);
    if (!info || info->name != toy || info->statName.empty() || q.to <= q.from || q.to > kTopToyLevel ||
        q.needCard < 0 || q.needTime < 0) {
        lobby.world().log().error("level-up of \"" + toy + "\" refused: not a toy that can rise");
        out.kind = LevelUpOutcome::Kind::Refused;
        out.status = "400";
        return out;
    }
    // One key for this level-up: the retry of a call whose reply was lost is the same level-up, which
    // the server makes once.
    const std::string key = backend::newActionKey();
    backend::Reply r = client.levelUp(key, toy, q.from, q.to);
    if (!r.ok() && !(r.status.size() == 3 && r.status[0] == '4')) r = client.levelUp(key, toy, q.from, q.to);
    out.status = r.status;
    if (!r.ok()) {
        // A level that already stands at the target is an earlier press of this same level-up whose
        // replies never came: it was paid then, so it is done now, with what the server holds.
        auto toyRow = r.status == "409" ? ownRow(client, "toy") : std::nullopt;
        auto infoRow = toyRow ? ownRow(client, "userInfo") : std::nullopt;
        if (!infoRow || backend::columnInt(*toyRow, toy + "Lv").value_or(0) != q.to) {
            out.kind = r.status == "400" || r.status == "403" || r.status == "409"
                           ? LevelUpOutcome::Kind::Refused
                           : LevelUpOutcome::Kind::Failed;
            lobby.world().log().info("level-up of " + toy + " not written: " + r.status);
            return out;
        }
        r.json = {{"level", q.to},
                  {"copies", backend::columnInt(*toyRow, toy + "Co").value_or(0)},
                  {"timeChip", backend::columnInt(*infoRow, "timeChip").value_or(0)}};
    }
    // The record follows what the server holds now.
    out.kind = LevelUpOutcome::Kind::Done;
    out.level = r.json.value("level", q.to);
    out.copies = r.json.value("copies", 0);
    out.timeChips = r.json.value("timeChip", 0);
    lobby.levelUpCharacter(out.timeChips, out.copies, out.level, toy);
    return out;
}

} // namespace tt
