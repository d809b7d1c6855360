// The command lines of the game and of both servers, all read with CLI11 the same way: --help prints
// the options on stdout and exits 0; bad use prints the program's name and the reason on stderr and
// exits 2. The options every program shares (the log and the seed data) are added here once, and so are
// the servers' TLS files.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "engine/log_file.h"

namespace eng::cli {

inline constexpr int kExitBadUse = 2;

// Parses argv. nullopt: go on. Otherwise the exit code: 0 after --help (the text on `out`), kExitBadUse
// after a refusal (the reason on `err`).
std::optional<int> parse(CLI::App& app, int argc, const char* const* argv, std::ostream& out,
                         std::ostream& err);
// The reason a command line was refused, as parse() prints it (no program name, no newline). Unknown
// options read "unknown option '--x'" rather than CLI11's list of leftovers.
std::string refusal(const CLI::App& app, const CLI::ParseError& e);

// --log-level and --log-file. `defaultFile` is shown in --help.
void addLogOptions(CLI::App& app, LogOptions& o, const std::string& defaultFile);
// --seed-data DIR: pins the seed data folder for the whole process (engine/data_dir.h).
void addSeedDataOption(CLI::App& app, std::string& dir);
// Applies a parsed --seed-data (nothing when it was not given).
void useSeedData(const std::string& dir);

// --tls-cert and --tls-key, each needing the other: a server's certificate chain and private key (PEM).
void addTlsOptions(CLI::App& app, std::string& certFile, std::string& keyFile);

// A check that the value is not empty, with a reason naming what the value should be.
CLI::Validator nonEmpty(const std::string& what);

} // namespace eng::cli
