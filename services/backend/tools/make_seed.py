#!/usr/bin/env python3
"""Writes the back end's seed data files in data/backend/ (balance charts, draw tables).

The files are the source of truth once written; this script only records how the numbers were
chosen so a balance pass can regenerate them consistently. Run from the repo root:
    python3 services/backend/tools/make_seed.py
"""
import csv, json, os

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "..", "data", "backend")

# Chart toy order (row index k), grade word, units per deck slot, attack / move distance, move energy.
# Grades follow the piece each toy moves as; attack distance 2-3 marks the shooters.
TOYS = [
    # name       grade     qt atd mvd mve  lives% dmg%
    ("Adam",     "pawn",    5, 1, 1, 4, 110, 90),
    ("Baba",     "rook",    3, 1, 4, 6, 110, 100),
    ("Baxter",   "bishop",  3, 3, 3, 6, 85, 110),
    ("Bianca",   "queen",   2, 1, 3, 8, 100, 105),
    ("Charlie",  "pawn",    6, 1, 1, 4, 100, 100),
    ("Dino",     "rook",    3, 1, 4, 6, 120, 90),
    ("Edgar",    "queen",   2, 1, 3, 8, 95, 100),
    ("Esteban",  "knight",  3, 1, 2, 6, 100, 105),
    ("Eve",      "pawn",    8, 1, 1, 4, 90, 90),
    ("Farrell",  "rook",    4, 1, 4, 6, 100, 100),
    ("Davod",    "pawn",    7, 3, 1, 4, 80, 100),
    ("Gili",     "pawn",    6, 1, 1, 4, 100, 95),
    ("Vudoz",    "pawn",    7, 1, 1, 4, 100, 100),
    ("Grace",    "queen",   2, 2, 3, 8, 90, 110),
    ("Hunter",   "knight",  3, 1, 2, 6, 95, 105),
    ("James",    "rook",    3, 1, 4, 6, 105, 105),
    ("Jefferson","bishop",  3, 1, 3, 6, 100, 105),
    ("Jerome",   "pawn",    5, 3, 1, 4, 80, 105),
    ("Justin",   "knight",  4, 1, 2, 6, 100, 100),
    ("Matthew",  "knight",  3, 1, 2, 6, 95, 110),
    ("Murphy",   "king",    1, 1, 1, 8, 130, 110),
    ("Neal",     "bishop",  3, 1, 3, 6, 115, 95),
    ("Nero",     "knight",  3, 1, 2, 6, 100, 110),
    ("Poco",     "pawn",    6, 1, 1, 4, 105, 95),
    ("Rania",    "pawn",    5, 3, 1, 4, 80, 95),
    ("Rex",      "king",    1, 1, 1, 8, 125, 115),
    ("Rudolph",  "bishop",  3, 1, 3, 6, 100, 105),
    ("Rudy",     "rook",    3, 1, 4, 6, 100, 110),
    ("Ryan",     "bishop",  3, 1, 3, 6, 105, 100),
    ("Sabrina",  "queen",   2, 1, 3, 8, 95, 115),
    ("Tailor",   "bishop",  3, 2, 3, 6, 90, 90),
    ("Umberto",  "king",    1, 1, 1, 8, 120, 120),
    ("Vincent",  "rook",    3, 1, 4, 6, 105, 100),
    ("Waldo",    "king",    1, 1, 1, 8, 125, 110),
    ("Wallace",  "rook",    3, 1, 4, 6, 110, 95),
    ("Walter",   "pawn",    6, 1, 1, 4, 100, 105),
    ("Yaro",     "bishop",  3, 1, 3, 6, 100, 95),
    ("Zaza",     "pawn",    6, 1, 1, 4, 105, 100),
]
assert len(TOYS) == 38

# Level-1 lives and damage by grade: rarer grades are stronger and come in fewer units.
BASE = {"pawn": (100, 20), "rook": (180, 30), "bishop": (160, 32), "knight": (170, 30),
        "queen": (260, 45), "king": (340, 55)}
GROWTH = 1.09  # +9 % per level: a level-12 unit has about 2.6 times its level-1 values
# Copies consumed by the level-up from level n (n = 1..11); rarer grades need fewer copies.
COPIES = {
    "common": [2, 4, 6, 10, 15, 20, 30, 40, 50, 65, 80],
    "rare":   [1, 2, 4, 6, 9, 12, 18, 24, 30, 40, 50],
    "epic":   [1, 1, 2, 3, 5, 7, 10, 13, 16, 20, 25],
}
TIERS = {"pawn": "common", "rook": "rare", "bishop": "rare", "knight": "rare", "queen": "epic", "king": "epic"}
# Time chips consumed by the level-up from level n; rarer grades cost more chips per level.
CHIPS = [5, 10, 20, 40, 70, 110, 160, 230, 320, 430, 560]
CHIP_FACTOR = {"common": 1.0, "rare": 1.5, "epic": 2.0}

