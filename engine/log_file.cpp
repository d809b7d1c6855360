/*
 * Filters log lines by level and writes them to a size-limited file and the console. LogSink
 * formats each line, then takes its lock for the output. LogFile has no lock of its own; it
 * appends, counts bytes in size_ and rotates before a line that would pass the limit. A null file_
 * means that there is no usable file, and writes to it are then dropped.
 */
#include "engine/log_file.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "engine/date_time.h"

namespace eng {

namespace fs = std::filesystem;

// Compares with logLevelName, so the spellings live in one place; case matters, and "Info" gives
// nullopt.
std::optional<LogLevel> parseLogLevel(std::string_view name) {
    for (LogLevel l : {LogLevel::Error, LogLevel::Warning, LogLevel::Info, LogLevel::Debug})
        if (name == logLevelName(l)) return l;
    return std::nullopt;
}

const char* logLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Error:
        return "error";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Info:
        return "info";
    case LogLevel::Debug:
        return "debug";
    }
    return "info";
}

LogLevel levelOf(LogKind kind) {
    switch (kind) {
    case LogKind::Error:
    case LogKind::Assert:
    case LogKind::Exception:
        return LogLevel::Error;
    case LogKind::Warning:
        return LogLevel::Warning;
    case LogKind::Log:
        return LogLevel::Info;
    }
    return LogLevel::Info;
}

LogFile::LogFile(fs::path path, std::uintmax_t maxBytes, int keep)
    : path_(std::move(path)), maxBytes_(std::max<std::uintmax_t>(maxBytes, 1)), keep_(std::max(keep, 0)) {
    open();
}

LogFile::~LogFile() {
    if (file_) std::fclose(file_);
}

void LogFile::open() {
    std::error_code ec;
    if (path_.has_parent_path()) fs::create_directories(path_.parent_path(), ec);
    if (ec) {
        error_ = "cannot create " + path_.parent_path().string() + ": " + ec.message();
        return;
    }
    file_ = std::fopen(path_.c_str(), "ab");
    if (!file_) {
        error_ = "cannot open " + path_.string() + " for writing";
        return;
    }
    // Appending continues an earlier file, so its present size has to count toward the limit.
    const auto size = fs::file_size(path_, ec);
    size_ = ec ? 0 : size;
}

void LogFile::rotate() {
    std::fclose(file_);
    file_ = nullptr;
    std::error_code ec;
    auto numbered = [&](int n) { return fs::path(path_.string() + "." + std::to_string(n)); };
    if (keep_ == 0) {
        fs::remove(path_, ec);
    } else {
        fs::remove(numbered(keep_), ec);
        // Goes from the highest number down so that no rename lands on a file still to be moved:
        // with keep_ 3, .2 becomes .3, then .1 becomes .2, then the live file becomes .1.
        for (int n = keep_ - 1; n >= 1; --n)
            if (fs::exists(numbered(n), ec)) fs::rename(numbered(n), numbered(n + 1), ec);
        fs::rename(path_, numbered(1), ec);
    }
    file_ = std::fopen(path_.c_str(), "wb");
    size_ = 0;
    if (!file_) error_ = "cannot reopen " + path_.string() + " after rotating it";
}

void LogFile::write(std::string_view line) {
    if (!file_) return;
    // The 1 is for the newline. With a limit of 100 and 95 bytes used, a 4-byte line still fits
    // and a 5-byte one rotates. An empty file takes a line of any length, since rotating would not
    // make it fit.
    if (size_ > 0 && size_ + line.size() + 1 > maxBytes_) {
        rotate();
        if (!file_) return;
    }
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
    size_ += line.size() + 1;
}

LogSink::LogSink(LogSinkSettings settings) : settings_(std::move(settings)) {
    if (settings_.file.empty()) return;
    file_.emplace(settings_.file, settings_.maxBytes, settings_.keep);
    if (!file_->ok()) {
        // The reason is copied out before reset destroys the LogFile that holds it.
        fileError_ = file_->error();
        file_.reset();
    }
}

void LogSink::write(LogLevel level, std::string_view message) {
    if (!wants(level)) return;
    // The stamp is made from <chrono> only, so threads logging at once share no static buffer.
    const std::string stamp = formatDateTime(std::chrono::system_clock::now());
    std::string line = stamp + " " + logLevelName(level) + " " + std::string(message);
    // Covers the file and the console together, so size_ and rotation stay consistent and lines
    // from different threads do not mix.
    std::lock_guard g(lock_);
    if (file_) file_->write(line);
    if (level == LogLevel::Error) {
        std::fprintf(settings_.err, "%s\n", line.c_str());
        std::fflush(settings_.err);
    } else if (settings_.consoleOnStdout) {
        std::fprintf(settings_.out, "%s\n", line.c_str());
        std::fflush(settings_.out);
    }
}

void LogSink::write(const LogEntry& entry) {
    const LogLevel level = levelOf(entry.kind);
    // Checked here as well as in the other overload, to avoid joining message and stack for an
    // entry that is dropped.
    if (!wants(level)) return;
    write(level, entry.stack.empty() ? entry.message : entry.message + " @ " + entry.stack);
}

} // namespace eng
