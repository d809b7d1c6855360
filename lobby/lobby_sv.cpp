/*
 * Holds the player's saved record in memory as gameSd_ and makes the lobby's changes to it:
 * balances, tickets, toy and race levels, settings and dates. LobbySvAwake comes first, because it
 * loads the record, fills the copies taken from it and registers this object as the one through
 * which game data edits pass. After that a change goes as a small function to write, or as one
 * field and value to setField. saveAndSync stores the record and redraws the counter texts from
 * it. Server results take the same path: settleFromServer reads two rows and takeHoldings
 * overwrites the balances with them.
 */
#include "lobby/lobby_sv.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "lobby/user_bar.h"
#include "records/game_data.h"
#include "records/languge.h"
#include "records/saver.h"
#include "records/toys.h"
#include "services/backend/world_client.h"
#include "ui/op_name.h"

namespace tt {

using Vaultmere::GameSd;
using Vaultmere::Int;

namespace {

// Sums held to the 32-bit range: a balance never wraps round, however large a grant.
Int add(Int a, long long b) {
    // The sum is made in 64 bits and only then clamped, since adding two Ints first could already
    // overflow. For example 2147483600 plus 100 gives 2147483647. The clamp is to the range of Int
    // and not to zero, so a result may be negative.
    const long long s = static_cast<long long>(a) + b;
    return static_cast<Int>(
        std::clamp<long long>(s, std::numeric_limits<Int>::min(), std::numeric_limits<Int>::max()));
}

// A float argument cut toward zero, held to the 32-bit range (not-a-number reads 0).
Int truncated(float v) {
    // This test must come before the clamp, which lets not-a-number through, and converting that
    // to an integer is undefined.
    if (std::isnan(v)) return 0;
    // Fractions are dropped on both sides of zero: 12.9 gives 12 and -3.7 gives -3. An infinite
    // value survives trunc and is then held to the nearest end of the range, so the cast is always
    // defined.
    const double t = std::trunc(static_cast<double>(v));
    return static_cast<Int>(
        std::clamp<double>(t, std::numeric_limits<Int>::min(), std::numeric_limits<Int>::max()));
}

// A counter whose reference yields no text object is skipped, so the service also works where some
// of the texts are absent.
void show(const eng::Ref<eng::Text>& t, Int value) {
    if (eng::Text* text = t.get()) text->text = std::to_string(value);
}

} // namespace

// Gives null when the object is absent or does not carry the component, so callers must test the
// result.
LobbySv* findLobbySv(eng::World& world) {
    eng::Object* o = world.find(kLobbySvObject);
    return o ? o->getComponent<LobbySv>() : nullptr;
}

// ---- loading -------------------------------------------------------------------------

void LobbySv::reload() {
    // Replaces the whole record in memory with the one from the Saver, so a change to gameSd_ that
    // was not saved is lost here. InitializeDefault runs before the load each time.
    Vaultmere::Saver& s = Vaultmere::Saver::of(world());
    s.InitializeDefault();
    gameSd_ = s.Load<GameSd>(fileName);
}

void LobbySv::LobbySvAwake() {
    reload();
    chartSd_ = Vaultmere::Saver::of(world()).Load<Vaultmere::ChartSd>("ChartData");
    checkComment = gameSd_.checkComment;
    keepPendingChips_.reset();
    // Both lists are emptied first so that a second awake does not append duplicates. They are
    // filled in table order, so the same index in toyTimer and toyEvl means the same timed toy.
    toyTimer.clear();
    toyEvl.clear();
    for (const Vaultmere::TimedToyFields& t : Vaultmere::timedToyFieldTable()) {
        toyTimer.push_back(gameSd_.*t.time);
        toyEvl.push_back(gameSd_.*t.evl);
    }
    showCounters();
    // The owner is registered once per life of this object, however often the awake runs. Edits
    // made elsewhere then reach this copy of the record through write, rather than a second copy
    // that the next save here would overwrite.
    if (!owning_) {
        Vaultmere::setGameDataOwner(world(), this, [this](const Vaultmere::GameDataEdit& change) {
            return write([&](GameSd& g) { change(g); });
        });
        owning_ = true;
    }
}

// The registered callback captures this object's address, so the registration must end before the
// object is gone.
void LobbySv::destroyed() {
    if (owning_) Vaultmere::clearGameDataOwner(world(), this);
    owning_ = false;
}

// A lighter reload than LobbySvAwake: the record and the counter texts are renewed, while
// chartSd_, checkComment, toyTimer and toyEvl keep the values from the last awake.
void LobbySv::refresh() {
    reload();
    keepPendingChips_.reset();
    showCounters();
}

// A failed save is logged and returned as false, but the change stays in gameSd_ and the counters
// show it. They follow the record in memory, not the file.
bool LobbySv::saveAndSync() {
    const bool ok = Vaultmere::Saver::of(world()).Save(gameSd_, fileName);
    if (!ok) world().log().error("LobbySv: \"" + fileName + "\" could not be saved");
    showCounters();
    return ok;
}

void LobbySv::showCounters() {
    show(Money, gameSd_.userPig);
    show(timechip, gameSd_.userT);
    show(golden, gameSd_.GTN);
    show(silver, gameSd_.STN);
    show(bronze, gameSd_.BTN);
    show(thumbsUpt, gameSd_.TTAN);
}

std::optional<int> LobbySv::toyCounter(std::string_view toy, Vaultmere::ToyCounter which) const {
    return Vaultmere::toyCounter(gameSd_, toy, which);
}

// Built from the record in memory without a reload. Tag, toy, units and level of slot k all come
// from the same table entry, so the four arrays stay aligned by index.
LobbyDeck LobbySv::lobbyDeck() const {
    const GameSd& g = gameSd_;
    LobbyDeck d;
    for (int k = 0; k < Vaultmere::kDeckSlots; ++k) {
        const Vaultmere::DeckSlotFields& slot = Vaultmere::deckSlotFields()[static_cast<std::size_t>(k)];
        d.tags[k] = g.*slot.tag;
        d.slots[k] = g.*slot.toy;
        d.CO[k] = g.*slot.units;
        d.LV[k] = g.*slot.level;
    }
    d.sendGround = g.ground;
    d.sendCastle = g.castle;
    d.senduserName = g.userName;
    d.senduserLv = g.userLv;
    d.sendTTAN = g.TTAN;
    d.sendMaxTTAN = g.MaxTTAN;
    d.ChatNo = g.ChatNo;
    d.userInfoIndate = g.userInfoIndate;
    d.userTicketIndate = g.userTicketIndate;
    d.userWindowIndate = g.userWindowIndate;
    return d;
}

// ---- deck, race and settings ------------------------------------------------------------------------

bool LobbySv::clearRentedSlot(const std::string& toy) {
    // The first four deck slots are passed over; only those after them are searched. The search
    // ends at the first slot holding the toy, and true means that a match was found.
    for (const Vaultmere::DeckSlotFields& slot : Vaultmere::deckSlotFields().subspan<4>())
        if (gameSd_.*slot.toy == toy) {
            setField(slot.toy, std::string());
            return true;
        }
    return false;
}

void LobbySv::ground(const std::string& data) {
    write([&](GameSd& g) { g.ground = data; });
}
void LobbySv::castle(const std::string& data) {
    write([&](GameSd& g) { g.castle = data; });
}

void LobbySv::changeLanguage(const std::string& data) {
    // The match is exact and case-sensitive, so "korean" is refused, and a refused value changes
    // neither the holder nor the record.
    if (data != "Korean" && data != "English") {
        world().log().error("LobbySv: \"" + data + "\" is not a language; the language stays");
        return;
    }
    // The live holder, when there is one, is changed as well as the record, so the new language
    // does not have to wait for the next load.
    if (Vaultmere::Languge* holder = Vaultmere::findLanguge(world())) holder->language = data;
    write([&](GameSd& g) { g.language = data; });
}

void LobbySv::SawTutorial() {
    write([](GameSd& g) { g.Tutorial = true; });
}
void LobbySv::SetCheckComment(int data) {
    write([&](GameSd& g) { g.checkComment = data; });
}
void LobbySv::firstTimeGift(bool data) {
    write([&](GameSd& g) { g.firstTimeGift = data; });
}
void LobbySv::secondTimeGift(bool data) {
    write([&](GameSd& g) { g.secondTimeGift = data; });
}
void LobbySv::thirdTimeGift(bool data) {
    write([&](GameSd& g) { g.thirdTimeGift = data; });
}
void LobbySv::fourthTimeGift(bool data) {
    write([&](GameSd& g) { g.fourthTimeGift = data; });
}
void LobbySv::fifthTimeGift(bool data) {
    write([&](GameSd& g) { g.fifthTimeGift = data; });
}
void LobbySv::sixthTimeGift(bool data) {
    write([&](GameSd& g) { g.sixthTimeGift = data; });
}
void LobbySv::userT(int data) {
    write([&](GameSd& g) { g.userT = data; });
}
void LobbySv::user(const std::string& data) {
    write([&](GameSd& g) { g.user = data; });
}

// ---- currencies, tickets and packs ------------------------------------------------------------------

void LobbySv::spandMoney(int /*sm*/, int pv) {
    // The price is widened before it is negated, because negating the smallest Int would overflow.
    // The other subtractions here do the same.
    write([&](GameSd& g) { g.userPig = add(g.userPig, -static_cast<long long>(pv)); });
}
void LobbySv::spandTimeChip(int /*sm*/, int pv) {
    write([&](GameSd& g) { g.userT = add(g.userT, -static_cast<long long>(pv)); });
}
void LobbySv::moneyBuy(int pv, int /*sm*/) {
    write([&](GameSd& g) { g.userPig = add(g.userPig, pv); });
}
void LobbySv::moneyc(int pv, int sm) {
    moneyBuy(pv, sm);
}
void LobbySv::plusMoney(int pv) {
    write([&](GameSd& g) { g.userPig = add(g.userPig, pv); });
}
void LobbySv::plustime(int pv) {
    write([&](GameSd& g) { g.userT = add(g.userT, pv); });
}
// Chips gained and money paid belong to one change, so no save can hold one without the other.
// With pv 100 and pp 30, userT 50 becomes 150 and userPig 200 becomes 170.
void LobbySv::timechipBuy(int pv, int pp, int /*sm*/, int /*st*/) {
    write([&](GameSd& g) {
        g.userT = add(g.userT, pv);
        g.userPig = add(g.userPig, -static_cast<long long>(pp));
    });
}
void LobbySv::timec(int pv, int pp, int sm, int st) {
    timechipBuy(pv, pp, sm, st);
}
void LobbySv::goldad(int pv, int pp, int /*sm*/, int /*st*/) {
    write([&](GameSd& g) {
        g.GTN = add(g.GTN, pv);
        g.userPig = add(g.userPig, -static_cast<long long>(pp));
    });
}
void LobbySv::silverad(int pv, int pp, int /*sm*/, int /*st*/) {
    write([&](GameSd& g) {
        g.STN = add(g.STN, pv);
        g.userPig = add(g.userPig, -static_cast<long long>(pp));
    });
}
void LobbySv::bronzad(int pv, int pp, int /*sm*/, int /*st*/) {
    write([&](GameSd& g) {
        g.BTN = add(g.BTN, pv);
        g.userPig = add(g.userPig, -static_cast<long long>(pp));
    });
}
void LobbySv::dailyGift(int pv, int /*st*/) {
    write([&](GameSd& g) { g.BTN = add(g.BTN, pv); });
}
// Sets the three ticket counts to the given totals, unlike the envelope and subtraction methods
// below, which take differences.
void LobbySv::matchT(int gold, int silver, int bronz) {
    write([&](GameSd& g) {
        g.GTN = gold;
        g.STN = silver;
        g.BTN = bronz;
    });
}
void LobbySv::goldEnvelope(int data) {
    write([&](GameSd& g) { g.GTN = add(g.GTN, data); });
}
void LobbySv::silverEnvelope(int data) {
    write([&](GameSd& g) { g.STN = add(g.STN, data); });
}
void LobbySv::bronzEnvelope(int data) {
    write([&](GameSd& g) { g.BTN = add(g.BTN, data); });
}
void LobbySv::goldSubtraction(int data) {
    write([&](GameSd& g) { g.GTN = add(g.GTN, -static_cast<long long>(data)); });
}
void LobbySv::silverSubtraction(int data) {
    write([&](GameSd& g) { g.STN = add(g.STN, -static_cast<long long>(data)); });
}
void LobbySv::bronzSubtraction(int data) {
    write([&](GameSd& g) { g.BTN = add(g.BTN, -static_cast<long long>(data)); });
}
void LobbySv::thumbCh(int pv) {
    write([&](GameSd& g) { g.TTAN = pv; });
}

// Moves the pending chips into the balance and returns how many were moved. With userT 40 and 15
// pending, userT becomes 55 and the result is 15; a second call with nothing new pending returns
// 0.
int LobbySv::updateTimechip(int /*time*/) {
    int credited = 0;
    write([&](GameSd& g) {
        // The pending amount must be read before it is zeroed below. The local copy also feeds the
        // return value, and keepPendingChips_ holds it until the next awake or refresh.
        credited = g.userNewTimeChip;
        g.userT = add(g.userT, credited);
        g.userNewTimeChip = 0;
        keepPendingChips_ = credited;
    });
    return credited;
}

// The amount added is the argument; the pending userNewExp is only cleared, in the same change, so
// it does not stay pending beside the new total.
void LobbySv::updateExp(int exp) {
    write([&](GameSd& g) {
        g.userExp = add(g.userExp, exp);
        g.userNewExp = 0;
    });
}

// Both floats are new values that replace the old ones, not amounts to add, and they lose their
// fraction: 35.9 is stored as 35. Only the level is counted up, by one.
void LobbySv::levelUpUser(float userExp, float upExp) {
    write([&](GameSd& g) {
        g.userLv = add(g.userLv, 1);
        g.userExp = truncated(userExp);
        g.userUpExp = truncated(upExp);
    });
}

void LobbySv::tellUserBar(std::string_view op, const eng::Arg& arg) {
    eng::Object* bar = world().find("LobbyCanvas/Scaler/Main");
    // A missing bar and a bar on which nothing takes the message are treated alike: a warning,
    // with the record left as it is.
    if (!bar || bar->send(op, arg) == 0)
        world().log().warning("LobbySv: no user bar took \"" + std::string(op) + "\"");
}

void LobbySv::Spack(int money, int time, int Fe, int Go, int Ju, int Wa) {
    write([&](GameSd& g) {
        g.userPig = add(g.userPig, money);
        g.userT = add(g.userT, time);
        g.DavodCo = add(g.DavodCo, Fe);
        g.VudozCo = add(g.VudozCo, Go);
        g.JustinCo = add(g.JustinCo, Ju);
        g.WaldoCo = add(g.WaldoCo, Wa);
        g.WaldoEvl = 1; // Waldo is kept for good from now on
    });
    // The bar is told only after the grant has been written, one message per toy.
    for (const char* toy : {"Davod", "Vudoz", "Justin", "Waldo"})
        tellUserBar(ui::opName<&user::NewToy>(), std::string(toy));
}

void LobbySv::Epack(int money, int time, int Ed) {
    write([&](GameSd& g) {
        g.userPig = add(g.userPig, money);
        g.userT = add(g.userT, time);
        for (Int GameSd::*piece : Vaultmere::raceFields('e')->pieces)
            g.*piece = add(g.*piece, Ed);
    });
    // The castle puzzle reloads the Elf pieces when the user bar's flag says they changed.
    tellUserBar(ui::opName<&user::setElf>(), true);
}

void LobbySv::Zpack() {
    // The grant is written before the scene is changed, so it does not depend on the scene being
    // there or on this object outliving the change.
    write([](GameSd& g) {
        g.userPig = add(g.userPig, 5000);
        g.userT = add(g.userT, 10000);
        g.GTN = add(g.GTN, 4);
        g.ZekiCo = add(g.ZekiCo, 30);
    });
    if (world().scenes().has("zekiPack"))
        world().loadScene("zekiPack");
    else
        world().log().error("LobbySv: no \"zekiPack\" scene; the pack is granted and the lobby stays");
}

// ---- server results -----------------------------------------------------------------------------------

void LobbySv::takeHoldings(const ServerHoldings& h) {
    // An empty value leaves its balance alone, while a present 0 sets it to zero. Values replace
    // the balances and are not added, so taking the same holdings twice does no harm.
    write([&](GameSd& g) {
        if (h.money) g.userPig = *h.money;
        if (h.timeChip) g.userT = *h.timeChip;
        if (h.thumbUp) g.TTAN = *h.thumbUp;
        if (h.gold) g.GTN = *h.gold;
        if (h.silver) g.STN = *h.silver;
        if (h.bronz) g.BTN = *h.bronz;
    });
}

// Returns false before any balance is taken from the server when the client, the row ids or a
// well-formed reply is lacking. True means two rows came back; a column that could not be read
// keeps its local value.
bool LobbySv::settleFromServer() {
    if (!backend::hasClient(world())) {
        world().log().error("LobbySv: no back-end client; balances not settled");
        return false;
    }
    reload(); // the row ids as saved
    if (gameSd_.userInfoIndate.empty() || gameSd_.userTicketIndate.empty()) {
        world().log().error("LobbySv: no server row ids; balances not settled");
        return false;
    }
    // The order of the two requests matters: the reply is read by position below, user info first
    // and tickets second.
    backend::Reply r = backend::client(world()).transactionRead(
        {{"userInfo", gameSd_.userInfoIndate, ""}, {"userTicket", gameSd_.userTicketIndate, ""}});
    const backend::Json* rows = r.ok() ? &r.json["Responses"] : nullptr;
    if (!rows || !rows->is_array() || rows->size() != 2) {
        world().log().error("LobbySv: the balances could not be read (" + r.status + "); not settled");
        return false;
    }
    const backend::Json& info = (*rows)[0];
    const backend::Json& ticket = (*rows)[1];
    ServerHoldings h;
    h.money = backend::columnInt(info, "money");
    h.timeChip = backend::columnInt(info, "timeChip");
    h.thumbUp = backend::columnInt(info, "thumbUp");
    h.gold = backend::columnInt(ticket, "gold");
    h.silver = backend::columnInt(ticket, "silver");
    h.bronz = backend::columnInt(ticket, "bronz");
    takeHoldings(h);
    return true;
}

std::optional<TicketNews> TicketNews::fromRow(const backend::Json& row) {
    auto gold = backend::columnInt(row, "gold");
    auto silver = backend::columnInt(row, "silver");
    auto bronz = backend::columnInt(row, "bronz");
    // The three counts are required, since ticketsFromServer writes all of them and a guessed zero
    // would wipe a balance. The check values may be missing and then read 0.
    if (!gold || !silver || !bronz) return std::nullopt;
    TicketNews n;
    n.gold = *gold;
    n.silver = *silver;
    n.bronz = *bronz;
    n.checkGold = backend::columnInt(row, "checkGold").value_or(0);
    n.checkSilver = backend::columnInt(row, "checkSilver").value_or(0);
    n.checkBronz = backend::columnInt(row, "checkBronz").value_or(0);
    return n;
}

// The ticket counts overwrite the record, while the check values are only passed back to the
// caller, with negatives raised to 0: a checkGold of -2 is returned as 0.
TicketNews LobbySv::ticketsFromServer(const TicketNews& row) {
    TicketNews news = row;
    news.checkGold = std::max(0, row.checkGold);
    news.checkSilver = std::max(0, row.checkSilver);
    news.checkBronz = std::max(0, row.checkBronz);
    write([&](GameSd& g) {
        g.GTN = row.gold;
        g.STN = row.silver;
        g.BTN = row.bronz;
    });
    return news;
}

// ---- toy and castle counters --------------------------------------------------------------------------

void LobbySv::levelUpCharacter(int timeChip, int Co, int lv, const std::string& name, int /*exp*/) {
    const Vaultmere::ToyFields* toy = Vaultmere::toyFields(name);
    if (!toy) {
        world().log().error("LobbySv: level-up of \"" + name + "\", which is not a toy; nothing written");
        return;
    }
    write([&](GameSd& g) {
        g.*toy->level = lv;
        g.*toy->co = Co;
        g.userT = timeChip;
        // A deck slot holding the toy takes the new level in the same save: the slot level lives only
        // on this phone, so it must not wait for the celebration screen.
        for (const Vaultmere::DeckSlotFields& slot : Vaultmere::deckSlotFields())
            if (g.*slot.toy == name) g.*slot.level = lv;
    });
}

void LobbySv::levelUpRace(char letter, int timeChip, int lv) {
    // The letter must be one that the race table knows, because the result is dereferenced at
    // once.
    const Vaultmere::RaceFields& race = *Vaultmere::raceFields(letter);
    // The price in pieces follows the level being reached: level 1 costs 1, level 2 costs 1, level
    // 3 costs 2. Each piece field of the race loses that amount, whereas timeChip is the new
    // total.
    const int cost = lv == 1 ? 1 : lv - 1;
    write([&](GameSd& g) {
        g.*race.level = lv;
        g.userT = timeChip;
        for (Int GameSd::*piece : race.pieces)
            g.*piece = add(g.*piece, -static_cast<long long>(cost));
    });
}

// ---- timed toys and dates -----------------------------------------------------------------------------

bool LobbySv::saveToyTime(std::string_view toy, const std::string& data) {
    // Only toys in the timed table have a field for a rental end, so another name is refused with
    // false. Otherwise the result is that of setField.
    const Vaultmere::TimedToyFields* timed = Vaultmere::timedToyFields(toy);
    if (!timed) {
        world().log().error("LobbySv: \"" + std::string(toy) + "\" is not a rented toy; no rental end saved");
        return false;
    }
    return setField(timed->time, data);
}

void LobbySv::saveBronzOpenDate(const std::string& data) {
    write([&](GameSd& g) { g.BronzOpenDate = data; });
}
void LobbySv::saveSilverOpenDate(const std::string& data) {
    write([&](GameSd& g) { g.SilverOpenDate = data; });
}
void LobbySv::saveGoldenOpenDate(const std::string& data) {
    write([&](GameSd& g) { g.GoldenOpenDate = data; });
}
void LobbySv::shopUpdateDate(const std::string& data) {
    write([&](GameSd& g) { g.shopChangedDate = data; });
}

} // namespace tt
