/*
 * Reads the command line into an Options by way of CLI11, and produces the help text and the
 * refusals. One function declares the options and binds them to the fields of a caller's Options,
 * so parsing and help are built from the same declarations. Values with a syntax of their own are
 * split by small helpers that run twice: first in a validator that may refuse the text, then in
 * the callback that stores it. CLI11 validates before it calls back, which is why the callbacks
 * ignore the helpers' results.
 */
#include "frontend/options.h"

#include "engine/command_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace front {
namespace {

// Both sides must lie in 16..8192. `w` and `h` may be written even when the answer is false:
// "10x20" leaves 10 and 20 behind, so callers must look at the result or have validated the text
// before.
bool parseSize(std::string_view s, int& w, int& h) {
    auto x = s.find('x');
    if (x == std::string_view::npos) return false;
    auto whole = [](std::string_view t, int& out) {
        // from_chars stops at the first character it cannot use, so the end is compared too: in
        // "720x1280x2" the second part is "1280x2" and is refused.
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
        return ec == std::errc() && p == t.data() + t.size() && !t.empty();
    };
    return whole(s.substr(0, x), w) && whole(s.substr(x + 1), h) && w >= 16 && h >= 16 && w <= 8192 &&
           h <= 8192;
}

// HOST:PORT of a server (toytactics-backend, toytactics-rooms); the last ':' splits, so "[::1]:27616" works
// too.
bool splitHostPort(std::string_view v, std::string& host, std::uint16_t& port) {
    const auto colon = v.rfind(':');
    if (colon == std::string_view::npos) return false;
    std::string_view h = v.substr(0, colon);
    // The brackets only keep an IPv6 address apart from its port, so the host is stored without
    // them.
    if (h.size() > 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
    const std::string_view p = v.substr(colon + 1);
    // Read into a wider type than the port's, so that 70000 is seen and refused; cast straight to
    // 16 bits it would pass as 4464. `host` and `port` are written only once everything has been
    // checked.
    unsigned value = 0;
    auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), value);
    if (h.empty() || ec != std::errc() || end != p.data() + p.size() || value == 0 || value > 65535)
        return false;
    host = std::string(h);
    port = static_cast<std::uint16_t>(value);
    return true;
}

