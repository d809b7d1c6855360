// The lobby chat's rules without a screen: what a typed line asks for (a public line, a whisper, a
// block or unblock, or an answer shown as an info line), and the capped message list. Everything here is
// plain data so it can be tested line by line.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace social {

// The longest line sent: 112 UTF-16 units (225 bytes of UTF-16 do not fit a 113th).
inline constexpr std::size_t kMaxChatUnits = 112;
// Lines kept per list; older lines drop off the top so a busy channel cannot grow the screen forever.
inline constexpr std::size_t kMaxChatLines = 60;
// The name of the chat's own lines. No player's line may appear under it.
inline constexpr std::string_view kInfoName = "info";

enum class ChatAction { None, Send, Whisper, Block, Unblock, Info };

struct ChatCommand {
    ChatAction action = ChatAction::None;
    std::string target; // whisper, block and unblock: the nickname
    std::string text;   // send and whisper: the line; info: the caption key of the answer
};

// What a line typed in the public field (`toNickname` empty) or in the whisper field (the whisper
// target) asks for. `ownNickname` is the player's own (empty when unknown).
ChatCommand readChatLine(std::string_view line, std::string_view ownNickname,
                         std::string_view toNickname = {});
// What the whisper panel's send control does with its target and text: a panel without a target only
// takes the bare block and unblock keywords (which answer with the missing-destination line).
ChatCommand readWhisperPanel(std::string_view target, std::string_view text, std::string_view ownNickname);

// Chat text as shown: invalid UTF-8 mended, control characters (line breaks, escapes) turned into
// spaces and the whole cut to kMaxChatUnits, so that no line from another player can break the layout.
std::string shownText(std::string_view text);

// Rows of `rowHeight` a chat text takes when wrapped in a box `boxWidth` wide at `fontSize` (all in
// canvas units), at most `most`. The list's code cannot measure the font, so the text is laid out word
// by word with each character reckoned wider than any common font draws it: the text then never needs
// more room than it is given, and a long line pushes the next one down instead of running into it.
int chatRows(std::string_view text, float boxWidth, int fontSize, float rowHeight, int most);

// One line of a list.
struct ChatLine {
    std::string sender; // the sender's nickname; empty for info lines and whispers sent
    std::string name;   // the name shown in front: a nickname, "from …", "to …" or the info marker
    std::string text;   // shown as it stands (never read as markup)
    bool info = false;  // the chat's own line (command answers, notices); never a player's
    bool whisper = false;
    bool own = false; // the player's own public line
};

// A list of lines that keeps the newest `cap`.
class ChatList {
  public:
    explicit ChatList(std::size_t cap = kMaxChatLines) : cap_(cap) {}
    void add(ChatLine line);
    void clear() { lines_.clear(); }
    const std::deque<ChatLine>& lines() const { return lines_; }
    std::size_t size() const { return lines_.size(); }

  private:
    std::size_t cap_;
    std::deque<ChatLine> lines_;
};

} // namespace social
