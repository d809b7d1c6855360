#include "social/chat_rules.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/utf8.h"

namespace social {

namespace {

bool isOneOf(std::string_view word, std::initializer_list<std::string_view> keys) {
    for (auto k : keys)
        if (word == k) return true;
    return false;
}
bool isWhisperKey(std::string_view w) {
    return isOneOf(w, {"/ㄱ", "/w", "/귓"});
}
bool isUnblockKey(std::string_view w) {
    return isOneOf(w, {"/ub", "/차단해제"});
}
bool isBlockKey(std::string_view w) {
    return isOneOf(w, {"/b", "/차단"});
}

// Split at every single space: two spaces in a row give an empty piece.
std::vector<std::string_view> pieces(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= s.size(); ++i)
        if (i == s.size() || s[i] == ' ') {
            out.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    return out;
}

ChatCommand info(const char* key) {
    return {ChatAction::Info, {}, key};
}

ChatCommand command(std::string_view line, std::string_view ownNickname) {
    const auto p = pieces(line);
    if (isWhisperKey(p[0])) {
        if (p.size() < 3) return info("chat.info.noTarget");
        if (!ownNickname.empty() && p[1] == ownNickname) return info("chat.info.self");
        // A whisper needs somebody to go to and something to say.
        if (p[1].empty()) return info("chat.info.noTarget");
        const std::size_t at = p[0].size() + p[1].size() + 2;
        if (at >= line.size()) return info("chat.info.noTarget");
        return {ChatAction::Whisper, std::string(p[1]), std::string(line.substr(at))};
    }
    if (isUnblockKey(p[0]))
        return p.size() > 1 && !p[1].empty() ? ChatCommand{ChatAction::Unblock, std::string(p[1]), {}}
                                             : info("chat.info.noTarget");
    if (isBlockKey(p[0]))
        return p.size() > 1 && !p[1].empty() ? ChatCommand{ChatAction::Block, std::string(p[1]), {}}
                                             : info("chat.info.noTarget");
    return info("chat.info.badCommand");
}

} // namespace

ChatCommand readChatLine(std::string_view line, std::string_view ownNickname, std::string_view toNickname) {
    if (line.empty() || eng::utf8::utf16Units(line) > kMaxChatUnits) return {};
    if (line.front() == '/') return command(line, ownNickname);
    if (!toNickname.empty()) {
        if (toNickname == ownNickname) return info("chat.info.self");
        return {ChatAction::Whisper, std::string(toNickname), std::string(line)};
    }
    return {ChatAction::Send, {}, std::string(line)};
}

ChatCommand readWhisperPanel(std::string_view target, std::string_view text, std::string_view ownNickname) {
    if (target.empty() && !(isBlockKey(text) || isUnblockKey(text))) return {};
    return readChatLine(text, ownNickname, target);
}

int chatRows(std::string_view text, float boxWidth, int fontSize, float rowHeight, int most) {
    const float em = static_cast<float>(fontSize);
    // A character's width, generously: wide scripts a full em, capitals and the widest letters more
    // than most fonts give them.
    auto widthOf = [em](char32_t c) {
        if (c >= 0x1100) return em;
        if (c == ' ') return 0.35f * em;
        if ((c >= 'A' && c <= 'Z') || c == 'm' || c == 'w' || c == '@' || c == '%') return 0.85f * em;
        return 0.62f * em;
    };
    int lines = 1;
    float x = 0;      // the current line's width so far
    float word = 0;   // the word being read
    bool any = false; // the current line holds a word
    auto place = [&] {
        if (word <= 0) return;
        const float gap = any ? widthOf(' ') : 0;
        if (any && x + gap + word > boxWidth) {
            ++lines;
            x = 0;
            any = false;
        }
        // A word wider than the box is broken inside it.
        float w = (any ? x + gap : 0) + word;
        while (w > boxWidth) {
            ++lines;
            w -= boxWidth;
        }
        x = w;
        any = true;
        word = 0;
    };
    for (std::size_t i = 0; i < text.size();) {
        const eng::utf8::Unit u = eng::utf8::decode(text, i);
        i += std::max<std::size_t>(1, u.length);
        if (u.codePoint == ' ')
            place();
        else
            word += widthOf(u.codePoint);
    }
    place();
    // A line of text is about 1.4 em high; a row keeps a few units between lines of the list.
    const float high = static_cast<float>(lines) * 1.4f * em + 6;
    const int rows = static_cast<int>(std::ceil(high / rowHeight));
    return std::clamp(rows, 1, std::max(1, most));
}

std::string shownText(std::string_view text) {
    std::string clean = eng::utf8::sanitize(text);
    for (char& c : clean)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    std::string out;
    std::size_t units = 0;
    for (std::size_t i = 0; i < clean.size();) {
        const auto u = eng::utf8::decode(clean, i);
        // Embeddings, overrides and isolates would turn the rest of the line (and what the list shows
        // after it) around: a sender could make a line read as something else.
        const bool bidiControl = (u.codePoint >= 0x202A && u.codePoint <= 0x202E) ||
                                 (u.codePoint >= 0x2066 && u.codePoint <= 0x2069);
        if (bidiControl) {
            i += u.length;
            continue;
        }
        units += u.codePoint > 0xFFFF ? 2 : 1;
        if (units > kMaxChatUnits) break;
        out.append(clean, i, u.length);
        i += u.length;
    }
    return out;
}

void ChatList::add(ChatLine line) {
    lines_.push_back(std::move(line));
    while (lines_.size() > cap_)
        lines_.pop_front();
}

} // namespace social
