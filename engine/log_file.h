// The log a player or an operator reads: the game and both servers write their lines here. Every line
// at or above the chosen level goes to a log file in the data folder, stamped in UTC; the file is
// rotated when it grows past a size ("x.log" becomes "x.log.1", older ones move up, the oldest kept
// one is dropped), so the folder stays bounded. Errors also go to stderr; a server's console copy of
// the other lines goes to stdout. Safe to call from several threads.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "engine/log.h"

namespace eng {

enum class LogLevel { Error = 0, Warning = 1, Info = 2, Debug = 3 };

// "error", "warning", "info", "debug"; nullopt for anything else.
std::optional<LogLevel> parseLogLevel(std::string_view name);
const char* logLevelName(LogLevel level);
// The level a World log entry is written at (asserts and exceptions are errors).
LogLevel levelOf(LogKind kind);

// One log file, rotated when it passes maxBytes; `keep` older files are kept beside it.
class LogFile {
  public:
    // A 1 MiB file and three older ones: enough for days of play or a busy server's hours, small
    // enough to attach to a report.
    static constexpr std::uintmax_t kDefaultMaxBytes = 1 << 20;
    static constexpr int kDefaultKeep = 3;

    // Opens (creating the folder) for appending. ok() is false, with a reason, when it cannot.
    explicit LogFile(std::filesystem::path path, std::uintmax_t maxBytes = kDefaultMaxBytes,
                     int keep = kDefaultKeep);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    bool ok() const { return file_ != nullptr; }
    const std::string& error() const { return error_; }
    const std::filesystem::path& path() const { return path_; }
    // Appends the line and a newline, then flushes (a crash loses nothing written). Not locked: LogSink
    // serialises callers.
    void write(std::string_view line);

  private:
    void open();
    void rotate();

    std::filesystem::path path_;
    std::uintmax_t maxBytes_;
    int keep_;
    std::FILE* file_ = nullptr;
    std::uintmax_t size_ = 0;
    std::string error_;
};

// What a command line chooses (--log-level, --log-file).
struct LogOptions {
    LogLevel level = LogLevel::Info;
    std::string file; // empty: the program's default place in its data folder
};

struct LogSinkSettings {
    LogLevel level = LogLevel::Info;
    std::filesystem::path file; // empty: no log file
    std::uintmax_t maxBytes = LogFile::kDefaultMaxBytes;
    int keep = LogFile::kDefaultKeep;
    // Lines below Error also printed on stdout (the servers' console); errors always go to stderr.
    bool consoleOnStdout = false;
    std::FILE* out = stdout; // where the console copy and the errors go (tests point them at files)
    std::FILE* err = stderr;
};

class LogSink {
  public:
    explicit LogSink(LogSinkSettings settings);

    // The file could not be opened: the reason (the sink still writes to the console).
    const std::string& fileError() const { return fileError_; }
    bool wants(LogLevel level) const { return level <= settings_.level; }
    void write(LogLevel level, std::string_view message);
    // Passes a World's entries on at their level.
    void write(const LogEntry& entry);

  private:
    LogSinkSettings settings_;
    std::optional<LogFile> file_;
    std::string fileError_;
    std::mutex lock_;
};

} // namespace eng
