// The game's colours, named once: every screen builder and the kit take their boards, inks and button
// tints from here, so a shade changed here changes on every screen that uses it.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "engine/math.h"

namespace ui {

// Boards: the dark board of the lobby's popups and panels, its lighter inlay, the paper of the start-up's
// notices (the warning frame, the Loading scene's panels) and the start-up's night backdrop.
inline const eng::Color kBoard = eng::Color::rgb8(46, 52, 64);
inline const eng::Color kInlay = eng::Color::rgb8(67, 76, 94);
inline const eng::Color kNotice = eng::Color::rgb8(245, 236, 214);
inline const eng::Color kBackdrop = eng::Color::rgb8(22, 26, 38);
// Inks: light on dark boards, muted for secondary lines, dark on light parts, brown on notices, the
// paper white of texts on coloured buttons and the ink of yellow buttons.
inline const eng::Color kInk = eng::Color::rgb8(240, 236, 226);
inline const eng::Color kMutedInk = eng::Color::rgb8(176, 180, 190);
inline const eng::Color kDarkInk = eng::Color::rgb8(43, 37, 48);
inline const eng::Color kNoticeInk = eng::Color::rgb8(60, 44, 30);
inline const eng::Color kPaper = eng::Color::rgb8(251, 246, 234);
inline const eng::Color kButtonInk = eng::Color::rgb8(50, 36, 20);
// Buttons: the yellow of most buttons and the blue of the toy and shop panels'.
inline const eng::Color kButton = eng::Color::rgb8(255, 196, 64);
inline const eng::Color kBlueButton = eng::Color::rgb8(90, 140, 220);
// Marks: enough, short of it, gold.
inline const eng::Color kGood = eng::Color::rgb8(76, 194, 106);
inline const eng::Color kShort = eng::Color::rgb8(224, 86, 74);
inline const eng::Color kGold = eng::Color::rgb8(242, 193, 78);
// The backdrop dimming what lies under a popup, and the slightly lighter one under a warning.
inline const eng::Color kDim = eng::Color::rgb8(0, 0, 0, 160);
inline const eng::Color kWarningDim = eng::Color::rgb8(0, 0, 0, 150);

// The seven grade words and the tint each gives a toy's back, in grade order.
struct GradeTint {
    std::string_view word;
    eng::Color color;
};
inline const std::array<GradeTint, 7> kGradeTints = {{{"pawn", eng::Color::rgb8(120, 128, 140)},
                                                      {"rook", eng::Color::rgb8(74, 155, 232)},
                                                      {"bishop", eng::Color::rgb8(63, 154, 72)},
                                                      {"knight", eng::Color::rgb8(214, 128, 52)},
                                                      {"queen", eng::Color::rgb8(164, 94, 224)},
                                                      {"king", eng::Color::rgb8(200, 150, 50)},
                                                      {"joker", eng::Color::rgb8(214, 72, 66)}}};
// The tint of a grade word; another word gives nullopt (the tint is left as it is).
std::optional<eng::Color> gradeTint(std::string_view grade);

} // namespace ui
