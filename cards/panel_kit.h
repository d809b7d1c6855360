#pragma once
// Builders for the toy panel's screens: a box (image), a caption label, a text set by code and a
// captioned button running an action, each placed by size and offset from its parent's centre. Every
// caption comes from the game's caption table (records/captions.h).
#include <functional>
#include <optional>
#include <string>

#include "engine/ui.h"
#include "engine/world.h"

namespace tt::cardkit {

// The panel's colours, in one place: the dark panel, its lighter inlay, the ink on light parts, the
// paper of texts on dark parts, and the good / short / gold marks.
inline const eng::Color kPanel = eng::Color::rgb8(46, 52, 64);
inline const eng::Color kInlay = eng::Color::rgb8(67, 76, 94);
inline const eng::Color kPaper = eng::Color::rgb8(251, 246, 234);
inline const eng::Color kInk = eng::Color::rgb8(43, 37, 48);
inline const eng::Color kGood = eng::Color::rgb8(76, 194, 106);
inline const eng::Color kShort = eng::Color::rgb8(224, 86, 74);
inline const eng::Color kGold = eng::Color::rgb8(242, 193, 78);
inline const eng::Color kButton = eng::Color::rgb8(90, 140, 220);

// The background tint of a grade word; another word gives nullopt (the tint is left as it is).
std::optional<eng::Color> gradeTint(const std::string& grade);

eng::Object& place(eng::Object& parent, const std::string& name, eng::Vec2 size, eng::Vec2 offset);
eng::Object& box(eng::Object& parent, const std::string& name, eng::Vec2 size, eng::Vec2 offset,
                 eng::Color color, const std::string& sprite = {});
eng::Object& words(eng::Object& parent, const std::string& name, const std::string& key, eng::Vec2 size,
                   eng::Vec2 offset, int fontSize, eng::Color color);
eng::Object& figure(eng::Object& parent, const std::string& name, eng::Vec2 size, eng::Vec2 offset,
                    int fontSize, eng::Color color);
eng::Object& tapButton(eng::Object& parent, const std::string& name, const std::string& key, eng::Vec2 size,
                       eng::Vec2 offset, eng::Color color, std::function<void(eng::Object&)> action);

} // namespace tt::cardkit