TIMED = ["Murphy", "Rex", "Sabrina", "Umberto", "Grace", "Waldo", "Edgar", "Bianca"]


def write_csv(path, header_lines, columns, rows):
    with open(path, "w", newline="") as f:
        for line in header_lines:
            f.write("# " + line + "\n")
        w = csv.writer(f, lineterminator="\n")
        w.writerow(columns)
        for r in rows:
            w.writerow(r)


def toy_charts():
    dyn = []
    for name, grade, qt, atd, mvd, mve, lp, dp in TOYS:
        lives0, dmg0 = BASE[grade]
        tier = TIERS[grade]
        for n in range(1, 13):
            f = GROWTH ** (n - 1)
            lives = int(round(lives0 * lp / 100 * f))
            dmg = int(round(dmg0 * dp / 100 * f))
            count = COPIES[tier][n - 1] if n < 12 else 0
            need = int(round(CHIPS[n - 1] * CHIP_FACTOR[tier])) if n < 12 else 0
            dyn.append([name, n, lives, dmg, count, need])
    write_csv(os.path.join(OUT, "charts", "toy_dynamic.csv"),
              ["Toy stats per level: 38 toys x 12 levels, row 12*k + (level - 1), toys in chart order.",
               "lives/damage: level-1 base by grade (pawn 100/20, rook 180/30, bishop 160/32, knight 170/30,",
               "queen 260/45, king 340/55) times a per-toy factor, growing 9 % per level.",
               "count/needTime: copies and time chips the level-up FROM this level costs; 0 at level 12 (the cap).",
               "Pawns need many copies (they drop often), queens and kings few; chips grow with level and rarity.",
               "Columns 'toy' and 'level' are for reading only."],
              ["toy", "level", "lives", "damage", "count", "needTime"], dyn)
    st = [[name, grade, qt, mve, atd, mvd] for name, grade, qt, atd, mvd, mve, lp, dp in TOYS]
    write_csv(os.path.join(OUT, "charts", "toy_static.csv"),
              ["Toy constants: 38 rows in chart order (Zeki has no stat row).",
               "grade: the piece the toy moves as. qt: units one deck slot grant yields (pawns 5-8, rook/bishop/",
               "knight 3-4, queens 2, kings 1; the starter deck's slots keep their starting unit counts).",
               "moveenergy: energy one move costs out of the 24 a turn grants (pawn 4, rook/bishop/knight 6,",
               "queen/king 8). attackDistance 2-3 for the shooters, 1 for melee. moveDistance: slide length",
               "(at most 4), 1 for walkers, 2 for knights."],
              ["toy", "grade", "qt", "moveenergy", "attackDistance", "moveDistance"], st)


