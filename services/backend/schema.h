// The tables the back end serves, with their typed columns and the values a new row starts with.
// Every table and column name a request carries is looked up here; only names found here ever reach SQL.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "services/backend/reply.h"

namespace backend {

struct ColumnDef {
    std::string name;
    bool number = true;   // INTEGER column; else TEXT
    Value initial;        // value of a new row that does not give the column
    bool holding = false; // money, time chips, tickets, copies, pieces: never below 0
};

struct TableDef {
    std::string name;
    bool isPublic = false;     // readable by everyone through the owner's gamer id
    bool onePerOwner = false;  // the player tables: one row per player
    bool operatorOnly = false; // written only by the operator (seed data)
    std::vector<ColumnDef> columns;
    // The most one row may hold, counted as the store counts it (every column's name, 11 bytes a
    // number, a text's bytes). Chosen per table in schema.cpp: a write past it answers "413".
    std::size_t maxRowBytes = 0;

    const ColumnDef* column(std::string_view n) const;
    std::string sqlName() const { return "t_" + name; }
};

class Schema {
  public:
    Schema(); // the game's tables
    const TableDef* table(std::string_view name) const;
    const std::vector<TableDef>& tables() const { return tables_; }
    // The most one player may store across every table (see schema.cpp for why).
    std::size_t maxPlayerBytes() const;

  private:
    std::vector<TableDef> tables_;
};

// Columns the service manages itself; a request that writes one answers "405".
bool isReservedColumn(std::string_view name);

} // namespace backend
