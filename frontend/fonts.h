#pragma once
// Finding the font the game's texts are drawn with, and opening it at the sizes asked for.

#include <map>
#include <string>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace front {

// Fonts that can draw Korean (Hangul) as well as Latin text, in order of preference, as Debian's
// fonts-nanum installs them.
std::vector<std::string> defaultFontCandidates();

// The font file to use: `requested` when given (it must exist), else the first existing candidate.
// Returns an empty string and fills `error` when none is found.
std::string findFont(const std::string& requested, const std::vector<std::string>& candidates,
                     std::string& error);

// One font file opened at any number of pixel sizes. TTF_Init must have run (see SdlSession).
class FontSet {
  public:
    explicit FontSet(std::string path) : path_(std::move(path)) {}
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    const std::string& path() const { return path_; }
    // The font at `px` pixels (clamped to 4..256), opened on first use; nullptr when the file
    // cannot be opened.
    TTF_Font* at(int px);

  private:
    std::string path_;
    std::map<int, TTF_Font*> sizes_;
};

} // namespace front
