/*
 * Stores log entries in a bounded ring and hands each new one to the registered receivers.
 * Log::write optionally echoes the entry, stamps it with the current frame, pushes it and then
 * calls the receivers. The searches walk the ring, so they see just the entries that are still
 * kept.
 */
#include "engine/log.h"

#include <algorithm>
#include <cstdio>

namespace eng {

const char* logKindName(LogKind k) {
    switch (k) {
    case LogKind::Error:
        return "Error";
    case LogKind::Assert:
        return "Assert";
    case LogKind::Warning:
        return "Warning";
    case LogKind::Log:
        return "Log";
    case LogKind::Exception:
        return "Exception";
    }
    return "?";
}

void Log::write(LogKind kind, std::string message, std::string stack) {
    if (echo)
        std::fprintf(stderr, "[%s] %s%s%s\n", logKindName(kind), message.c_str(), stack.empty() ? "" : " @ ",
                     stack.c_str());
    entries_.push({kind, std::move(message), std::move(stack), frame}, capacity);
    if (receivers_.empty()) return;
    auto snapshot = receivers_;
    // Both the receiver list and the entry are copies, because a receiver may add or remove
    // receivers, or log again and overwrite the slot.
    const LogEntry e = entries_.back();
    for (auto& [id, r] : snapshot)
        r(e);
}

void LogRing::push(LogEntry e, std::size_t capacity) {
    capacity = std::max<std::size_t>(capacity, 1);
    // A ring that has not wrapped (head_ is 0) can simply grow, so raising the capacity needs no
    // reordering then.
    if (slots_.size() > capacity || (head_ != 0 && slots_.size() < capacity)) {
        // The capacity changed: keep the newest entries, oldest first from index 0.
        std::vector<LogEntry> kept;
        // Leaves room for the new entry: 5 entries and a capacity of 3 keep the newest 2.
        const std::size_t n = std::min(slots_.size(), capacity - 1);
        kept.reserve(n + 1);
        for (std::size_t i = slots_.size() - n; i < slots_.size(); ++i)
            kept.push_back(std::move(slots_[(head_ + i) % slots_.size()]));
        slots_ = std::move(kept);
        head_ = 0;
    }
    if (slots_.size() < capacity) {
        slots_.push_back(std::move(e));
    } else {
        // With capacity 3 and A B C stored, D replaces A and head_ becomes 1, so reading gives B C
        // D.
        slots_[head_] = std::move(e);
        head_ = (head_ + 1) % slots_.size();
    }
}

int Log::addReceiver(Receiver r) {
    int id = nextId_++;
    receivers_.emplace_back(id, std::move(r));
    return id;
}

void Log::removeReceiver(int id) {
    std::erase_if(receivers_, [id](const auto& p) { return p.first == id; });
}

int Log::count(LogKind kind, std::string_view text) const {
    int n = 0;
    for (auto& e : entries_)
        if (e.kind == kind && (text.empty() || e.message.find(text) != std::string::npos)) ++n;
    return n;
}

bool Log::contains(std::string_view text) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const LogEntry& e) { return e.message.find(text) != std::string::npos; });
}

} // namespace eng
