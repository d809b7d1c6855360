// The loading budget and its bar: shares, status bands, completion-driven steps, long frames.
#include "startup/loading_bar.h"

#include <gtest/gtest.h>

using namespace startup;

namespace {

constexpr LoadStep kAll[] = {LoadStep::Init, LoadStep::Window, LoadStep::Copy,
                             LoadStep::Shop, LoadStep::Castle, LoadStep::Toys};

TEST(LoadingBudget, SharesSumToOneHundredAndCountOnce) {
    int sum = 0;
    for (LoadStep s : kAll)
        sum += shareOf(s);
    EXPECT_EQ(sum, 100);

    LoadingBar bar;
    EXPECT_TRUE(bar.report(LoadStep::Init));
    EXPECT_FALSE(bar.report(LoadStep::Init)); // a repeated or late callback adds nothing
    EXPECT_EQ(bar.budget(), 20);
    for (LoadStep s : kAll)
        bar.report(s);
    for (LoadStep s : kAll)
        bar.report(s);
    EXPECT_EQ(bar.budget(), 100);
    EXPECT_TRUE(bar.allReported());
}

TEST(LoadingBudget, StatusBandsAreStrictFromTheTop) {
    struct Case {
        float value;
        startup::LoadStatus status;
    } cases[] = {{0, startup::LoadStatus::ReceivingUser},      {32, startup::LoadStatus::ReceivingUser},
                 {32.01f, startup::LoadStatus::AnalyzingUser}, {50, startup::LoadStatus::AnalyzingUser},
                 {50.5f, startup::LoadStatus::ReceivingShop},  {65, startup::LoadStatus::ReceivingShop},
                 {66, startup::LoadStatus::ReceivingPuzzle},   {72, startup::LoadStatus::ReceivingPuzzle},
                 {73, startup::LoadStatus::ReceivingToy},      {80, startup::LoadStatus::ReceivingToy},
                 {80.1f, startup::LoadStatus::ToLobby},        {100, startup::LoadStatus::ToLobby}};
    for (const Case& c : cases)
        EXPECT_EQ(statusAt(c.value), c.status) << c.value;
}

TEST(LoadingBar, MovesAtSixTenthsOfTheBudgetPerSecondAndWaitsAtIt) {
    LoadingBar bar;
    EXPECT_FALSE(bar.step(1.f / 60)); // no budget yet: waits at 0
    bar.report(LoadStep::Init);
    EXPECT_TRUE(bar.step(0.05f));
    EXPECT_NEAR(bar.value(), 20 * 0.6f * 0.05f, 1e-4);
    for (int i = 0; i < 200; ++i)
        bar.step(1.f / 60);
    EXPECT_EQ(bar.value(), 20); // never past its budget
    EXPECT_FALSE(bar.step(1.f / 60));
    EXPECT_FALSE(bar.complete());
}

TEST(LoadingBar, PercentIsTruncated) {
    LoadingBar bar;
    bar.reportAll();
    while (bar.value() < 99.9f && bar.step(0.001f)) {
    }
    if (bar.value() < 100) {
        EXPECT_EQ(bar.percent(), static_cast<int>(bar.value()));
    }
    while (bar.step(1.f / 60)) {
    }
    EXPECT_EQ(bar.percent(), 100);
}

// Whatever the frame length (long frames included), the bar ends exactly at 100 once every step has
// reported, and is complete only then.
TEST(LoadingBar, CompletesAtExactlyOneHundredForAnyFrameLength) {
    for (float dt : {1.f / 60, 1.f / 30, 0.25f, 0.5f, 2.f}) {
        LoadingBar bar;
        int frames = 0;
        for (LoadStep s : kAll) {
            bar.report(s);
            // a few frames between reports, as the replies come in
            for (int i = 0; i < 3; ++i, ++frames)
                bar.step(dt);
            if (s != LoadStep::Toys) {
                EXPECT_FALSE(bar.complete()) << dt;
            }
        }
        while (!bar.complete() && frames < 10000) {
            bar.step(dt);
            ++frames;
        }
        EXPECT_TRUE(bar.complete()) << dt;
        EXPECT_EQ(bar.value(), 100) << dt;
    }
}

TEST(LoadingBar, ALongFrameMovesTheBarOnlyAsFarAsTheCappedDelta) {
    LoadingBar bar;
    bar.reportAll();
    bar.step(5.f); // a stall of 5 s
    EXPECT_NEAR(bar.value(), 100 * LoadingBar::kSpeed * LoadingBar::kMaxFrameDelta, 1e-3);
}

TEST(LoadingBar, ASameRunReturnNeedsNoStepsAndStillEndsAtOneHundred) {
    LoadingBar bar;
    bar.reportAll();
    EXPECT_FALSE(bar.report(LoadStep::Shop)); // a chart reply would add nothing
    EXPECT_EQ(bar.budget(), 100);
    int frames = 0;
    while (!bar.complete() && ++frames < 1000)
        bar.step(1.f / 60);
    EXPECT_EQ(bar.value(), 100);
    EXPECT_LE(frames, 101); // 60 per second: about 1.7 s
}

} // namespace
