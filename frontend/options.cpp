#include "frontend/options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace front {
namespace {

bool parseFloat(std::string_view s, float& out) {
    // std::from_chars for float is available, but it accepts "inf" and "nan": a time must be finite.
    float v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

template <class T> bool parseInt(std::string_view s, T& out) {
    T v{};
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return false;
    out = v;
    return true;
}

bool parseSize(std::string_view s, int& w, int& h) {
    auto x = s.find('x');
    if (x == std::string_view::npos) return false;
    return parseInt(s.substr(0, x), w) && parseInt(s.substr(x + 1), h) && w >= 16 && h >= 16 && w <= 8192 &&
           h <= 8192;
}

} // namespace

ParsedOptions parseOptions(std::span<const char* const> args) {
    ParsedOptions r;
    Options& o = r.options;
    auto fail = [&](std::string msg) {
        r.error = std::move(msg);
        return r;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view a = args[i] ? args[i] : "";
        // "--name=value" and "--name value" both work.
        std::optional<std::string_view> inlineValue;
        if (auto eq = a.find('='); a.starts_with("--") && eq != std::string_view::npos) {
            inlineValue = a.substr(eq + 1);
            a = a.substr(0, eq);
        }
        auto takeValue = [&](std::string_view& v) {
            if (inlineValue) {
                v = *inlineValue;
                return true;
            }
            if (i + 1 >= args.size() || !args[i + 1]) return false;
            v = args[++i];
            return true;
        };
        std::string_view v;
        bool flag = a == "--help" || a == "-h" || a == "--headless";
        if (flag && inlineValue) return fail("option " + std::string(a) + " takes no value");
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--data-dir") {
            if (!takeValue(v) || v.empty()) return fail("--data-dir needs a folder");
            o.dataDir = v;
        } else if (a == "--screenshot") {
            if (!takeValue(v) || v.empty()) return fail("--screenshot needs a file name");
            o.screenshot = v;
        } else if (a == "--after") {
            float s = 0;
            if (!takeValue(v) || !parseFloat(v, s) || s < 0 || s > 24 * 3600)
                return fail("--after needs a number of seconds (0 or more)");
            o.after = s;
        } else if (a == "--seed") {
            std::uint64_t s = 0;
            if (!takeValue(v) || !parseInt(v, s)) return fail("--seed needs a whole number (0 or more)");
            o.seed = s;
        } else if (a == "--font") {
            if (!takeValue(v) || v.empty()) return fail("--font needs a font file");
            o.font = v;
        } else if (a == "--backend") {
            // HOST:PORT of a toytactics-backend server; the last ':' splits, so "[::1]:27616" works too.
            auto colon = takeValue(v) ? v.rfind(':') : std::string_view::npos;
            std::string_view host = colon == std::string_view::npos ? std::string_view() : v.substr(0, colon);
            if (host.size() > 2 && host.front() == '[' && host.back() == ']')
                host = host.substr(1, host.size() - 2);
            std::uint16_t port = 0;
            if (host.empty() || !parseInt(v.substr(colon + 1), port) || port == 0)
                return fail("--backend needs HOST:PORT, e.g. 127.0.0.1:27616");
            o.backendHost = host;
            o.backendPort = port;
        } else if (a == "--size") {
            if (!takeValue(v) || !parseSize(v, o.width, o.height))
                return fail("--size needs WIDTHxHEIGHT, e.g. 720x1280");
        } else {
            return fail("unknown option '" + std::string(args[i] ? args[i] : "") + "'");
        }
    }
    if (o.help) return r;
    if (!o.screenshot.empty() && o.headless) return fail("--screenshot and --headless exclude each other");
    if (!o.screenshot.empty() && !o.after) return fail("--screenshot needs --after SECONDS");
    return r;
}

std::string usageText(std::string_view program) {
    std::string p(program.empty() ? "toytactics" : program);
    return "Usage: " + p +
           " [options]\n"
           "\n"
           "Opens the game window and starts the game.\n"
           "\n"
           "Options:\n"
           "  --data-dir DIR         persistent data folder (default: " +
           defaultDataDir() +
           ")\n"
           "  --headless             no window: run the game at a fixed frame time (until --after\n"
           "                         SECONDS of game time, or until interrupted)\n"
           "  --screenshot FILE.png  render off screen (no display needed), write the image and exit;\n"
           "                         needs --after\n"
           "  --after SECONDS        game time to run before the screenshot, or before exiting\n"
           "  --seed N               random seed of the game world\n"
           "  --backend HOST:PORT    play against a toytactics-backend server (default: the embedded\n"
           "                         store in the data folder)\n"
           "  --font FILE            font file to draw texts with (default: an installed Nanum font)\n"
           "  --size WxH             window or screenshot size in pixels (default: 720x1280)\n"
           "  --help                 show this text\n"
           "\n"
           "Keys: Escape = back, F1 = menu.\n";
}

std::string defaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/toytactics";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/toytactics";
    return "toytactics-data";
}

} // namespace front
