// The field lists of every save record, in file order. Each list is an X-macro: X(kind, name, default).
// These lists are the single place that names the fields: they declare the members (records/records.h)
// and build the tables that the codec and the lookup by name use (records/records.cpp). Names are the file
// keys letter for letter, odd spellings included ("MattewCo", "BronzOpenDate", "MoneyMountineVa").
#pragma once

// clang-format off

// GameSd, save id "gameData": 295 fields, each written out so that a search for a field name finds it.
#define TT_GAMESD_FIELDS(X)                                                                              \
    /* the account id */                                                                                 \
    X(Text, user, {})                                                                                    \
    /* deck slots: toy, level, units per grant, then the slot words (read by nothing) */                                             \
    X(Text, firstSlot, {})                                                                               \
    X(Text, secondSlot, {})                                                                              \
    X(Text, thirdSlot, {})                                                                               \
    X(Text, fourthSlot, {})                                                                              \
    X(Text, fifthSlot, {})                                                                               \
    X(Text, sixthSlot, {})                                                                               \
    X(Text, seventhSlot, {})                                                                             \
    X(Text, eighthSlot, {})                                                                              \
    X(Int, firstLV, 0)                                                                                   \
    X(Int, secondLV, 0)                                                                                  \
    X(Int, thirdLV, 0)                                                                                   \
    X(Int, fourthLV, 0)                                                                                  \
    X(Int, fifthLV, 0)                                                                                   \
    X(Int, sixthLV, 0)                                                                                   \
    X(Int, seventhLV, 0)                                                                                 \
    X(Int, eighthLV, 0)                                                                                  \
    X(Int, firstCO, 0)                                                                                   \
    X(Int, secondCO, 0)                                                                                  \
    X(Int, thirdCO, 0)                                                                                   \
    X(Int, fourthCO, 0)                                                                                  \
    X(Int, fifthCO, 0)                                                                                   \
    X(Int, sixthCO, 0)                                                                                   \
    X(Int, seventhCO, 0)                                                                                 \
    X(Int, eighthCO, 0)                                                                                  \
    X(Text, first, {})                                                                                   \
    X(Text, second, {})                                                                                  \
    X(Text, third, {})                                                                                   \
    X(Text, fourth, {})                                                                                  \
    X(Text, fifth, {})                                                                                   \
    X(Text, sixth, {})                                                                                   \
    X(Text, seventh, {})                                                                                 \
    X(Text, eighth, {})                                                                                  \
    /* castle race and level */                                                                          \
    X(Text, ground, {})                                                                                  \
    X(Text, castle, {})                                                                                  \
    /* toy levels (Matthew spelled "Mattew") */                                                          \
    X(Int, AdamLevel, 0)                                                                                 \
    X(Int, BabaLevel, 0)                                                                                 \
    X(Int, BaxterLevel, 0)                                                                               \
    X(Int, BiancaLevel, 0)                                                                               \
    X(Int, CharlieLevel, 0)                                                                              \
    X(Int, DinoLevel, 0)                                                                                 \
    X(Int, EdgarLevel, 0)                                                                                \
    X(Int, EstebanLevel, 0)                                                                              \
    X(Int, EveLevel, 0)                                                                                  \
    X(Int, FarrellLevel, 0)                                                                              \
    X(Int, DavodLevel, 0)                                                                                \
    X(Int, GiliLevel, 0)                                                                                 \
    X(Int, VudozLevel, 0)                                                                                \
    X(Int, GraceLevel, 0)                                                                                \
    X(Int, HunterLevel, 0)                                                                               \
    X(Int, JamesLevel, 0)                                                                                \
    X(Int, JeffersonLevel, 0)                                                                            \
    X(Int, JeromeLevel, 0)                                                                               \
    X(Int, JustinLevel, 0)                                                                               \
    X(Int, MattewLevel, 0)                                                                               \
    X(Int, MurphyLevel, 0)                                                                               \
    X(Int, NealLevel, 0)                                                                                 \
    X(Int, NeroLevel, 0)                                                                                 \
    X(Int, PocoLevel, 0)                                                                                 \
    X(Int, RaniaLevel, 0)                                                                                \
    X(Int, RexLevel, 0)                                                                                  \
    X(Int, RudolphLevel, 0)                                                                              \
    X(Int, RudyLevel, 0)                                                                                 \
    X(Int, RyanLevel, 0)                                                                                 \
    X(Int, SabrinaLevel, 0)                                                                              \
    X(Int, TailorLevel, 0)                                                                               \
    X(Int, UmbertoLevel, 0)                                                                              \
    X(Int, VincentLevel, 0)                                                                              \
    X(Int, WaldoLevel, 0)                                                                                \
    X(Int, WallaceLevel, 0)                                                                              \
    X(Int, WalterLevel, 0)                                                                               \
    X(Int, YaroLevel, 0)                                                                                 \
    X(Int, ZazaLevel, 0)                                                                                 \
    X(Int, ZekiLevel, 0)                                                                                 \
    /* toy copies */                                                                                     \
    X(Int, AdamCo, 0)                                                                                    \
    X(Int, BabaCo, 0)                                                                                    \
    X(Int, BaxterCo, 0)                                                                                  \
    X(Int, BiancaCo, 0)                                                                                  \
    X(Int, CharlieCo, 0)                                                                                 \
    X(Int, DinoCo, 0)                                                                                    \
    X(Int, EdgarCo, 0)                                                                                   \
    X(Int, EstebanCo, 0)                                                                                 \
    X(Int, EveCo, 0)                                                                                     \
    X(Int, FarrellCo, 0)                                                                                 \
    X(Int, DavodCo, 0)                                                                                   \
    X(Int, GiliCo, 0)                                                                                    \
    X(Int, VudozCo, 0)                                                                                   \
    X(Int, GraceCo, 0)                                                                                   \
    X(Int, HunterCo, 0)                                                                                  \
    X(Int, JamesCo, 0)                                                                                   \
    X(Int, JeffersonCo, 0)                                                                               \
    X(Int, JeromeCo, 0)                                                                                  \
    X(Int, JustinCo, 0)                                                                                  \
    X(Int, MattewCo, 0)                                                                                  \
    X(Int, MurphyCo, 0)                                                                                  \
    X(Int, NealCo, 0)                                                                                    \
    X(Int, NeroCo, 0)                                                                                    \
    X(Int, PocoCo, 0)                                                                                    \
    X(Int, RaniaCo, 0)                                                                                   \
    X(Int, RexCo, 0)                                                                                     \
    X(Int, RudolphCo, 0)                                                                                 \
    X(Int, RudyCo, 0)                                                                                    \
    X(Int, RyanCo, 0)                                                                                    \
    X(Int, SabrinaCo, 0)                                                                                 \
    X(Int, TailorCo, 0)                                                                                  \
    X(Int, UmbertoCo, 0)                                                                                 \
    X(Int, VincentCo, 0)                                                                                 \
    X(Int, WaldoCo, 0)                                                                                   \
    X(Int, WallaceCo, 0)                                                                                 \
    X(Int, WalterCo, 0)                                                                                  \
    X(Int, YaroCo, 0)                                                                                    \
    X(Int, ZazaCo, 0)                                                                                    \
    X(Int, ZekiCo, 0)                                                                                    \
    /* toy copies needed for the next level */                                                           \
    X(Int, AdamRa, 0)                                                                                    \
    X(Int, BabaRa, 0)                                                                                    \
    X(Int, BaxterRa, 0)                                                                                  \
    X(Int, BiancaRa, 0)                                                                                  \
    X(Int, CharlieRa, 0)                                                                                 \
    X(Int, DinoRa, 0)                                                                                    \
    X(Int, EdgarRa, 0)                                                                                   \
    X(Int, EstebanRa, 0)                                                                                 \
    X(Int, EveRa, 0)                                                                                     \
    X(Int, FarrellRa, 0)                                                                                 \
    X(Int, DavodRa, 0)                                                                                   \
    X(Int, GiliRa, 0)                                                                                    \
    X(Int, VudozRa, 0)                                                                                   \
    X(Int, GraceRa, 0)                                                                                   \
    X(Int, HunterRa, 0)                                                                                  \
    X(Int, JamesRa, 0)                                                                                   \
    X(Int, JeffersonRa, 0)                                                                               \
    X(Int, JeromeRa, 0)                                                                                  \
    X(Int, JustinRa, 0)                                                                                  \
    X(Int, MattewRa, 0)                                                                                  \
    X(Int, MurphyRa, 0)                                                                                  \
    X(Int, NealRa, 0)                                                                                    \
    X(Int, NeroRa, 0)                                                                                    \
    X(Int, PocoRa, 0)                                                                                    \
    X(Int, RaniaRa, 0)                                                                                   \
    X(Int, RexRa, 0)                                                                                     \
    X(Int, RudolphRa, 0)                                                                                 \
    X(Int, RudyRa, 0)                                                                                    \
    X(Int, RyanRa, 0)                                                                                    \
    X(Int, SabrinaRa, 0)                                                                                 \
    X(Int, TailorRa, 0)                                                                                  \
    X(Int, UmbertoRa, 0)                                                                                 \
    X(Int, VincentRa, 0)                                                                                 \
    X(Int, WaldoRa, 0)                                                                                   \
    X(Int, WallaceRa, 0)                                                                                 \
    X(Int, WalterRa, 0)                                                                                  \
    X(Int, YaroRa, 0)                                                                                    \
    X(Int, ZazaRa, 0)                                                                                    \
    X(Int, ZekiRa, 0)                                                                                    \
    /* toy units per grant */                                                                            \
    X(Int, AdamQt, 0)                                                                                    \
    X(Int, BabaQt, 0)                                                                                    \
    X(Int, BaxterQt, 0)                                                                                  \
    X(Int, BiancaQt, 0)                                                                                  \
    X(Int, CharlieQt, 0)                                                                                 \
    X(Int, DinoQt, 0)                                                                                    \
    X(Int, EdgarQt, 0)                                                                                   \
    X(Int, EstebanQt, 0)                                                                                 \
    X(Int, EveQt, 0)                                                                                     \
    X(Int, FarrellQt, 0)                                                                                 \
    X(Int, DavodQt, 0)                                                                                   \
    X(Int, GiliQt, 0)                                                                                    \
    X(Int, VudozQt, 0)                                                                                   \
    X(Int, GraceQt, 0)                                                                                   \
    X(Int, HunterQt, 0)                                                                                  \
    X(Int, JamesQt, 0)                                                                                   \
    X(Int, JeffersonQt, 0)                                                                               \
    X(Int, JeromeQt, 0)                                                                                  \
    X(Int, JustinQt, 0)                                                                                  \
    X(Int, MattewQt, 0)                                                                                  \
    X(Int, MurphyQt, 0)                                                                                  \
    X(Int, NealQt, 0)                                                                                    \
    X(Int, NeroQt, 0)                                                                                    \
    X(Int, PocoQt, 0)                                                                                    \
    X(Int, RaniaQt, 0)                                                                                   \
    X(Int, RexQt, 0)                                                                                     \
    X(Int, RudolphQt, 0)                                                                                 \
    X(Int, RudyQt, 0)                                                                                    \
    X(Int, RyanQt, 0)                                                                                    \
    X(Int, SabrinaQt, 0)                                                                                 \
    X(Int, TailorQt, 0)                                                                                  \
    X(Int, UmbertoQt, 0)                                                                                 \
    X(Int, VincentQt, 0)                                                                                 \
    X(Int, WaldoQt, 0)                                                                                   \
    X(Int, WallaceQt, 0)                                                                                 \
    X(Int, WalterQt, 0)                                                                                  \
    X(Int, YaroQt, 0)                                                                                    \
    X(Int, ZazaQt, 0)                                                                                    \
    X(Int, ZekiQt, 0)                                                                                    \
    /* race castle levels and counters */                                                                \
    X(Int, HumanLv, 0)                                                                                   \
    X(Int, ElfLv, 0)                                                                                     \
    X(Int, GoblinLv, 0)                                                                                  \
    X(Int, UndeadLv, 0)                                                                                  \
    X(Int, HumanCT, 0)                                                                                   \
    X(Int, ElfCT, 0)                                                                                     \
    X(Int, GoblinCT, 0)                                                                                  \
    X(Int, UndeadCT, 0)                                                                                  \
    /* tickets, rating, the player */                                                                    \
    X(Int, GTN, 0)                                                                                       \
    X(Int, STN, 0)                                                                                       \
    X(Int, BTN, 0)                                                                                       \
    X(Int, TTAN, 0)                                                                                      \
    X(Int, MaxTTAN, 0)                                                                                   \
    X(Int, userLv, 0)                                                                                    \
    X(Int, userT, 0)                                                                                     \
    X(Int, userPig, 0)                                                                                   \
    X(Text, userName, {})                                                                                \
    X(Int, userExp, 0)                                                                                   \
    /* castle pieces of the four races */                                                                \
    X(Int, hCastle1, 0)                                                                                  \
    X(Int, hCastle2, 0)                                                                                  \
    X(Int, hCastle3, 0)                                                                                  \
    X(Int, hCastle4, 0)                                                                                  \
    X(Int, hCastle5, 0)                                                                                  \
    X(Int, hCastle6, 0)                                                                                  \
    X(Int, hCastle7, 0)                                                                                  \
    X(Int, hCastle8, 0)                                                                                  \
    X(Int, hCastle9, 0)                                                                                  \
    X(Int, eCastle1, 0)                                                                                  \
    X(Int, eCastle2, 0)                                                                                  \
    X(Int, eCastle3, 0)                                                                                  \
    X(Int, eCastle4, 0)                                                                                  \
    X(Int, eCastle5, 0)                                                                                  \
    X(Int, eCastle6, 0)                                                                                  \
    X(Int, eCastle7, 0)                                                                                  \
    X(Int, eCastle8, 0)                                                                                  \
    X(Int, eCastle9, 0)                                                                                  \
    X(Int, gCastle1, 0)                                                                                  \
    X(Int, gCastle2, 0)                                                                                  \
    X(Int, gCastle3, 0)                                                                                  \
    X(Int, gCastle4, 0)                                                                                  \
    X(Int, gCastle5, 0)                                                                                  \
    X(Int, gCastle6, 0)                                                                                  \
    X(Int, gCastle7, 0)                                                                                  \
    X(Int, gCastle8, 0)                                                                                  \
    X(Int, gCastle9, 0)                                                                                  \
    X(Int, uCastle1, 0)                                                                                  \
    X(Int, uCastle2, 0)                                                                                  \
    X(Int, uCastle3, 0)                                                                                  \
    X(Int, uCastle4, 0)                                                                                  \
    X(Int, uCastle5, 0)                                                                                  \
    X(Int, uCastle6, 0)                                                                                  \
    X(Int, uCastle7, 0)                                                                                  \
    X(Int, uCastle8, 0)                                                                                  \
    X(Int, uCastle9, 0)                                                                                  \
    /* experience and pending time chips */                                                              \
    X(Int, userUpExp, 0)                                                                                 \
    X(Int, userNewExp, 0)                                                                                \
    X(Int, userNewTimeChip, 0)                                                                           \
    /* grade tags of the deck slots */                                                                   \
    X(Text, firstTag, {})                                                                                \
    X(Text, secondTag, {})                                                                               \
    X(Text, thirdTag, {})                                                                                \
    X(Text, fourthTag, {})                                                                               \
    X(Text, fifthTag, {})                                                                                \
    X(Text, sixthTag, {})                                                                                \
    X(Text, seventhTag, {})                                                                              \
    X(Text, eighthTag, {})                                                                               \
    /* first-time gifts */                                                                               \
    X(bool, firstTimeGift, false)                                                                        \
    X(bool, secondTimeGift, false)                                                                       \
    X(bool, thirdTimeGift, false)                                                                        \
    X(bool, fourthTimeGift, false)                                                                       \
    X(bool, fifthTimeGift, false)                                                                        \
    X(bool, sixthTimeGift, false)                                                                        \
    /* rental end and keep flag of the timed toys */                                                     \
    X(Text, GraceTime, {})                                                                               \
    X(Int, GraceEvl, 0)                                                                                  \
    X(Text, BiancaTime, {})                                                                              \
    X(Int, BiancaEvl, 0)                                                                                 \
    X(Text, EdgarTime, {})                                                                               \
    X(Int, EdgarEvl, 0)                                                                                  \
    X(Text, WaldoTime, {})                                                                               \
    X(Int, WaldoEvl, 0)                                                                                  \
    X(Text, RexTime, {})                                                                                 \
    X(Int, RexEvl, 0)                                                                                    \
    X(Text, UmbertoTime, {})                                                                             \
    X(Int, UmbertoEvl, 0)                                                                                \
    X(Text, SabrinaTime, {})                                                                             \
    X(Int, SabrinaEvl, 0)                                                                                \
    X(Text, MurphyTime, {})                                                                              \
    X(Int, MurphyEvl, 0)                                                                                 \
    X(Text, ZekiTime, {})                                                                                \
    X(Int, ZekiEvl, 0)                                                                                   \
    /* server row ids, dates and settings */                                                             \
    X(Text, userInfoIndate, {})                                                                          \
    X(Text, userTicketIndate, {})                                                                        \
    X(Text, toyIndate, {})                                                                               \
    X(Text, toyCastleIndate, {})                                                                         \
    X(Text, userWindowIndate, {})                                                                        \
    X(Text, gamerIndate, {})                                                                             \
    X(Text, shopChangedDate, {})                                                                         \
    X(Text, BronzOpenDate, {})                                                                           \
    X(Text, SilverOpenDate, {})                                                                          \
    X(Text, GoldenOpenDate, {})                                                                          \
    X(bool, newGrade, false)                                                                             \
    X(bool, ChatNo, false)                                                                               \
    X(Text, language, {})                                                                                \
    X(bool, Tutorial, false)                                                                             \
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
// Each call yields 16 fields: TT_CASTLE_RACE pastes the race letter in front and the level number
// behind, so level 2 gives HcAa2, HcLi2, HcAe2, HneTi2, then the same four for E, U and G, ending
// with GneTi2. The order of the four race calls is part of the record's field order. Counting from
// 0, level n starts at field 16 * (n - 1), so level 2 starts at 16 and level 13 at 192. The level
// must be a plain number, because it is pasted into a name: an expression such as 1+1 would not
// form one field name.
#define TT_CASTLE_LEVEL(X, n)                                                                                \
    TT_CASTLE_RACE(X, H, n) TT_CASTLE_RACE(X, E, n) TT_CASTLE_RACE(X, U, n) TT_CASTLE_RACE(X, G, n)
