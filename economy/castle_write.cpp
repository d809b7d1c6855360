#include "economy/castle_write.h"

#include <algorithm>

#include "cards/toy_level_up.h"
#include "engine/log.h"
#include "lobby/lobby_sv.h"
#include "records/field.h"
#include "services/backend/client.h"

namespace tt {

namespace {

const Vaultmere::RaceFields& fieldsOf(Race race) {
    return *Vaultmere::raceFields(raceNames(race).piece);
}

} // namespace

Pieces heldPieces(const LobbySv& lobby, Race race) {
    Pieces p{};
    for (int i = 0; i < 9; ++i)
        p[i] = lobby.record().*fieldsOf(race).pieces[static_cast<std::size_t>(i)];
    return p;
}

int castleLevel(const LobbySv& lobby, Race race) {
    return lobby.record().*fieldsOf(race).level;
}

CastleOutcome writeCastleLevel(backend::Client& client, LobbySv& lobby, const CastleQuote& q) {
    CastleOutcome out;
    const std::string race = raceNames(q.race).column;
    // One key for this change: a retry after a lost reply is the same change, made once.
    const std::string key = backend::newActionKey();
    backend::Reply r = client.castleUpgrade(key, race, q.from);
    if (!r.ok() && !(r.status.size() == 3 && r.status[0] == '4')) r = client.castleUpgrade(key, race, q.from);
    out.status = r.status;
    if (r.status == "409") {
        // A level that already stands at the target is an earlier press of this same change whose
        // replies never came: it was paid then, so it is done now, with what the server holds.
        auto castleRow = ownRow(client, "toyCastle");
        auto infoRow = castleRow ? ownRow(client, "userInfo") : std::nullopt;
        if (infoRow && backend::columnInt(*castleRow, race).value_or(-1) == q.to()) {
            backend::Json pieces = backend::Json::array();
            const std::string letter(1, raceNames(q.race).piece);
            for (int i = 0; i < 9; ++i)
                pieces.push_back(
                    backend::columnInt(*castleRow, letter + "castle" + std::to_string(i + 1)).value_or(0));
            r = backend::Reply::okWith({{"pieces", pieces},
                                        {"level", q.to()},
                                        {"timeChip", backend::columnInt(*infoRow, "timeChip").value_or(0)}});
        }
    }
    const backend::Json& body = r.json;
    if (!r.ok() || !body.contains("pieces") || !body["pieces"].is_array() || body["pieces"].size() != 9) {
        out.kind = r.status == "400" || r.status == "403" || r.status == "409" ? CastleOutcome::Kind::Refused
                                                                               : CastleOutcome::Kind::Failed;
        lobby.world().log().info("castle " + race + " not raised: " + r.status);
        return out;
    }
    // The record follows what the server holds now.
    for (int i = 0; i < 9; ++i)
        out.pieces[i] = body["pieces"][static_cast<std::size_t>(i)].get<int>();
    out.timeChips = body.value("timeChip", 0);
    out.level = body.value("level", q.to());
    out.kind = CastleOutcome::Kind::Done;
    const Vaultmere::RaceFields& fields = fieldsOf(q.race);
    lobby.write([&](Vaultmere::GameSd& g) {
        g.*fields.level = out.level;
        for (std::size_t i = 0; i < 9; ++i)
            g.*fields.pieces[i] = out.pieces[static_cast<int>(i)];
        g.userT = out.timeChips;
    });
    return out;
}

} // namespace tt
