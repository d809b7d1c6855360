// The World's debug log: messages with a kind and a stack text, kept in order and passed to receivers.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Numbered as the game's log receivers expect them.
enum class LogKind { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };
const char* logKindName(LogKind k);

struct LogEntry {
    LogKind kind;
    std::string message;
    std::string stack;
    long frame;
};

class Log {
  public:
    using Receiver = std::function<void(const LogEntry&)>;

    void write(LogKind kind, std::string message, std::string stack = {});
    void info(std::string m) { write(LogKind::Log, std::move(m)); }
    void warning(std::string m) { write(LogKind::Warning, std::move(m)); }
    void error(std::string m) { write(LogKind::Error, std::move(m)); }
    void exception(std::string m, std::string stack = {}) {
        write(LogKind::Exception, std::move(m), std::move(stack));
    }
    void assertion(std::string m) { write(LogKind::Assert, std::move(m)); }

    // Receivers are called in the order added; one added or removed during a call takes effect next time.
    int addReceiver(Receiver r);
    void removeReceiver(int id);

    const std::vector<LogEntry>& entries() const { return entries_; }
    // Entries of one kind whose message contains `text` (all of that kind when text is empty).
    int count(LogKind kind, std::string_view text = {}) const;
    bool contains(std::string_view text) const;
    void clear() { entries_.clear(); }
    // Also print every entry to stderr (off by default; the game turns it on).
    bool echo = false;
    // The World sets the frame number stamped on entries.
    long frame = 0;
    // At most this many entries are kept (oldest dropped first).
    size_t capacity = 10000;

  private:
    std::vector<LogEntry> entries_;
    std::vector<std::pair<int, Receiver>> receivers_;
    int nextId_ = 1;
};

} // namespace eng
