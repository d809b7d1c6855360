#pragma once
// One check the step tables of every stage share: from step `at`, input `in` either moves the walk on to
// `after` or, when `after` is empty, is ignored and leaves the walk where it was.

#include <gtest/gtest.h>

#include <string_view>

#include "tutorial/tutorial_script.h"

namespace tutorialtest {

inline void expectTake(tt::tutorial::TutorialScript& walk, std::string_view at,
                       tt::tutorial::TutorialScript::Input in, std::string_view after) {
    const tt::tutorial::Step* moved = walk.take(in);
    if (after.empty()) {
        EXPECT_EQ(moved, nullptr);
        EXPECT_EQ(walk.step().name, at);
    } else {
        ASSERT_NE(moved, nullptr);
        EXPECT_EQ(moved->name, after);
    }
}

} // namespace tutorialtest
