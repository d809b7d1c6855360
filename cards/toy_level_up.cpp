#include "cards/toy_level_up.h"

#include "engine/log.h"
#include "lobby/lobby_sv.h"
#include "records/toys.h"
#include "services/backend/client.h"

namespace tt {

namespace {

// The player's own row of a table (one per player), or nullopt.
std::optional<backend::Json> ownRow(backend::Client& c, const std::string& table) {
    backend::Reply r = c.readOwnRows(table);
    if (!r.ok()) return std::nullopt;
    auto rows = backend::replyRows(r);
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

} // namespace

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
    const std::string lv = toy + "Lv", co = toy + "Co";
    backend::Reply r = client.transactionWrite({
        backend::update("toy", lobby.toyIndate)
            .add(co, -q.needCard)
            .set(lv, q.to)
            .onlyIf(lv, static_cast<std::int64_t>(q.from)),
        backend::update("userInfo", lobby.userInfoIndate).add("timeChip", -q.needTime),
    });
    out.status = r.status;
    auto toyRow = ownRow(client, "toy");
    if (!r.ok()) {
        // A condition that failed because the level already stands at the target is an earlier try of
        // this same level-up whose reply never came: it was spent then, so it is done now.
        const bool alreadyRaised =
            r.status == "409" && toyRow && backend::columnInt(*toyRow, lv).value_or(0) == q.to;
        if (!alreadyRaised) {
            out.kind = r.status == "400" || r.status == "409" ? LevelUpOutcome::Kind::Refused
                                                              : LevelUpOutcome::Kind::Failed;
            lobby.world().log().info("level-up of " + toy + " not written: " + r.status);
            return out;
        }
    }
    // The balances as the server holds them now; where a read fails, the price taken from the record.
    auto infoRow = ownRow(client, "userInfo");
    std::optional<int> copies = toyRow ? backend::columnInt(*toyRow, co) : std::nullopt;
    std::optional<int> chips = infoRow ? backend::columnInt(*infoRow, "timeChip") : std::nullopt;
    const int localCopies = lobby.mirrorInt("send" + co).value_or(0);
    out.kind = LevelUpOutcome::Kind::Done;
    out.level = q.to;
    out.copies = copies.value_or(std::max(0, localCopies - q.needCard));
    out.timeChips = chips.value_or(std::max(0, lobby.senduserT - q.needTime));
    lobby.levelUpCharacter(out.timeChips, out.copies, q.to, toy);
    return out;
}

} // namespace tt
