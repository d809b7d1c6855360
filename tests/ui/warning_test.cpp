// The warning frame and its boards: a board path registered twice keeps its first board (two folders
// share a board and register it in either order), and a board's buttons close the frame, the retry
// button then running what the caller asked to try again.
#include "ui/warning.h"

#include "engine/testing.h"
#include "engine/world.h"
#include "records/captions.h"
#include "ui/reference_canvas.h"

#include <gtest/gtest.h>

namespace {

struct Frame : ReferenceCanvas {
    int retries = 0;

    Frame() { ui::registerWarningFrame(w); }
    void show(const char* path) {
        ASSERT_TRUE(ui::showWarning(w, path, "Canvas", [this] { ++retries; }));
        w.step(1.f / 60);
    }
    std::string board(const char* name) {
        return std::string("Canvas/warning(Clone)/panel/") + name + "(Clone)";
    }
};

TEST(WarningBoard, APathRegisteredTwiceKeepsItsFirstBoard) {
    Frame f;
    ui::addWarningBoard(f.w, {"Test/shared", "common.ok"});
    ui::addWarningBoard(f.w, {"Test/shared", "common.close", true});
    f.show("Test/shared");
    EXPECT_EQ(eng::testkit::textAt(f.w, f.board("shared") + "/Text"),
              Vaultmere::captionFor(f.w, "common.ok"));
    EXPECT_EQ(eng::testkit::objectAt(f.w, f.board("shared") + "/Retry"), nullptr);
    EXPECT_EQ(eng::testkit::errorCount(f.w), 0);
}

TEST(WarningBoard, EachButtonClosesTheFrameAndOnlyRetryTriesAgain) {
    struct Case {
        const char* what;
        bool retry;
        const char* button;
        int retries;
    };
    const Case cases[] = {
        {"a board without retry, closed", false, "Close", 0},
        {"a board with retry, closed", true, "Close", 0},
        {"a board with retry, tried again", true, "Retry", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Frame f;
        ui::addWarningBoard(f.w, {"Test/failed", "common.ok", c.retry});
        f.show("Test/failed");
        EXPECT_EQ(eng::testkit::objectAt(f.w, f.board("failed") + "/Retry") != nullptr, c.retry);
        eng::testkit::tapUi(f.w, f.board("failed") + "/" + c.button);
        f.w.step(1.f / 60);
        EXPECT_EQ(f.w.find("Canvas/warning(Clone)"), nullptr);
        EXPECT_EQ(f.retries, c.retries);
        EXPECT_EQ(eng::testkit::errorCount(f.w), 0);
    }
}

} // namespace
