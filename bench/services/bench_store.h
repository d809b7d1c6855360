// The store a back-end benchmark runs on: SQLite in a temporary folder, or PostgreSQL in a schema of
// its own on the server TT_BENCH_PG names (a libpq "key=value" connection string), both removed
// when it goes.
#pragma once

#include <sodium.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "services/backend/pg_driver.h"
#include "services/backend/sqlite_service.h"

namespace benchstore {

inline std::string benchPostgres() {
    const char* s = std::getenv("TT_BENCH_PG");
    return s ? s : "";
}

class Place {
  public:
    explicit Place(bool postgres) {
        std::random_device rd;
        dir_ = std::filesystem::temp_directory_path() / ("tt_backend_bench_" + std::to_string(rd()));
        options.folder = dir_;
        if (postgres) {
            schema_ = "tt_bench_" + std::to_string(rd());
            admin_ = std::make_unique<backend::sql::PgDb>(benchPostgres());
            admin_->exec("CREATE SCHEMA " + backend::sql::ident(schema_));
            // Named after its schema, so that the bench can find its server processes.
            options.postgres =
                benchPostgres() + " options='-csearch_path=" + schema_ + "' application_name=" + schema_;
            options.openPostgres = backend::sql::openPostgres;
        }
        options.seed = 1;
        options.pwhashOps = crypto_pwhash_OPSLIMIT_MIN;
        options.pwhashMem = crypto_pwhash_MEMLIMIT_MIN;
        options.log = [](const std::string&) {};
    }
    // Call after the service on it has gone.
    ~Place() {
        if (admin_) admin_->exec("DROP SCHEMA " + backend::sql::ident(schema_) + " CASCADE");
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;

    backend::SqliteOptions options; // the store's, with cheap password hashing and a quiet log
    const std::string& schema() const { return schema_; } // empty on SQLite

  private:
    std::filesystem::path dir_;
    std::string schema_;
    std::unique_ptr<backend::sql::PgDb> admin_;
};

} // namespace benchstore
