// The World's debug log: messages with a kind and a stack text, kept in order and passed to receivers.
#pragma once

#include <cstddef>
#include <functional>
#include <iterator>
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

// The newest entries, oldest first, in a ring: a full log drops its oldest entry without moving the rest.
class LogRing {
  public:
    class const_iterator {
      public:
        using value_type = LogEntry;
        using difference_type = std::ptrdiff_t;
        using reference = const LogEntry&;
        using pointer = const LogEntry*;
        using iterator_category = std::forward_iterator_tag;
        const_iterator() = default;
        const_iterator(const LogRing* r, std::size_t i) : ring_(r), i_(i) {}
        reference operator*() const { return (*ring_)[i_]; }
        pointer operator->() const { return &(*ring_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        const_iterator operator++(int) {
            auto old = *this;
            ++i_;
            return old;
        }
        bool operator==(const const_iterator& o) const { return i_ == o.i_; }

      private:
        const LogRing* ring_ = nullptr;
        std::size_t i_ = 0;
    };

    std::size_t size() const { return slots_.size(); }
    bool empty() const { return slots_.empty(); }
    // i = 0 is the oldest entry kept.
    const LogEntry& operator[](std::size_t i) const { return slots_[(head_ + i) % slots_.size()]; }
    const LogEntry& back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    // Adds an entry, keeping at most `capacity` (at least one).
    void push(LogEntry e, std::size_t capacity);
    void clear() {
        slots_.clear();
        head_ = 0;
    }

  private:
    std::vector<LogEntry> slots_; // grows to the capacity, then is overwritten from head_ on
    std::size_t head_ = 0;        // index of the oldest entry once full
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

    const LogRing& entries() const { return entries_; }
    // Entries of one kind whose message contains `text` (all of that kind when text is empty).
    int count(LogKind kind, std::string_view text = {}) const;
    bool contains(std::string_view text) const;
    void clear() { entries_.clear(); }
    // Also print every entry to stderr (off by default; WorldOptions::echoLog turns it on, handy while
    // debugging a test). The game executable instead adds a receiver that writes its log file and shows
    // errors on stderr (engine/log_file.h).
    bool echo = false;
    // The World sets the frame number stamped on entries.
    long frame = 0;
    // At most this many entries are kept (oldest dropped first).
    size_t capacity = 10000;

  private:
    LogRing entries_;
    std::vector<std::pair<int, Receiver>> receivers_;
    int nextId_ = 1;
};

} // namespace eng