// The game's command line, read into `o`.
std::unique_ptr<CLI::App> makeApp(Options& o) {
    // The callbacks added below keep references into `o`, so `o` must stay alive and in place for
    // as long as the returned App is parsed with.
    auto app = std::make_unique<CLI::App>("Opens the game window and starts the game.\n\n"
                                          "Keys: Escape = back, F1 = menu.",
                                          "toytactics");
    app->get_formatter()->column_width(30);
    app->add_option("--data-dir", o.dataDir, "persistent data folder (default: " + defaultDataDir() + ")")
        ->type_name("DIR")
        ->check(eng::cli::nonEmpty("a folder"));
    // Without flag overrides, "--headless=false" is refused: the flag can only be given or left
    // out.
    auto* headless = app->add_flag("--headless", o.headless,
                                   "no window: run the game at a fixed frame time (until --after SECONDS of "
                                   "game time, or until interrupted)")
                         ->disable_flag_override();
    // Kept in a variable because --screenshot names it as a requirement further down.
    auto* after = app->add_option_function<float>(
                         "--after", [&o](float s) { o.after = s; },
                         "game time to run before the screenshot, or before exiting")
                      ->type_name("SECONDS")
                      ->check(CLI::Validator(
                          [](std::string& v) {
                              float s = 0;
                              auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), s);
                              // from_chars takes "inf" and "nan": a time must be finite.
                              const bool ok = ec == std::errc() && p == v.data() + v.size() &&
                                              std::isfinite(s) && s >= 0 && s <= 24 * 3600;
                              // A CLI11 validator accepts a value by returning an empty string;
                              // other text becomes the refusal. The longest time accepted is a
                              // day, 86400 seconds.
                              return ok ? std::string() : "needs a number of seconds (0 or more)";
                          },
                          "", "seconds"));
    app->add_option("--screenshot", o.screenshot,
                    "render off screen (no display needed), write the image and exit; needs --after")
        ->type_name("FILE.png")
        ->check(eng::cli::nonEmpty("a file name"))
        ->needs(after)
        ->excludes(headless);
    app->add_option_function<std::uint64_t>(
           "--seed", [&o](std::uint64_t s) { o.seed = s; }, "random seed of the game world")
        ->type_name("N")
        ->check(CLI::Validator(
            [](std::string& v) {
                // Digits only: CLI11 alone would wrap "-3" round to a huge seed.
                std::uint64_t s = 0;
                auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), s);
                // The end check refuses "12abc", and a number too big for 64 bits comes back with
                // an error code instead of wrapping.
                const bool ok = !v.empty() && v[0] != '-' && ec == std::errc() && p == v.data() + v.size();
                return ok ? std::string() : "needs a whole number (0 or more)";
            },
            "", "seed"));
    app->add_option("--font", o.font, "font file to draw texts with (default: an installed Nanum font)")
        ->type_name("FILE")
        ->check(eng::cli::nonEmpty("a font file"));
    app->add_option_function<std::string>(
           "--size", [&o](const std::string& v) { parseSize(v, o.width, o.height); },
           "window or screenshot size in pixels (default: 720x1280)")
        ->type_name("WxH")
        ->check(CLI::Validator(
            [](std::string& v) {
                // Throwaway values: this pass only judges the text, and the real width and height
                // stay untouched until it is accepted.
                int w = 0, h = 0;
                return parseSize(v, w, h) ? std::string() : "needs WIDTHxHEIGHT, e.g. 720x1280";
            },
            "", "size"));
    app->add_option_function<std::string>(
           "--language",
           [&o](const std::string& v) {
               // The else branch is reached only by the English spellings, since IsMember below
               // lets no other word through.
               o.language = (v == "ko" || v == "korean" || v == "Korean") ? "Korean" : "English";
           },
           "show the game in Korean or English (kept for later starts; default: the system's language)")
        ->type_name("ko|en")
        ->check(CLI::IsMember({"ko", "en", "korean", "english", "Korean", "English"}));
    // A server's HOST:PORT; `example` is the server's usual port, for the refusal's hint.
    auto serverOption = [&app](const char* name, std::string& host, std::uint16_t& port, const char* example,
                               const char* help) {
        // This callback is kept in the App after `serverOption` has returned. Capturing by
        // reference still holds, because `host` and `port` refer to fields of `o` and not to
        // locals.
        app->add_option_function<std::string>(
               name, [&host, &port](const std::string& v) { splitHostPort(v, host, port); }, help)
            ->type_name("HOST:PORT")
            ->check(CLI::Validator(
                [example](std::string& v) {
                    std::string h;
                    std::uint16_t p = 0;
                    return splitHostPort(v, h, p) ? std::string()
                                                  : std::string("needs HOST:PORT, e.g. 127.0.0.1:") + example;
                },
                "", "host:port"));
    };
    // Several back-end servers on one store, comma-separated: the game goes on with the next when the
    // one it talks to is lost.
    const auto backendList = [](const std::string& v, std::vector<ServerAt>& all) {
        all.clear();
        for (std::size_t at = 0;;) {
            // find gives npos after the last comma, and min turns that into the end of the text.
            // "a:1,b:2" yields the pieces 0..3 and 4..7 and then stops. An empty piece, as after a
            // trailing comma, has no port and fails the whole list.
            const std::size_t comma = std::min(v.find(',', at), v.size());
            ServerAt s;
            if (!splitHostPort(std::string_view(v).substr(at, comma - at), s.host, s.port)) return false;
            all.push_back(std::move(s));
            if (comma == v.size()) return true;
            at = comma + 1;
        }
    };
    app->add_option_function<std::string>(
           "--backend",
           [&o, backendList](const std::string& v) {
               // `backendList` is captured by copy, as it is a local of makeApp and the callback
               // runs after makeApp has returned. A list that passed the validator has at least
               // one entry, so front() is valid; the first server becomes the main one and the
               // rest, in the order given, the fallbacks.
               std::vector<ServerAt> all;
               backendList(v, all);
               o.backendHost = all.front().host;
               o.backendPort = all.front().port;
               o.backendFallbacks.assign(all.begin() + 1, all.end());
           },
           "play against a toytactics-backend server (default: the embedded store in the data folder); "
           "several on one store, comma-separated, are tried in turn when the connection is lost")
        ->type_name("HOST:PORT[,HOST:PORT...]")
        ->check(CLI::Validator(
            [backendList](std::string& v) {
                std::vector<ServerAt> all;
                return backendList(v, all) ? std::string()
                                           : std::string("needs HOST:PORT, e.g. 127.0.0.1:27616, or several "
                                                         "separated by commas");
            },
            "", "host:port"));
    serverOption("--relay", o.relayHost, o.relayPort, "27615",
                 "find opponents through a toytactics-rooms server (default: none; the fight button then "
                 "gives the computer after the wait)");
    // --NAME-tls and --NAME-ca for the server of --NAME.
    auto tlsOptions = [&app](const std::string& name, bool& tls, std::string& ca) {
        app->add_flag("--" + name + "-tls", tls,
                      "reach the --" + name + " server over TLS (one off loopback needs it)");
        app->add_option_function<std::string>(
               "--" + name + "-ca",
               [&tls, &ca](const std::string& v) {
                   ca = v;
                   // A certificate given alone is enough to turn TLS on.
                   tls = true;
               },
               "trust this certificate (PEM) for the --" + name +
                   " server instead of the system's; implies --" + name + "-tls")
            ->type_name("PEM")
            ->check(CLI::Validator(CLI::ExistingFile).description(""));
    };
    // Called with the bare name; the dashes and the suffixes are added inside.
    tlsOptions("backend", o.backendTls, o.backendCa);
    tlsOptions("relay", o.relayTls, o.relayCa);
    eng::cli::addLogOptions(*app, o.log, "DIR/logs/toytactics.log in the data folder");
    eng::cli::addSeedDataOption(*app, o.seedData);
    return app;
}

} // namespace

ParsedOptions parseOptions(std::span<const char* const> args) {
    // The App writes straight into `r.options`. After a refusal some fields may already be filled
    // in, so the options count only when `error` is empty.
    ParsedOptions r;
    auto app = makeApp(r.options);
    // CLI11 takes the first entry as the program's name and skips it, so `args` must hold only
    // what follows the name. A null argument is passed on as an empty one.
    std::vector<const char*> argv{"toytactics"};
    for (const char* a : args)
        argv.push_back(a ? a : "");
    // CallForHelp derives from ParseError, so it has to be caught first; the other way round,
    // asking for help would be reported as a refusal.
    try {
        app->parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::CallForHelp&) {
        r.options.help = true;
    } catch (const CLI::ParseError& e) {
        r.error = eng::cli::refusal(*app, e);
    }
    return r;
}

std::string usageText(std::string_view program) {
    // Never parsed into: makeApp just needs fields to bind its options to.
    Options o;
    auto app = makeApp(o);
    if (!program.empty()) app->name(std::string(program));
    return app->help();
}

// A variable that is set but empty counts as unset. With HOME=/home/me and no XDG_DATA_HOME the
// result is /home/me/.local/share/toytactics; with neither, a folder relative to the working
// directory.
std::string defaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/toytactics";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/toytactics";
    return "toytactics-data";
}

} // namespace front