// The 13 levels give 13 * 16 = 208 fields, numbered 0 to 207, and the three level 0 prices follow
// as 208 to 210, which makes 211. Level 0 is written by hand because it has no H entry and none of
// the cAa, cLi and cAe values; TT_CASTLE_LEVEL(X, 0) would add 16 names in place of these three.
// The tail runs E, G, U while the levels run E, U, G, so code that walks the fields by position
// cannot reuse the race order here. A level 14 placed after level 13 would move the three prices
// back by 16.
#define TT_CASTLESD_FIELDS(X)                                                                                \
    TT_CASTLE_LEVEL(X, 1) TT_CASTLE_LEVEL(X, 2) TT_CASTLE_LEVEL(X, 3) TT_CASTLE_LEVEL(X, 4)                 \
    TT_CASTLE_LEVEL(X, 5) TT_CASTLE_LEVEL(X, 6) TT_CASTLE_LEVEL(X, 7) TT_CASTLE_LEVEL(X, 8)                 \
    TT_CASTLE_LEVEL(X, 9) TT_CASTLE_LEVEL(X, 10) TT_CASTLE_LEVEL(X, 11) TT_CASTLE_LEVEL(X, 12)              \
    TT_CASTLE_LEVEL(X, 13)                                                                                   \
    X(Int, EneTi0, 0) X(Int, GneTi0, 0) X(Int, UneTi0, 0)

