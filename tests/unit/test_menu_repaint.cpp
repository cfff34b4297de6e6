// Which menu frames may repaint only the tori: never before the background has
// settled, always whole after a change of highlight, window or screen, and whole
// again at the end of every run of partial frames.
#include "app/menu_repaint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const MenuView FIRST_ENTRY{0.9f, 1024, 768};
const MenuView SECOND_ENTRY{0.0f, 1024, 768};
const MenuView SMALLER_WINDOW{0.9f, 640, 480};

// 'w' for a whole frame, 'p' for a partial one.
std::string plan(MenuRepaint& repaint, const std::vector<MenuView>& views) {
    std::string frames;
    for (const MenuView& view : views) {
        frames += repaint.partOnly(view) ? 'p' : 'w';
    }
    return frames;
}

std::vector<MenuView> repeated(const MenuView& view, int count) {
    return std::vector<MenuView>(static_cast<std::size_t>(count), view);
}

TEST(MenuRepaintTest, TwoWholeFramesOfAViewComeBeforeAnyPartialOne) {
    struct Case {
        const char* what;
        MenuView before;
        MenuView after;
    };
    for (const Case& c : {Case{"new highlight", FIRST_ENTRY, SECOND_ENTRY},
                          Case{"new window size", FIRST_ENTRY, SMALLER_WINDOW}}) {
        MenuRepaint repaint;
        EXPECT_EQ(plan(repaint, repeated(c.before, 4)), "wwpp") << c.what;
        EXPECT_EQ(plan(repaint, repeated(c.after, 4)), "wwpp") << c.what;
        // Back and forth between two views never settles.
        EXPECT_EQ(plan(repaint, {c.before, c.after, c.before, c.after}), "wwww") << c.what;
    }
}

TEST(MenuRepaintTest, AnotherScreenMakesTheMenuDrawWholeFramesAgain) {
    MenuRepaint repaint;
    EXPECT_EQ(plan(repaint, repeated(FIRST_ENTRY, 3)), "wwp");
    repaint.otherScreenDrawn();
    EXPECT_EQ(plan(repaint, repeated(FIRST_ENTRY, 3)), "wwp") << "same view as before the screen";
}

TEST(MenuRepaintTest, ARunOfPartialFramesEndsWithAWholeOne) {
    MenuRepaint repaint;
    const int run = MenuRepaint::LONGEST_PARTIAL_RUN;
    const std::string expected = "ww" + std::string(run, 'p') + "w" + std::string(run, 'p') + "w";
    EXPECT_EQ(plan(repaint, repeated(FIRST_ENTRY, 2 * run + 4)), expected);
}

} // namespace
