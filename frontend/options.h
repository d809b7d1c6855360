#pragma once
// Command-line options of the toytactics executable.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/log_file.h"

namespace front {

struct ServerAt {
    std::string host;
    std::uint16_t port = 0;
};

struct Options {
    std::string dataDir;        // empty: the per-user data folder
    bool headless = false;      // no window, fixed frame time
    std::string screenshot;     // PNG to write off screen, then exit
    std::optional<float> after; // game seconds to run before the screenshot (or before exiting)
    std::optional<std::uint64_t> seed;
    std::string font;        // font file; empty: search the installed fonts
    std::string language;    // "Korean" or "English"; empty: the saved choice, else the system's language
    std::string backendHost; // --backend HOST:PORT; empty: the embedded store
    std::uint16_t backendPort = 0;
    std::vector<ServerAt> backendFallbacks; // the rest of --backend A,B,...: servers on the same store
    bool backendTls = false; // --backend-tls: reach the back end over TLS (needed off loopback)
    std::string backendCa;   // --backend-ca PEM: trust this for the back end (TLS implied)
    std::string relayHost;   // --relay HOST:PORT of a toytactics-rooms server; empty: no relay (the computer)
    std::uint16_t relayPort = 0;
    bool relayTls = false; // --relay-tls: reach the relay over TLS (needed off loopback)
    std::string relayCa;   // --relay-ca PEM: trust this for the relay (TLS implied)
    int width = 720;       // window / off-screen size in pixels
    int height = 1280;
    eng::LogOptions log;  // empty file: <dataDir>/logs/toytactics.log
    std::string seedData; // empty: found beside the executable or in the install prefix
    bool help = false;
};

struct ParsedOptions {
    Options options;
    std::string error; // empty when the command line was understood
    bool ok() const { return error.empty(); }
};

// Reads the arguments after the program name (with CLI11, as the servers do). Unknown options,
// missing or malformed values and contradictory combinations give an error text instead of options.
ParsedOptions parseOptions(std::span<const char* const> args);

std::string usageText(std::string_view program);

// The per-user data folder: $XDG_DATA_HOME/toytactics, else $HOME/.local/share/toytactics, else
// ./toytactics-data. Not created here.
std::string defaultDataDir();

} // namespace front
