#include "economy/castle_write.h"

#include <algorithm>

#include "cards/toy_level_up.h"
#include "engine/log.h"
#include "lobby/lobby_sv.h"
#include "records/field.h"
#include "services/backend/client.h"

namespace tt {

namespace {

std::string pieceColumn(Race race, int i) {
    return std::string(1, raceNames(race).piece) + "castle" + std::to_string(i + 1);
}

std::string pieceField(Race race, int i) {
    return std::string(1, raceNames(race).piece) + "Castle" + std::to_string(i + 1);
}

std::string levelField(Race race) {
    return std::string(raceNames(race).column) + "Lv";
}

} // namespace

Pieces heldPieces(const LobbySv& lobby, Race race) {
    Pieces p{};
    for (int i = 0; i < 9; ++i)
        p[i] = lobby.mirrorInt("send" + pieceField(race, i)).value_or(0);
    return p;
}

int castleLevel(const LobbySv& lobby, Race race) {
    return lobby.mirrorInt("send" + levelField(race)).value_or(0);
}

CastleOutcome writeCastleLevel(backend::Client& client, LobbySv& lobby, const CastleQuote& q) {
    CastleOutcome out;
    const std::string level = raceNames(q.race).column;
    backend::RowUpdate castle = backend::update("toyCastle", lobby.toyCastleIndate);
    for (int i = 0; i < 9; ++i)
        castle.add(pieceColumn(q.race, i), -q.piecesEach);
    castle.set(level, static_cast<std::int64_t>(q.to())).onlyIf(level, static_cast<std::int64_t>(q.from));
    backend::Reply r = client.transactionWrite({
        castle,
        backend::update("userInfo", lobby.userInfoIndate).add("timeChip", -q.timeChips),
    });
    out.status = r.status;
    auto castleRow = ownRow(client, "toyCastle");
    if (!r.ok()) {
        // A condition that failed because the level already stands at the target is an earlier try of
        // this same change whose reply never came: it was spent then, so it is done now.
        const bool alreadyRaised =
            r.status == "409" && castleRow && backend::columnInt(*castleRow, level).value_or(-1) == q.to();
        if (!alreadyRaised) {
            out.kind = r.status == "400" || r.status == "409" ? CastleOutcome::Kind::Refused
                                                              : CastleOutcome::Kind::Failed;
            lobby.world().log().info("castle " + level + " not raised: " + r.status);
            return out;
        }
    }
    // The holdings as the server has them now; where a read fails, the price taken from the record.
    auto infoRow = ownRow(client, "userInfo");
    const Pieces local = heldPieces(lobby, q.race);
    for (int i = 0; i < 9; ++i) {
        std::optional<int> s =
            castleRow ? backend::columnInt(*castleRow, pieceColumn(q.race, i)) : std::nullopt;
        out.pieces[i] = s.value_or(std::max(0, local[i] - q.piecesEach));
    }
    std::optional<int> chips = infoRow ? backend::columnInt(*infoRow, "timeChip") : std::nullopt;
    out.timeChips = chips.value_or(std::max(0, lobby.senduserT - q.timeChips));
    out.level = q.to();
    out.kind = CastleOutcome::Kind::Done;
    lobby.write([&](Vaultmere::GameSd& g) {
        Vaultmere::setInt(g, levelField(q.race), out.level);
        for (int i = 0; i < 9; ++i)
            Vaultmere::setInt(g, pieceField(q.race, i), out.pieces[i]);
        g.userT = out.timeChips;
    });
    return out;
}

} // namespace tt