def castle_chart():
    # race: (arrow attack L1, arrow energy L1, lives L1, unlock chips or None)
    races = [("Elf", 25, 10, 900, 3000), ("Goblin", 35, 9, 950, 5000), ("Human", 30, 10, 1000, None),
             ("Undead", 32, 11, 1150, 8000)]
    upgrade = [400, 700, 1100, 1600, 2300, 3100, 4100, 5300, 6800, 0]
    rows = []
    for race, aa, ae, li, unlock in races:
        if unlock is not None:
            rows.append([race, 0, 0, 0, 0, unlock])
        for n in range(1, 11):
            f = 1.12 ** (n - 1)
            energy = max(ae - (n - 1) // 3, 6)
            rows.append([race, n, int(round(aa * f)), energy, int(round(li * f)), upgrade[n - 1]])
    assert len(rows) == 43
    write_csv(os.path.join(OUT, "charts", "castle.csv"),
              ["Castle stats: Elf (rows 0-10, row 0 = level 0), Goblin (11-21, row 11 = level 0),",
               "Human (22-31, levels 1-10, open from the start), Undead (32-42, row 32 = level 0).",
               "Level-0 rows: only needTime counts, the time chips that unlock the race (Elf 3000,",
               "Goblin 5000, Undead 8000). Level rows: arrowAttack (shot damage; Elf: heal), arrowEnergy",
               "(energy one shot costs, a point cheaper every three levels), Live (castle lives), all",
               "growing 12 % per level; needTime = time chips to upgrade from that level (0 at level 10).",
               "Goblin hits hardest and shoots cheapest, Undead has the most lives, Elf the fewest."],
              ["race", "level", "arrowAttack", "arrowEnergy", "Live", "needTime"], rows)


def shop_chart():
    rows = [
        ("MoneyMountine", 65000, 59000), ("MoneySafe", 31000, 29000), ("MoneyCase", 12500, 12000),
        ("PiggyBank", 6000, 5900), ("BunchMoney", 2500, 2500), ("HandMoney", 1000, 1000),
        ("TimeAtm", 6000, 4500), ("TimeBag", 1300, 1100), ("TimeChip", 100, 100),
        ("SilverTicket", 1, 300), ("GoldenTicket", 1, 800), ("BronzeTicket", 1, 100),
    ]
    write_csv(os.path.join(OUT, "charts", "shop.csv"),
              ["Shop products in their fixed order. Money packs (rows 0-5): productValue = money granted,",
               "productPurchase = store price in won (bigger packs give a better rate). Time-chip bundles",
               "(6-8): productValue chips for productPurchase money, bigger bundles cheaper per chip.",
               "Tickets (9-11): productValue tickets for productPurchase money each; gold > silver > bronze."],
              ["product", "productValue", "productPurchase"], [list(r) for r in rows])


def pieces(letter):
    return [f"{letter}castle{i}" for i in range(1, 10)]


def draws():
    by_grade = {}
    for name, grade, *_ in TOYS:
        by_grade.setdefault(grade, []).append("Mattew" if name == "Matthew" else name)

    def toy_rows(grade, weight, count, chips, hours=0):
        return [{"name": t, "count": count, "timeChip": chips, "time": hours if t in TIMED else 0,
                 "grade": grade, "weight": weight} for t in by_grade[grade]]

    def piece_rows(letter, weight, count, chips):
        return [{"name": p, "count": count, "timeChip": chips, "time": 0, "grade": "castle", "weight": weight}
                for p in pieces(letter)]

    def write(fname, doc, rows):
        total = sum(r["weight"] for r in rows)
        with open(os.path.join(OUT, "draws", fname), "w") as f:
            json.dump({"comment": doc + f" Weights sum to {total}; a draw is with replacement.", "rows": rows},
                      f, indent=1)
            f.write("\n")

    write("bronz_ticket.json",
          "Bronze ticket: pawns (2 copies, 10 chips) most of the time, rooks/bishops/knights now and then, "
          "Human castle pieces.",
          toy_rows("pawn", 60, 2, 10) + toy_rows("rook", 12, 1, 10) + toy_rows("bishop", 12, 1, 10)
          + toy_rows("knight", 12, 1, 10) + piece_rows("h", 40, 1, 5))
    write("silver_ticket.json",
          "Silver ticket: more copies, rooks/bishops/knights common, rare queens rented for 24 h, "
          "Human and Elf pieces.",
          toy_rows("pawn", 40, 4, 20) + toy_rows("rook", 30, 2, 20) + toy_rows("bishop", 30, 2, 20)
          + toy_rows("knight", 30, 2, 20) + toy_rows("queen", 8, 1, 30, 24)
          + piece_rows("h", 20, 2, 10) + piece_rows("e", 20, 1, 10))
    write("gold_ticket.json",
          "Gold ticket: high grades, queens and kings rented for 72 h, Goblin and Undead pieces.",
          toy_rows("pawn", 20, 8, 40) + toy_rows("rook", 40, 4, 40) + toy_rows("bishop", 40, 4, 40)
          + toy_rows("knight", 40, 4, 40) + toy_rows("queen", 30, 1, 60, 72) + toy_rows("king", 20, 1, 80, 72)
          + piece_rows("e", 15, 2, 20) + piece_rows("g", 15, 2, 20) + piece_rows("u", 12, 1, 20))

    def offer_rows(grade, weight, count, money, chips):
        return [{"name": t, "count": count, "cost": money, "timeChip": chips, "grade": grade, "weight": weight}
                for t in by_grade[grade]]

    def piece_offers(letter, weight, count, money, chips):
        return [{"name": p, "count": count, "cost": money, "timeChip": chips, "grade": "castle", "weight": weight}
                for p in pieces(letter)]

    write("character_shop_first.json", "First toy offer: pawn copies; cost = money price, timeChip = chip price.",
          offer_rows("pawn", 10, 10, 500, 250))
    write("character_shop_second.json", "Second toy offer: rook, bishop or knight copies.",
          offer_rows("rook", 10, 5, 1200, 600) + offer_rows("bishop", 10, 5, 1200, 600)
          + offer_rows("knight", 10, 5, 1200, 600))
    write("character_shop_third.json", "Third toy offer: a queen or, less often, a king copy.",
          offer_rows("queen", 10, 1, 3000, 1500) + offer_rows("king", 5, 1, 4500, 2200))
    write("puzzle_shop_first.json", "First piece offer: Human pieces, cheapest.", piece_offers("h", 10, 3, 300, 150))
    write("puzzle_shop_second.json", "Second piece offer: Elf or Goblin pieces.",
          piece_offers("e", 10, 2, 600, 300) + piece_offers("g", 10, 2, 700, 350))
    write("puzzle_shop_third.json", "Third piece offer: Undead pieces, dearest.", piece_offers("u", 10, 1, 900, 450))


if __name__ == "__main__":
    toy_charts()
    castle_chart()
    shop_chart()
    draws()
