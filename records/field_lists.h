// The field lists of every save record, in file order. Each list is an X-macro: X(kind, name, default).
// These lists are the single place that names the fields: they declare the members (records/records.h)
// and build the tables that the codec and the lookup by name use (records/records.cpp). Names are the file
// keys letter for letter, odd spellings included ("MattewCo", "BronzOpenDate", "MoneyMountineVa").
#pragma once

// clang-format off

// The 39 toys in roster order, with a suffix pasted to each name ("Adam" + "Level" -> AdamLevel). The
// player record spells Matthew "Mattew".
#define TT_TOYS39(X, K, D, S)                                                                                \
    X(K, Adam##S, D) X(K, Baba##S, D) X(K, Baxter##S, D) X(K, Bianca##S, D) X(K, Charlie##S, D)             \
    X(K, Dino##S, D) X(K, Edgar##S, D) X(K, Esteban##S, D) X(K, Eve##S, D) X(K, Farrell##S, D)              \
    X(K, Davod##S, D) X(K, Gili##S, D) X(K, Vudoz##S, D) X(K, Grace##S, D) X(K, Hunter##S, D)               \
    X(K, James##S, D) X(K, Jefferson##S, D) X(K, Jerome##S, D) X(K, Justin##S, D) X(K, Mattew##S, D)        \
    X(K, Murphy##S, D) X(K, Neal##S, D) X(K, Nero##S, D) X(K, Poco##S, D) X(K, Rania##S, D)                 \
    X(K, Rex##S, D) X(K, Rudolph##S, D) X(K, Rudy##S, D) X(K, Ryan##S, D) X(K, Sabrina##S, D)               \
    X(K, Tailor##S, D) X(K, Umberto##S, D) X(K, Vincent##S, D) X(K, Waldo##S, D) X(K, Wallace##S, D)        \
    X(K, Walter##S, D) X(K, Yaro##S, D) X(K, Zaza##S, D) X(K, Zeki##S, D)

// The eight deck-slot words with a suffix ("first" + "Slot" -> firstSlot; an empty suffix gives "first").
#define TT_SLOTS8(X, K, D, S)                                                                                \
    X(K, first##S, D) X(K, second##S, D) X(K, third##S, D) X(K, fourth##S, D) X(K, fifth##S, D)             \
    X(K, sixth##S, D) X(K, seventh##S, D) X(K, eighth##S, D)

#define TT_NINE(X, K, D, P)                                                                                  \
    X(K, P##1, D) X(K, P##2, D) X(K, P##3, D) X(K, P##4, D) X(K, P##5, D) X(K, P##6, D) X(K, P##7, D)       \
    X(K, P##8, D) X(K, P##9, D)

#define TT_TIMED_TOY(X, T) X(Text, T##Time, {}) X(Int, T##Evl, 0)

// GameSd, save id "gameData": 295 fields.
#define TT_GAMESD_FIELDS(X)                                                                                  \
    X(Text, user, {})                                                                                        \
    TT_SLOTS8(X, Text, {}, Slot)                                                                             \
    TT_SLOTS8(X, Int, 0, LV)                                                                                 \
    TT_SLOTS8(X, Int, 0, CO)                                                                                 \
    TT_SLOTS8(X, Text, {}, )                                                                                 \
    X(Text, ground, {})                                                                                      \
    X(Text, castle, {})                                                                                      \
    TT_TOYS39(X, Int, 0, Level)                                                                              \
    TT_TOYS39(X, Int, 0, Co)                                                                                 \
    TT_TOYS39(X, Int, 0, Ra)                                                                                 \
    TT_TOYS39(X, Int, 0, Qt)                                                                                 \
    X(Int, HumanLv, 0) X(Int, ElfLv, 0) X(Int, GoblinLv, 0) X(Int, UndeadLv, 0)                            \
    X(Int, HumanCT, 0) X(Int, ElfCT, 0) X(Int, GoblinCT, 0) X(Int, UndeadCT, 0)                            \
    X(Int, GTN, 0) X(Int, STN, 0) X(Int, BTN, 0)                                                            \
    X(Int, TTAN, 0)                                                                                          \
    X(Int, MaxTTAN, 0)                                                                                       \
    X(Int, userLv, 0)                                                                                        \
    X(Int, userT, 0)                                                                                         \
    X(Int, userPig, 0)                                                                                       \
    X(Text, userName, {})                                                                                    \
    X(Int, userExp, 0)                                                                                       \
    TT_NINE(X, Int, 0, hCastle)                                                                              \
    TT_NINE(X, Int, 0, eCastle)                                                                              \
    TT_NINE(X, Int, 0, gCastle)                                                                              \
    TT_NINE(X, Int, 0, uCastle)                                                                              \
    X(Int, userUpExp, 0)                                                                                     \
    X(Int, userNewExp, 0)                                                                                    \
    X(Int, userNewTimeChip, 0)                                                                               \
    TT_SLOTS8(X, Text, {}, Tag)                                                                              \
    X(bool, firstTimeGift, false) X(bool, secondTimeGift, false) X(bool, thirdTimeGift, false)              \
    X(bool, fourthTimeGift, false) X(bool, fifthTimeGift, false) X(bool, sixthTimeGift, false)              \
    TT_TIMED_TOY(X, Grace) TT_TIMED_TOY(X, Bianca) TT_TIMED_TOY(X, Edgar) TT_TIMED_TOY(X, Waldo)            \
    TT_TIMED_TOY(X, Rex) TT_TIMED_TOY(X, Umberto) TT_TIMED_TOY(X, Sabrina) TT_TIMED_TOY(X, Murphy)          \
    TT_TIMED_TOY(X, Zeki)                                                                                    \
    X(Text, userInfoIndate, {}) X(Text, userTicketIndate, {}) X(Text, toyIndate, {})                        \
    X(Text, toyCastleIndate, {}) X(Text, userWindowIndate, {})                                               \
    X(Text, gamerIndate, {})                                                                                 \
    X(Text, shopChangedDate, {})                                                                             \
    X(Text, BronzOpenDate, {}) X(Text, SilverOpenDate, {}) X(Text, GoldenOpenDate, {})                      \
    X(bool, newGrade, false)                                                                                 \
    X(bool, ChatNo, false)                                                                                   \
    X(Text, language, {})                                                                                    \
    X(bool, Tutorial, false)                                                                                 \
    X(Int, checkComment, 0)

// ChartSd, save id "ChartData": 13 texts.
#define TT_CHARTSD_FIELDS(X)                                                                                 \
    X(Text, ShopInfo, {}) X(Text, ToyCastle, {}) X(Text, ToyCharacterDynamic, {})                           \
    X(Text, ToyCharacterStatic, {}) X(Text, BronzTicket, {}) X(Text, SilverTicket, {})                      \
    X(Text, GoldTicket, {}) X(Text, characterShopFirst, {}) X(Text, characterShopSecond, {})                \
    X(Text, characterShopThird, {}) X(Text, puzzleShopFirst, {}) X(Text, puzzleShopSecond, {})              \
    X(Text, puzzleShopThird, {})

// CastleSd, save id "CastleData": per level 1..13, races H, E, U, G, four values each; then the unlock
// prices of Elf, Gobline and Undead. 211 fields.
#define TT_CASTLE_RACE(X, R, n)                                                                              \
    X(Int, R##cAa##n, 0) X(Int, R##cLi##n, 0) X(Int, R##cAe##n, 0) X(Int, R##neTi##n, 0)
#define TT_CASTLE_LEVEL(X, n)                                                                                \
    TT_CASTLE_RACE(X, H, n) TT_CASTLE_RACE(X, E, n) TT_CASTLE_RACE(X, U, n) TT_CASTLE_RACE(X, G, n)
#define TT_CASTLESD_FIELDS(X)                                                                                \
    TT_CASTLE_LEVEL(X, 1) TT_CASTLE_LEVEL(X, 2) TT_CASTLE_LEVEL(X, 3) TT_CASTLE_LEVEL(X, 4)                 \
    TT_CASTLE_LEVEL(X, 5) TT_CASTLE_LEVEL(X, 6) TT_CASTLE_LEVEL(X, 7) TT_CASTLE_LEVEL(X, 8)                 \
    TT_CASTLE_LEVEL(X, 9) TT_CASTLE_LEVEL(X, 10) TT_CASTLE_LEVEL(X, 11) TT_CASTLE_LEVEL(X, 12)              \
    TT_CASTLE_LEVEL(X, 13)                                                                                   \
    X(Int, EneTi0, 0) X(Int, GneTi0, 0) X(Int, UneTi0, 0)

// ShopSd, save id "ShopData": 12 products (amount, price), 3 toy and 3 puzzle offers, 6 sold-out marks and
// the two package flags. 56 fields.
#define TT_SHOP_PRODUCT(X, P) X(Int, P##Va, 0) X(Int, P##Pu, 0)
#define TT_SHOP_OFFER(X, K, i)                                                                               \
    X(Text, K##Stuff##i, {}) X(Text, K##classify##i, {}) X(Int, K##Cost##i, 0) X(Int, K##Co##i, 0)
#define TT_SHOPSD_FIELDS(X)                                                                                  \
    TT_SHOP_PRODUCT(X, MoneyMountine) TT_SHOP_PRODUCT(X, MoneySafe) TT_SHOP_PRODUCT(X, MoneyCase)           \
    TT_SHOP_PRODUCT(X, PiggyBank) TT_SHOP_PRODUCT(X, BunchMoney) TT_SHOP_PRODUCT(X, HandMoney)              \
    TT_SHOP_PRODUCT(X, TimeAtm) TT_SHOP_PRODUCT(X, TimeBag) TT_SHOP_PRODUCT(X, TimeChip)                    \
    TT_SHOP_PRODUCT(X, SilverTicket) TT_SHOP_PRODUCT(X, GoldenTicket) TT_SHOP_PRODUCT(X, BronzeTicket)      \
    TT_SHOP_OFFER(X, Toy, 0) TT_SHOP_OFFER(X, Toy, 1) TT_SHOP_OFFER(X, Toy, 2)                              \
    TT_SHOP_OFFER(X, Puzzle, 0) TT_SHOP_OFFER(X, Puzzle, 1) TT_SHOP_OFFER(X, Puzzle, 2)                     \
    X(bool, blackOut0, false) X(bool, blackOut1, false) X(bool, blackOut2, false)                           \
    X(bool, blackOut3, false) X(bool, blackOut4, false) X(bool, blackOut5, false)                           \
    X(bool, packageFirst, false) X(bool, packageSecond, false)

// GuildSd, save id "GuildData": 36 island fields and 36 toy counts (no Rudy, Ryan or Wallace; Matthew with
// the h). 72 fields.
#define TT_GUILDSD_FIELDS(X)                                                                                 \
    X(Text, islandIndate, {}) X(Text, guildIndate, {}) X(Text, islandName, {}) X(Text, islandTribe, {})     \
    X(bool, islandInit, false) X(Text, guildName, {}) X(Text, guildMark, {}) X(bool, guildInit, false)      \
    X(Text, guildOnStatue, {}) X(Int, guildAttack, 0) X(Int, guildDefence, 0) X(Int, guildFidelity, 0)      \
    X(Int, islandAttack, 0) X(Int, islandDefence, 0) X(Int, islandScore, 0) X(Int, guildScore, 0)          \
    X(Int, castleLv, 0) X(Int, castleMine, 0) X(Int, castleGrain, 0) X(Int, castleHouse, 0)                \
    X(Int, castleGas, 0) X(Text, mySite, {})                                                                 \
    X(Int, mineLv, 0) X(Int, mine, 0) X(Text, mineTime, {})                                                  \
    X(Int, grainLv, 0) X(Int, grain, 0) X(Text, grainTime, {})                                               \
    X(Int, houseLv, 0) X(Int, house, 0) X(Text, houseTime, {})                                               \
    X(Int, gasLv, 0) X(Int, gas, 0) X(Text, gasTime, {})                                                     \
    X(Text, gradeOfGuildM, {}) X(Int, toyCount, 0)                                                           \
    X(Int, AdamCount, 0) X(Int, BabaCount, 0) X(Int, BaxterCount, 0) X(Int, BiancaCount, 0)                 \
    X(Int, CharlieCount, 0) X(Int, DinoCount, 0) X(Int, EdgarCount, 0) X(Int, EstebanCount, 0)              \
    X(Int, EveCount, 0) X(Int, FarrellCount, 0) X(Int, DavodCount, 0) X(Int, GiliCount, 0)                  \
    X(Int, VudozCount, 0) X(Int, GraceCount, 0) X(Int, HunterCount, 0) X(Int, JamesCount, 0)                \
    X(Int, JeffersonCount, 0) X(Int, JeromeCount, 0) X(Int, JustinCount, 0) X(Int, MatthewCount, 0)         \
    X(Int, MurphyCount, 0) X(Int, NealCount, 0) X(Int, NeroCount, 0) X(Int, PocoCount, 0)                   \
    X(Int, RaniaCount, 0) X(Int, RexCount, 0) X(Int, RudolphCount, 0) X(Int, SabrinaCount, 0)               \
    X(Int, TailorCount, 0) X(Int, UmbertoCount, 0) X(Int, VincentCount, 0) X(Int, WaldoCount, 0)            \
    X(Int, WalterCount, 0) X(Int, YaroCount, 0) X(Int, ZazaCount, 0) X(Int, ZekiCount, 0)

// SoundSd, save id "SoundData": music and effect switches, both on by default.
#define TT_SOUNDSD_FIELDS(X) X(Int, bgm, 1) X(Int, sfx, 1)

// The toy stat records AdamSd ... ZazaSd share these 59 fields.
#define TT_TOY_LEVEL(X, n) X(Int, liv##n, 0) X(Int, dam##n, 0) X(Int, count##n, 0) X(Int, needTime##n, 0)
#define TT_TOYSTAT_FIELDS(X)                                                                                 \
    X(Int, mve, 0) X(Text, vs, {}) X(Int, tl, 0) X(Int, attd, 0) X(Int, mvd, 0) X(Int, size, 0)            \
    X(Int, qt, 0)                                                                                            \
    TT_TOY_LEVEL(X, 1) TT_TOY_LEVEL(X, 2) TT_TOY_LEVEL(X, 3) TT_TOY_LEVEL(X, 4) TT_TOY_LEVEL(X, 5)         \
    TT_TOY_LEVEL(X, 6) TT_TOY_LEVEL(X, 7) TT_TOY_LEVEL(X, 8) TT_TOY_LEVEL(X, 9) TT_TOY_LEVEL(X, 10)        \
    TT_TOY_LEVEL(X, 11) TT_TOY_LEVEL(X, 12) TT_TOY_LEVEL(X, 13)

// The 38 toys that have a stat record: class stem and save-id stem ("adam" + "Data").
#define TT_TOY_RECORDS(X)                                                                                    \
    X(Adam, adam) X(Baba, baba) X(Baxter, baxter) X(Bianca, bianca) X(Charlie, charlie) X(Dino, dino)       \
    X(Edgar, edgar) X(Esteban, esteban) X(Eve, eve) X(Farrell, farrell) X(Davod, davod) X(Gili, gili)       \
    X(Vudoz, vudoz) X(Grace, grace) X(Hunter, hunter) X(James, james) X(Jefferson, jefferson)              \
    X(Jerome, jerome) X(Justin, justin) X(Matthew, matthew) X(Murphy, murphy) X(Neal, neal) X(Nero, nero)  \
    X(Poco, poco) X(Rania, rania) X(Rex, rex) X(Rudolph, rudolph) X(Rudy, rudy) X(Ryan, ryan)              \
    X(Sabrina, sabrina) X(Tailor, tailor) X(Umberto, umberto) X(Vincent, vincent) X(Waldo, waldo)          \
    X(Wallace, wallace) X(Walter, walter) X(Yaro, yaro) X(Zaza, zaza)

// The two value rows passed between subsystems.
#define TT_TOYPUPPET_FIELDS(X) X(Text, name, {}) X(Int, level, 0) X(Int, count, 0) X(Int, sumCount, 0)
#define TT_RANDOMLIST_FIELDS(X)                                                                              \
    X(Text, name, {}) X(Int, count, 0) X(Int, timeChip, 0) X(Int, time, 0) X(Text, grade, {})

// The counter service's grant table: item id, then the GameSd field it credits (75 entries).
#define TT_GRANT_PIECES(X, r, R)                                                                                \
    X(r##castle1, R##Castle1) X(r##castle2, R##Castle2) X(r##castle3, R##Castle3) X(r##castle4, R##Castle4)     \
    X(r##castle5, R##Castle5) X(r##castle6, R##Castle6) X(r##castle7, R##Castle7) X(r##castle8, R##Castle8)     \
    X(r##castle9, R##Castle9)
#define TT_TIMER_GRANTS(X)                                                                                      \
    TT_GRANT_PIECES(X, h, h) TT_GRANT_PIECES(X, e, e) TT_GRANT_PIECES(X, u, u) TT_GRANT_PIECES(X, g, g)        \
    TT_TOYS39_GRANTS(X)
#define TT_TOYS39_GRANTS(X)                                                                                     \
    X(Adam, AdamCo) X(Baba, BabaCo) X(Baxter, BaxterCo) X(Bianca, BiancaCo) X(Charlie, CharlieCo)              \
    X(Dino, DinoCo) X(Edgar, EdgarCo) X(Esteban, EstebanCo) X(Eve, EveCo) X(Farrell, FarrellCo)                \
    X(Davod, DavodCo) X(Gili, GiliCo) X(Vudoz, VudozCo) X(Grace, GraceCo) X(Hunter, HunterCo)                  \
    X(James, JamesCo) X(Jefferson, JeffersonCo) X(Jerome, JeromeCo) X(Justin, JustinCo) X(Mattew, MattewCo)    \
    X(Murphy, MurphyCo) X(Neal, NealCo) X(Nero, NeroCo) X(Poco, PocoCo) X(Rania, RaniaCo) X(Rex, RexCo)        \
    X(Rudolph, RudolphCo) X(Rudy, RudyCo) X(Ryan, RyanCo) X(Sabrina, SabrinaCo) X(Tailor, TailorCo)            \
    X(Umberto, UmbertoCo) X(Vincent, VincentCo) X(Waldo, WaldoCo) X(Wallace, WallaceCo) X(Walter, WalterCo)    \
    X(Yaro, YaroCo) X(Zaza, ZazaCo) X(Zeki, ZekiCo)

// clang-format on
