#include "services/backend/schema.h"

#include <algorithm>
#include <array>

#include "services/backend/tables.h"

namespace backend {

namespace {

// How much one row may hold, per table, counted as the store counts it (column names, 11 bytes a
// number, texts' bytes). Each is two to four times what a row of the table takes as the game fills
// it (in brackets): room for longer names and the texts of another language, none for using the store
// as a disk. A public row goes to everyone who reads it, so its cap also bounds what a list of them
// costs to send.
constexpr std::size_t kNumbersRowBytes = 1024;   // userInfo, userTicket: six numbers (~110 B)
constexpr std::size_t kCastleRowBytes = 2048;    // toyCastle: 40 numbers (~750 B)
constexpr std::size_t kToyRowBytes = 4096;       // toy: 94 columns, 8 rental times (~1.9 KB)
constexpr std::size_t kWindowRowBytes = 2048;    // userWindow (public): nickname, deck names (~600 B)
constexpr std::size_t kIslandRowBytes = 4096;    // guildPublic (public): 69 columns, names, times (~1.3 KB)
constexpr std::size_t kOperatorRowBytes = 16384; // chartNum, couponNum: the operator's rows of ids
// All of one player's rows together: what a player's six rows take (~4.7 KB; the texts the game
// writes later change that by a few dozen bytes) with more than half as much again to spare. It stays
// well under the caps' sum, so that no account fills every row to its cap.
constexpr std::size_t kPlayerBytes = 8 * 1024;

ColumnDef num(std::string name, std::int64_t initial = 0, bool holding = false) {
    return ColumnDef{std::move(name), true, Value{initial}, holding};
}
ColumnDef text(std::string name, std::string initial = {}) {
    return ColumnDef{std::move(name), false, Value{std::move(initial)}, false};
}

TableDef userInfo() {
    TableDef t{std::string(kUserInfo), false, true, false, {}, kNumbersRowBytes};
    // "reviewReward": 1 once the review reward was paid (it is paid once per account).
    t.columns = {num("level", 1),       num("exp"),     num("timeChip", 0, true),
                 num("money", 0, true), num("thumbUp"), num("reviewReward")};
    return t;
}

TableDef userTicket() {
    TableDef t{std::string(kUserTicket), false, true, false, {}, kNumbersRowBytes};
    t.columns = {num("bronz", 0, true), num("silver", 0, true), num("gold", 0, true),
                 num("checkBronz"),     num("checkSilver"),     num("checkGold")};
    return t;
}

TableDef toy() {
    TableDef t{std::string(kToy), false, true, false, {}, kToyRowBytes};
    for (auto name : kToyColumnsOrder) {
        const bool starter = std::find(kStarterToys.begin(), kStarterToys.end(), name) != kStarterToys.end();
        t.columns.push_back(num(std::string(name) + "Lv", 1));
        t.columns.push_back(num(std::string(name) + "Co", starter ? 1 : 0, true));
    }
    for (auto name : kTimedToys)
        t.columns.push_back(text("send" + std::string(name) + "Time", "0000-00-00 00:00:00"));
    for (auto name : kTimedToys)
        t.columns.push_back(num("send" + std::string(name) + "Evl"));
    return t;
}

TableDef toyCastle() {
    TableDef t{std::string(kToyCastle), false, true, false, {}, kCastleRowBytes};
    const std::array<std::pair<const char*, char>, 4> races = {
        {{"Human", 'h'}, {"Elf", 'e'}, {"Undead", 'u'}, {"Goblin", 'g'}}};
    for (auto [race, letter] : races) {
        t.columns.push_back(num(race, std::string_view(race) == "Human" ? 1 : 0));
        for (int i = 1; i <= 9; ++i)
            t.columns.push_back(num(std::string(1, letter) + "castle" + std::to_string(i), 0, true));
    }
    return t;
}

TableDef userWindow() {
    TableDef t{std::string(kUserWindow), true, true, false, {}, kWindowRowBytes};
    t.columns = {num("level", 1),       text("Nick"),  num("thumbUp"), num("MaxThumbUp"),
                 text("guild", "none"), num("win"),    num("loose"),   num("draw"),
                 num("gold"),           num("silver"), num("bronz"),   text("castle", "human"),
                 num("castleLV", 1)};
    const std::array<const char*, 8> slots = {"first", "second", "third",   "fourth",
                                              "fifth", "sixth",  "seventh", "eighth"};
    const std::array<const char*, 8> toys = {"Adam",    "Eve",    "Vudoz",   "Davod",
                                             "Esteban", "Justin", "Farrell", "Baba"};
    const std::array<const char*, 8> tags = {"pawn",   "pawn",   "pawn", "pawn",
                                             "knight", "knight", "pawn", "knight"};
    for (std::size_t i = 0; i < 8; ++i)
        t.columns.push_back(text(std::string(slots[i]) + "Slot", toys[i]));
    for (std::size_t i = 0; i < 8; ++i)
        t.columns.push_back(num(std::string(slots[i]) + "Lv", 1));
    for (std::size_t i = 0; i < 8; ++i)
        t.columns.push_back(text(std::string(slots[i]) + "Tag", tags[i]));
    return t;
}

TableDef chartNum() {
    TableDef t{std::string(kChartNum), true, false, true, {}, kOperatorRowBytes};
    for (const char* c : {"ShopInfo", "ToyCastle", "ToyCharacterDynamic", "ToyCharacterStatic", "BronzTicket",
                          "SilverTicket", "GoldTicket", "characterShopFirst", "characterShopSecond",
                          "characterShopThird", "puzzleShopFirst", "puzzleShopSecond", "puzzleShopThird"})
        t.columns.push_back(text(c, "none"));
    return t;
}

TableDef couponNum() {
    TableDef t{std::string(kCouponNum), true, false, true, {}, kOperatorRowBytes};
    t.columns = {text("uuid"),    num("money"),           num("timeChip"),    text("toy", "none"),
                 num("toyCount"), text("puzzle", "none"), num("puzzleCount"), text("packName", "none")};
    return t;
}

TableDef guildPublic() {
    // One island per player, as the game keeps it (a second insert answers the row that exists).
    TableDef t{std::string(kGuildPublic), true, true, false, {}, kIslandRowBytes};
    t.columns = {text("islandName"),
                 text("islandTribe"),
                 text("guildName", "none"),
                 text("guildMark", "none"),
                 text("guildOnStatue", "none"),
                 text("AttackedTime", "none"),
                 num("islandAttack"),
                 num("islandDefence"),
                 num("islandScore"),
                 num("castleLv", 1),
                 num("castleMine"),
                 num("castleGrain"),
                 num("castleHouse"),
                 num("castleGas"),
                 text("mySite"),
                 num("win"),
                 num("draw"),
                 num("lose")};
    for (const char* res : {"mine", "grain", "house", "gas"}) {
        t.columns.push_back(num(res));
        t.columns.push_back(num(std::string(res) + "Lv", 1));
        t.columns.push_back(text(std::string(res) + "Time"));
    }
    t.columns.push_back(text("gradeOfGuildM", "none"));
    t.columns.push_back(num("toyCount"));
    for (auto name : kToyColumnsOrder) {
        if (name == "Rudy" || name == "Ryan" || name == "Wallace")
            continue; // the island keeps no count of these
        t.columns.push_back(num((name == "Mattew" ? std::string("Matthew") : std::string(name)) + "Count"));
    }
    return t;
}

} // namespace

const ColumnDef* TableDef::column(std::string_view n) const {
    for (const auto& c : columns)
        if (c.name == n) return &c;
    return nullptr;
}

Schema::Schema()
    : tables_{userInfo(),   userTicket(), toy(),       toyCastle(),
              userWindow(), chartNum(),   couponNum(), guildPublic()} {}

std::size_t Schema::maxPlayerBytes() const {
    return kPlayerBytes;
}

const TableDef* Schema::table(std::string_view name) const {
    for (const auto& t : tables_)
        if (t.name == name) return &t;
    return nullptr;
}

bool isReservedColumn(std::string_view name) {
    for (const char* r :
         {"inDate", "owner_inDate", "gamer_id", "partition", "updatedAt", "nickname", "owner"})
        if (name == r) return true;
    return false;
}

} // namespace backend