// ShopSd, save id "ShopData": 12 products (amount, price), 3 toy and 3 puzzle offers, 6 sold-out marks and
// the two package flags. 56 fields.
#define TT_SHOP_PRODUCT(X, P) X(Int, P##Va, 0) X(Int, P##Pu, 0)
// Builds the four fields of one offer from the group name and a zero-based index: K = Toy and i =
// 0 give ToyStuff0, Toyclassify0, ToyCost0 and ToyCo0, two texts followed by two numbers. The
// small c in classify ends up in the file key, so it must stay as it is for existing saves to
// match. ToyCost0 and ToyCo0 differ by only two letters and have the same kind, so mixing them up
// in calling code still compiles. Renaming a suffix here renames it in all six offers at once.
#define TT_SHOP_OFFER(X, K, i)                                                                               \
    X(Text, K##Stuff##i, {}) X(Text, K##classify##i, {}) X(Int, K##Cost##i, 0) X(Int, K##Co##i, 0)
// The total adds up as 12 products * 2 = 24, 6 offers * 4 = 24, 6 blackOut marks and 2 package
// flags, 56 in all. Counting from 0, the products fill 0 to 23, the toy offers 24 to 35, the
// puzzle offers 36 to 47, blackOut0 is 48 and packageFirst is 54. Every product puts Va before Pu,
// so PiggyBank becomes PiggyBankVa and PiggyBankPu. Ticket spellings differ between records: here
// it is BronzeTicket and GoldenTicket, while ChartSd has BronzTicket and GoldTicket, so a key
// cannot be carried over from one to the other.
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
// The total is 7 general fields plus 13 levels * 4 = 52, which gives 59. Counting from 0, level n
// starts at field 7 + 4 * (n - 1): level 1 is 7 to 10 (liv1, dam1, count1, needTime1) and level 13
// is 55 to 58. The fields carry no toy name, so the same key, such as dam3, occurs in every toy's
// record, and only the save id tells the records apart. One line added or renamed here changes all
// 38 records of TT_TOY_RECORDS together. vs is the one text; the rest are numbers that start at 0.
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
// Uses the same three-argument X(kind, name, default) form as the save records, so a macro that
// declares members from those lists works here too. The fields differ from TT_TOYPUPPET_FIELDS
// beyond name and count: this row has timeChip, time and grade, but no level or sumCount. The
// three numbers in the middle are neighbours of one kind, so changing their order would still
// compile wherever a row is filled by position, and the values would land in the wrong fields. A
// row built from the defaults has empty texts and zero numbers.
#define TT_RANDOMLIST_FIELDS(X)                                                                              \
    X(Text, name, {}) X(Int, count, 0) X(Int, timeChip, 0) X(Int, time, 0) X(Text, grade, {})

// The counter service's grant table: item id, then the GameSd field it credits (75 entries).
#define TT_GRANT_PIECES(X, r, R)                                                                                \
    X(r##castle1, R##Castle1) X(r##castle2, R##Castle2) X(r##castle3, R##Castle3) X(r##castle4, R##Castle4)     \
    X(r##castle5, R##Castle5) X(r##castle6, R##Castle6) X(r##castle7, R##Castle7) X(r##castle8, R##Castle8)     \
    X(r##castle9, R##Castle9)
// Here X takes two arguments, (item id, GameSd field), not the three of the field lists, so the
// two sorts of callback cannot be swapped. The total is 4 races * 9 pieces = 36 plus 39 toys, 75
// entries. TT_GRANT_PIECES(X, h, h) starts with X(hcastle1, hCastle1): the id has a small c and
// the field a capital C, and both spellings matter. The races run h, e, u, g, while GameSd stores
// its pieces as h, e, g, u, so an entry's position here is not an offset into the record.
// TT_TOYS39_GRANTS may be defined further down because a macro is expanded only where it is used.
#define TT_TIMER_GRANTS(X)                                                                                      \
    TT_GRANT_PIECES(X, h, h) TT_GRANT_PIECES(X, e, e) TT_GRANT_PIECES(X, u, u) TT_GRANT_PIECES(X, g, g)        \
    TT_TOYS39_GRANTS(X)
// Pairs each toy id with its Co field, the copies, not with its Level, Ra or Qt field. The second
// name must match a GameSd field letter for letter, so this toy is Mattew and MattewCo here, but
// Matthew in TT_TOY_RECORDS and MatthewCount in GuildSd. The lists also differ in length: Zeki is
// among these 39 but not among the 38 stat records, and GuildSd leaves out Rudy, Ryan and Wallace.
// Match toys across lists by name, with Mattew handled apart, and not by position. A new toy needs
// its Co field in TT_GAMESD_FIELDS as well as its entry here.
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
