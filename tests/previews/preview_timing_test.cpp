// When each step of a preview's story comes: one loop of the story at 60 frames a second, every telling
// line at its moment since the preview opened, within a frame. The order alone would let a delay of the
// story (a replay's wait, a counter's, a reveal's, an entrance's) change unseen.
#include "previews/support/preview_host.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using previewtest::Host;

struct TimedStep {
    const char* line;
    float at; // seconds since the preview opened
};
struct TimedStory {
    const char* toy;
    std::vector<TimedStep> steps; // from the first line, up to the loop's reset
};

// The lines of one loop with the time each came, up to and with the first reset.
std::vector<std::pair<std::string, float>> timedLoop(Host& h) {
    std::vector<std::pair<std::string, float>> out;
    for (int frame = 0; frame < 60 * 60 && h.resets() == 0; ++frame)
        h.w.step(1.f / 60);
    for (const tt::PreviewEvent& e : h.journal())
        for (const std::string& k : Host::defaultWords())
            if (e.what.rfind(k, 0) == 0) {
                out.emplace_back(e.what, e.time);
                break;
            }
    return out;
}

// Among what the tables pin down: Vudoz's replay comes 5 s after the last enemy falls; Charlie's
// counterattack notice 0.5 s after the blow he takes; Eve's five pots rise 0.3 s apart, so her first
// strike lands 1 s after the fifth; Baba's enemy walks in 1 s after the start. Each loop ends in its
// reset.
const std::vector<TimedStory>& timedStories() {
    static const std::vector<TimedStory> cases = {
        {"Vudoz",
         {{"banner red 1", 1.517f},        {"footprints Vudoz1 3", 1.817f}, {"arrive Vudoz1", 2.633f},
          {"footprints Vudoz2 2", 2.833f}, {"arrive Vudoz2", 3.650f},       {"footprints Vudoz3 2", 3.850f},
          {"arrive Vudoz3", 4.667f},       {"footprints Vudoz4 2", 4.867f}, {"arrive Vudoz4", 5.683f},
          {"footprints Vudoz5 2", 5.883f}, {"arrive Vudoz5", 6.700f},       {"footprints Vudoz1 3", 6.900f},
          {"arrive Vudoz1", 7.967f},       {"footprints Vudoz2 2", 8.167f}, {"arrive Vudoz2", 9.233f},
          {"footprints Vudoz3 1", 9.433f}, {"arrive Vudoz3", 10.500f},      {"hit Enemy1 -30", 11.133f},
          {"hit Enemy1 -30", 11.767f},     {"hit Enemy1 -30", 12.400f},     {"hit Enemy1 -30", 13.033f},
          {"hit Enemy1 -30", 13.667f},     {"death Enemy1", 13.667f},       {"reset", 18.667f}}},
        {"Charlie",
         {{"banner red 1", 1.517f},
          {"hit Charlie -30", 3.150f},
          {"notice counterattack", 3.650f},
          {"hit Enemy1 -30", 4.083f},
          {"banner red 2", 5.083f},
          {"hit Enemy1 -30", 6.017f},
          {"banner blue 3", 7.017f},
          {"hit Charlie -30", 8.150f},
          {"notice counterattack", 8.650f},
          {"hit Enemy1 -30", 9.083f},
          {"death Enemy1", 9.083f},
          {"reset", 14.083f}}},
        {"Eve", {{"banner red 1", 2.517f},
                 {"hit Enemy -10", 5.650f},
                 {"notice MoveEnergyUp", 5.650f},
                 {"hit Enemy -10", 6.150f},
                 {"notice MoveEnergyUp", 6.150f},
                 {"hit Enemy -10", 6.650f},
                 {"notice MoveEnergyUp", 6.650f},
                 {"hit Enemy -10", 7.150f},
                 {"notice MoveEnergyUp", 7.150f},
                 {"hit Enemy -10", 7.650f},
                 {"notice MoveEnergyUp", 7.650f},
                 {"banner blue 2", 9.650f},
                 {"hit Eve1 -30", 10.783f},
                 {"hit Eve2 -30", 10.783f},
                 {"hit Eve3 -30", 10.783f},
                 {"hit Eve4 -30", 10.783f},
                 {"hit Eve5 -30", 10.783f},
                 {"banner red 3", 12.783f},
                 {"arrow Enemy", 15.767f},
                 {"arrow Enemy", 16.267f},
                 {"hit Enemy -30", 16.433f},
                 {"arrow Enemy", 16.767f},
                 {"hit Enemy -30", 16.933f},
                 {"arrow Enemy", 17.267f},
                 {"hit Enemy -30", 17.433f},
                 {"hit Enemy -30", 17.933f},
                 {"banner blue 4", 19.267f},
                 {"notice sortageEnergy", 19.767f},
                 {"notice sortageEnergy", 20.767f},
                 {"banner red 4", 22.267f},
                 {"arrow Enemy", 23.550f},
                 {"arrow Enemy", 24.050f},
                 {"hit Enemy -30", 24.217f},
                 {"arrow Enemy", 24.550f},
                 {"hit Enemy -30", 24.717f},
                 {"arrow Enemy", 25.050f},
                 {"hit Enemy -30", 25.217f},
                 {"death Enemy", 25.217f},
                 {"reset", 31.217f}}},
        {"Baba",
         {{"footprints Enemy1 3", 1.517f},
          {"arrive Enemy1", 3.883f},
          {"hit Baba -20", 4.817f},
          {"cage Enemy1", 4.817f},
          {"banner red 2", 5.817f},
          {"hit Enemy1 -50", 7.450f},
          {"banner blue 3", 8.450f},
          {"banner red 4", 10.450f},
          {"footprints Baba 9", 10.950f},
          {"arrive Baba", 13.317f},
          {"cage broken", 13.317f},
          {"hit Enemy2 -50", 14.450f},
          {"banner blue 5", 15.450f},
          {"footprints Enemy1 3", 16.450f},
          {"arrive Enemy1", 18.183f},
          {"hit Baba -20", 19.117f},
          {"cage Enemy2", 19.117f},
          {"banner red 6", 20.117f},
          {"hit Enemy2 -50", 21.750f},
          {"death Enemy2", 21.750f},
          {"cage broken", 21.750f},
          {"banner blue 7", 22.750f},
          {"footprints Enemy1 3", 23.750f},
          {"arrive Enemy1", 24.867f},
          {"hit Baba -20", 25.800f},
          {"cage Enemy1", 25.800f},
          {"banner red 8", 26.800f},
          {"hit Enemy1 -50", 28.433f},
          {"death Enemy1", 28.433f},
          {"cage broken", 28.433f},
          {"reset", 33.433f}}},
    };
    return cases;
}

void PrintTo(const TimedStory& s, std::ostream* os) {
    *os << s.toy;
}

class PreviewTiming : public ::testing::TestWithParam<TimedStory> {};

TEST_P(PreviewTiming, EachStepComesAtItsMomentWithinAFrame) {
    const TimedStory& c = GetParam();
    Host h(c.toy);
    ASSERT_TRUE(h.preview.isOpen());
    const auto loop = timedLoop(h);
    std::ostringstream told;
    for (const auto& [line, at] : loop)
        told << "{\"" << line << "\", " << at << "f},\n";
    ASSERT_EQ(loop.size(), c.steps.size()) << told.str();
    for (std::size_t i = 0; i < loop.size(); ++i) {
        EXPECT_EQ(loop[i].first, c.steps[i].line) << "step " << i;
        EXPECT_NEAR(loop[i].second, c.steps[i].at, 1.f / 60) << loop[i].first;
    }
}

INSTANTIATE_TEST_SUITE_P(Previews, PreviewTiming, ::testing::ValuesIn(timedStories()),
                         [](const ::testing::TestParamInfo<TimedStory>& p) {
                             return std::string(p.param.toy);
                         });

} // namespace
