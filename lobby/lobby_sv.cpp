#include "lobby/lobby_sv.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>

#include "records/game_data.h"
#include "records/languge.h"
#include "records/saver.h"
#include "records/toys.h"
#include "services/backend/world_client.h"

namespace tt {

using Vaultmere::GameSd;
using Vaultmere::Int;

namespace {

// Sums held to the 32-bit range: a balance never wraps round, however large a grant.
Int add(Int a, long long b) {
    const long long s = static_cast<long long>(a) + b;
    return static_cast<Int>(
        std::clamp<long long>(s, std::numeric_limits<Int>::min(), std::numeric_limits<Int>::max()));
}

// A float argument cut toward zero, held to the 32-bit range (not-a-number reads 0).
Int truncated(float v) {
    if (std::isnan(v)) return 0;
    const double t = std::trunc(static_cast<double>(v));
    return static_cast<Int>(
        std::clamp<double>(t, std::numeric_limits<Int>::min(), std::numeric_limits<Int>::max()));
}

bool isToyName(std::string_view toy) {
    for (const Vaultmere::ToyInfo& t : Vaultmere::toys())
        if (t.name == toy) return true; // the lobby spelling only: "Mattew", never "Matthew"
    return false;
}

constexpr std::array<std::string_view, 8> kLobbyTimedToys = {
#define TT_LOBBY_TIMED_NAME(T) #T,
    TT_LOBBY_TIMED(TT_LOBBY_TIMED_NAME)
#undef TT_LOBBY_TIMED_NAME
};

bool isTimedToy(std::string_view toy) {
    return std::find(kLobbyTimedToys.begin(), kLobbyTimedToys.end(), toy) != kLobbyTimedToys.end();
}

const char* raceLevelField(char race) {
    switch (race) {
    case 'h':
        return "HumanLv";
    case 'e':
        return "ElfLv";
    case 'u':
        return "UndeadLv";
    default:
        return "GoblinLv";
    }
}

void show(const eng::Ref<eng::Text>& t, Int value) {
    if (eng::Text* text = t.get()) text->text = std::to_string(value);
}

} // namespace

LobbySv* findLobbySv(eng::World& world) {
    eng::Object* o = world.find(kLobbySvObject);
    return o ? o->getComponent<LobbySv>() : nullptr;
}

bool sendLobbyOp(eng::World& world, std::string_view op, const eng::Arg& arg) {
    eng::Object* o = world.find(kLobbySvObject);
    if (!o) {
        world.log().error("LobbySv: no object \"LobbySv\" for \"" + std::string(op) + "\"");
        return false;
    }
    LobbySv* sv = o->getComponent<LobbySv>();
    if (!sv || !sv->hasOp(op)) {
        world.log().error("LobbySv: no operation \"" + std::string(op) + "\"; ignored");
        return false;
    }
    return sv->call(op, arg);
}

// ---- loading and the mirror -------------------------------------------------------------------------

void LobbySv::reload() {
    Vaultmere::Saver& s = Vaultmere::Saver::of(world());
    s.InitializeDefault();
    gameSd = s.Load<GameSd>(fileName);
}

void LobbySv::LobbySvAwake() {
    reload();
    chartSd = Vaultmere::Saver::of(world()).Load<Vaultmere::ChartSd>("ChartData");
    BronzTicket_St = chartSd.BronzTicket;
    SilverTicket_St = chartSd.SilverTicket;
    GoldTicket_St = chartSd.GoldTicket;
    characterShopFirst_St = chartSd.characterShopFirst;
    characterShopSecond_St = chartSd.characterShopSecond;
    characterShopThird_St = chartSd.characterShopThird;
    puzzleShopFirst_St = chartSd.puzzleShopFirst;
    puzzleShopSecond_St = chartSd.puzzleShopSecond;
    puzzleShopThird_St = chartSd.puzzleShopThird;
    syncMirror();
    checkComment = gameSd.checkComment;
    toyTimer.clear();
    toyEvl.clear();
#define TT_LOBBY_TIMED_LIST(T)                                                                               \
    toyTimer.push_back(gameSd.T##Time);                                                                      \
    toyEvl.push_back(gameSd.T##Evl);
    TT_LOBBY_TIMED(TT_LOBBY_TIMED_LIST)
#undef TT_LOBBY_TIMED_LIST
    showCounters();
    if (!owning_) {
        Vaultmere::setGameDataOwner(world(), this, [this](const Vaultmere::GameDataEdit& change) {
            return write([&](GameSd& g) { change(g); });
        });
        owning_ = true;
    }
}

void LobbySv::destroyed() {
    if (owning_) Vaultmere::clearGameDataOwner(world(), this);
    owning_ = false;
}

void LobbySv::refresh() {
    reload();
    syncMirror();
    showCounters();
}

bool LobbySv::saveAndSync() {
    const bool ok = Vaultmere::Saver::of(world()).Save(gameSd, fileName);
    if (!ok) world().log().error("LobbySv: \"" + fileName + "\" could not be saved");
    syncMirror();
    keepPendingChips_.reset();
    showCounters();
    return ok;
}

void LobbySv::syncMirror() {
    const GameSd& g = gameSd;
    sendUser = g.user;
#define TT_LOBBY_DECK_COPY(w, W)                                                                             \
    send##W##Slot = g.w##Slot;                                                                               \
    send##W##LV = g.w##LV;                                                                                   \
    send##W##CO = g.w##CO;                                                                                   \
    send##W##Tag = g.w##Tag;
    TT_LOBBY_SLOTS(TT_LOBBY_DECK_COPY)
#undef TT_LOBBY_DECK_COPY
    sendGround = g.ground;
    sendCastle = g.castle;
#define TT_LOBBY_COPY(K, name, D) send##name = g.name;
    TT_TOYS39(TT_LOBBY_COPY, _, _, Level)
    TT_TOYS39(TT_LOBBY_COPY, _, _, Co)
    TT_TOYS39(TT_LOBBY_COPY, _, _, Ra)
    TT_TOYS39(TT_LOBBY_COPY, _, _, Qt)
    TT_NINE(TT_LOBBY_COPY, _, _, hCastle)
    TT_NINE(TT_LOBBY_COPY, _, _, eCastle)
    TT_NINE(TT_LOBBY_COPY, _, _, gCastle)
    TT_NINE(TT_LOBBY_COPY, _, _, uCastle)
#undef TT_LOBBY_COPY
#define TT_LOBBY_RACE_COPY(R, r)                                                                             \
    send##R##Lv = g.R##Lv;                                                                                   \
    send##R##CT = g.R##CT;
    TT_LOBBY_RACES(TT_LOBBY_RACE_COPY)
#undef TT_LOBBY_RACE_COPY
    sendGTN = g.GTN;
    sendSTN = g.STN;
    sendBTN = g.BTN;
    sendTTAN = g.TTAN;
    sendMaxTTAN = g.MaxTTAN;
    senduserLv = g.userLv;
    senduserT = g.userT;
    senduserPig = g.userPig;
    senduserName = g.userName;
    senduserExp = g.userExp;
    senduserUpExp = g.userUpExp;
    senduserNewExp = g.userNewExp;
    senduserNewTimeChip = keepPendingChips_.value_or(g.userNewTimeChip);
    sendfirstTimeGift = g.firstTimeGift;
    sendsecondTimeGift = g.secondTimeGift;
    sendthirdTimeGift = g.thirdTimeGift;
    sendfourthTimeGift = g.fourthTimeGift;
    sendfifthTimeGift = g.fifthTimeGift;
    sendsixthTimeGift = g.sixthTimeGift;
#define TT_LOBBY_TIMED_COPY(T)                                                                               \
    send##T##Time = g.T##Time;                                                                               \
    send##T##Evl = g.T##Evl;
    TT_LOBBY_TIMED(TT_LOBBY_TIMED_COPY)
#undef TT_LOBBY_TIMED_COPY
    userInfoIndate = g.userInfoIndate;
    userTicketIndate = g.userTicketIndate;
    toyIndate = g.toyIndate;
    toyCastleIndate = g.toyCastleIndate;
    userWindowIndate = g.userWindowIndate;
    shopChangedDate = g.shopChangedDate;
    BronzOpenDate = g.BronzOpenDate;
    SilverOpenDate = g.SilverOpenDate;
    GoldenOpenDate = g.GoldenOpenDate;
    newGrade = g.newGrade;
    ChatNo = g.ChatNo;
    Tutorial = g.Tutorial;
}

void LobbySv::showCounters() {
    show(Money, gameSd.userPig);
    show(timechip, gameSd.userT);
    show(golden, gameSd.GTN);
    show(silver, gameSd.STN);
    show(bronze, gameSd.BTN);
    show(thumbsUpt, gameSd.TTAN);
}

std::optional<int> LobbySv::mirrorInt(std::string_view sendName) const {
    if (!sendName.starts_with("send")) return std::nullopt;
    std::string field(sendName.substr(4));
    if (field.empty()) return std::nullopt;
    if (auto v = Vaultmere::getInt(gameSd, field)) return *v;
    field[0] =
        static_cast<char>(std::tolower(static_cast<unsigned char>(field[0]))); // sendFirstLV -> firstLV
    if (auto v = Vaultmere::getInt(gameSd, field)) return *v;
    return std::nullopt;
}

LobbyDeck LobbySv::lobbyDeck() const {
    LobbyDeck d;
    int k = 0;
#define TT_LOBBY_DECK_OUT(w, W)                                                                              \
    d.tags[k] = send##W##Tag;                                                                                \
    d.slots[k] = send##W##Slot;                                                                              \
    d.CO[k] = send##W##CO;                                                                                   \
    d.LV[k] = send##W##LV;                                                                                   \
    ++k;
    TT_LOBBY_SLOTS(TT_LOBBY_DECK_OUT)
#undef TT_LOBBY_DECK_OUT
    d.sendGround = sendGround;
    d.sendCastle = sendCastle;
    d.senduserName = senduserName;
    d.senduserLv = senduserLv;
    d.sendTTAN = sendTTAN;
    d.sendMaxTTAN = sendMaxTTAN;
    d.ChatNo = ChatNo;
    d.userInfoIndate = userInfoIndate;
    d.userTicketIndate = userTicketIndate;
    d.userWindowIndate = userWindowIndate;
    return d;
}

// ---- deck, race and settings ------------------------------------------------------------------------

void LobbySv::ground(const std::string& data) {
    write([&](GameSd& g) { g.ground = data; });
}
void LobbySv::castle(const std::string& data) {
    write([&](GameSd& g) { g.castle = data; });
}

void LobbySv::changeLanguage(const std::string& data) {
    if (data != "Korean" && data != "English") {
        world().log().error("LobbySv: \"" + data + "\" is not a language; the language stays");
        return;
    }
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

int LobbySv::updateTimechip(int /*time*/) {
    int credited = 0;
    write([&](GameSd& g) {
        credited = g.userNewTimeChip;
        g.userT = add(g.userT, credited);
        g.userNewTimeChip = 0;
        keepPendingChips_ = credited;
    });
    return credited;
}

void LobbySv::updateExp(int exp) {
    write([&](GameSd& g) {
        g.userExp = add(g.userExp, exp);
        g.userNewExp = 0;
    });
}

void LobbySv::levelUpUser(float userExp, float upExp) {
    write([&](GameSd& g) {
        g.userLv = add(g.userLv, 1);
        g.userExp = truncated(userExp);
        g.userUpExp = truncated(upExp);
    });
}

void LobbySv::tellUserBar(const char* op, const eng::Arg& arg) {
    eng::Object* bar = world().find("LobbyCanvas/Scaler/Main");
    if (!bar || bar->send(op, arg) == 0)
        world().log().warning(std::string("LobbySv: no user bar took \"") + op + "\"");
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
    for (const char* toy : {"Davod", "Vudoz", "Justin", "Waldo"})
        tellUserBar("NewToy", std::string(toy));
}

void LobbySv::Epack(int money, int time, int Ed) {
    write([&](GameSd& g) {
        g.userPig = add(g.userPig, money);
        g.userT = add(g.userT, time);
        for (int i = 1; i <= 9; ++i) {
            const std::string f = "eCastle" + std::to_string(i);
            Vaultmere::setInt(g, f, add(Vaultmere::getInt(g, f).valueOr(0), Ed));
        }
    });
    // The castle puzzle reloads the Elf pieces when the user bar's flag says they changed.
    tellUserBar("Elf", true);
}

void LobbySv::Zpack() {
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
    write([&](GameSd& g) {
        if (h.money) g.userPig = *h.money;
        if (h.timeChip) g.userT = *h.timeChip;
        if (h.thumbUp) g.TTAN = *h.thumbUp;
        if (h.gold) g.GTN = *h.gold;
        if (h.silver) g.STN = *h.silver;
        if (h.bronz) g.BTN = *h.bronz;
    });
}

bool LobbySv::settleFromServer() {
    if (!backend::hasClient(world())) {
        world().log().error("LobbySv: no back-end client; balances not settled");
        return false;
    }
    reload(); // the row ids as saved
    if (gameSd.userInfoIndate.empty() || gameSd.userTicketIndate.empty()) {
        world().log().error("LobbySv: no server row ids; balances not settled");
        return false;
    }
    backend::Reply r = backend::client(world()).transactionRead(
        {{"userInfo", gameSd.userInfoIndate, ""}, {"userTicket", gameSd.userTicketIndate, ""}});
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

void LobbySv::setCounter(std::string_view field, int data) {
    write([&](GameSd& g) { Vaultmere::setInt(g, field, data); });
}

bool LobbySv::setToyCounter(std::string_view toy, std::string_view suffix, int data) {
    if (!isToyName(toy) || (suffix != "Level" && suffix != "Co" && suffix != "Ra")) {
        world().log().error("LobbySv: no operation \"" + std::string(toy) + std::string(suffix) +
                            "\"; ignored");
        return false;
    }
    setCounter(std::string(toy) + std::string(suffix), data);
    return true;
}

void LobbySv::levelUpCharacter(int timeChip, int Co, int lv, const std::string& name, int /*exp*/) {
    if (!isToyName(name)) {
        world().log().error("LobbySv: level-up of \"" + name + "\", which is not a toy; nothing written");
        return;
    }
    write([&](GameSd& g) {
        Vaultmere::setInt(g, name + "Level", lv);
        Vaultmere::setInt(g, name + "Co", Co);
        g.userT = timeChip;
        // A deck slot holding the toy takes the new level in the same save: the slot level lives only
        // on this phone, so it must not wait for the celebration screen.
#define TT_LOBBY_DECK_LEVEL(w, W)                                                                            \
    if (g.w##Slot == name) g.w##LV = lv;
        TT_LOBBY_SLOTS(TT_LOBBY_DECK_LEVEL)
#undef TT_LOBBY_DECK_LEVEL
    });
}

void LobbySv::levelUpRace(char race, int timeChip, int lv) {
    const int cost = lv == 1 ? 1 : lv - 1;
    write([&](GameSd& g) {
        Vaultmere::setInt(g, raceLevelField(race), lv);
        g.userT = timeChip;
        for (int i = 1; i <= 9; ++i) {
            const std::string f = std::string(1, race) + "Castle" + std::to_string(i);
            Vaultmere::setInt(g, f, add(Vaultmere::getInt(g, f).valueOr(0), -static_cast<long long>(cost)));
        }
    });
}

// ---- timed toys and dates -----------------------------------------------------------------------------

bool LobbySv::saveToyTime(std::string_view toy, const std::string& data) {
    if (!isTimedToy(toy)) {
        world().log().error("LobbySv: no operation \"save" + std::string(toy) + "Time\"; ignored");
        return false;
    }
    write([&](GameSd& g) { Vaultmere::setText(g, std::string(toy) + "Time", data); });
    return true;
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
