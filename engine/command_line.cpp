/*
 * Wraps CLI11 with shared option groups and one way of reporting errors. Options are added to the
 * app first; parse then fills the caller's variables, which must outlive it, and returns either
 * nothing, meaning carry on, or the exit code to end with.
 */
#include "engine/command_line.h"

#include <ostream>

#include "engine/data_dir.h"

namespace eng::cli {

std::string refusal(const CLI::App& app, const CLI::ParseError& e) {
    if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
        const auto left = app.remaining();
        // Only the first leftover argument is named. With none left, CLI11's own text is used.
        if (!left.empty()) return "unknown option '" + left.front() + "'";
    }
    const std::string what = e.what();
    // CLI11 words "--flag=value" on a plain flag as "<name> was given a disallowed flag override".
    if (const auto at = what.find(" was given a disallowed flag override"); at != std::string::npos)
        return "option --" + what.substr(0, at) + " takes no value";
    return what;
}

std::optional<int> parse(CLI::App& app, int argc, const char* const* argv, std::ostream& out,
                         std::ostream& err) {
    try {
        // CLI11 reports help requests as exceptions derived from ParseError, so their handlers
        // must come before the general one or help would end as bad use.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return 0;
    } catch (const CLI::CallForAllHelp&) {
        out << app.help("", CLI::AppFormatMode::All);
        return 0;
    } catch (const CLI::ParseError& e) {
        err << app.get_name() << ": " << refusal(app, e) << "\n"
            << "Run with --help for more information.\n";
        return kExitBadUse;
    }
    return std::nullopt;
}

void addLogOptions(CLI::App& app, LogOptions& o, const std::string& defaultFile) {
    app.add_option_function<std::string>(
           "--log-level",
           [&o](const std::string& v) {
               // A word parseLogLevel does not know leaves the level as it was.
               if (auto l = parseLogLevel(v)) o.level = *l;
           },
           "least important lines logged: error, warning, info or debug (default: info)")
        ->type_name("LEVEL")
        ->check(CLI::IsMember({"error", "warning", "info", "debug"}));
    // The default name appears only in the help text; o.file is not set to it here.
    app.add_option("--log-file", o.file,
                   "log file, rotated at 1 MiB with three older ones kept (default: " + defaultFile + ")")
        ->type_name("FILE")
        ->check(nonEmpty("a file name"));
}

void addSeedDataOption(CLI::App& app, std::string& dir) {
    std::string places;
    for (const auto& p : seedDataCandidates())
        places += (places.empty() ? "" : ", ") + p.string();
    // The folder must exist at parse time. The blank description keeps CLI11 from adding the
    // validator's own label to DIR in the help.
    app.add_option("--seed-data", dir,
                   "folder of the shipped seed data (default: the first of " + places + ")")
        ->type_name("DIR")
        ->check(CLI::Validator(CLI::ExistingDirectory).description(""));
}

void addTlsOptions(CLI::App& app, std::string& certFile, std::string& keyFile) {
    auto* cert = app.add_option("--tls-cert", certFile,
                                "server certificate chain; with --tls-key, every connection uses TLS")
                     ->type_name("PEM")
                     ->check(CLI::Validator(CLI::ExistingFile).description(""));
    auto* key = app.add_option("--tls-key", keyFile, "server private key")
                    ->type_name("PEM")
                    ->check(CLI::Validator(CLI::ExistingFile).description(""));
    // Needed in both directions, so that giving either file without the other is refused.
    cert->needs(key);
    key->needs(cert);
}

void useSeedData(const std::string& dir) {
    // Empty means the option was not given, and the usual search stays in force.
    if (!dir.empty()) useSeedDataDir(dir);
}

CLI::Validator nonEmpty(const std::string& what) {
    // CLI11 takes an empty result as accepted and other text as the error, so "a file name" yields
    // "needs a file name".
    return CLI::Validator([what](std::string& v) { return v.empty() ? "needs " + what : std::string(); }, "",
                          "non-empty");
}

} // namespace eng::cli
