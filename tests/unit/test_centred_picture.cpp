#include "render/scene_setup.h"

#include <gtest/gtest.h>

namespace {

TEST(CentredPictureTest, LargestFourThreeAreaInTheMiddleOfTheWindow) {
    struct Case {
        int windowWidth;
        int windowHeight;
        ScreenArea picture;
    };
    const Case cases[] = {
        {640, 480, {0, 0, 640, 480}}, // 4:3 sizes are filled as they were
        {1024, 768, {0, 0, 1024, 768}},
        {1920, 1080, {240, 0, 1440, 1080}}, // bars at the sides of a wide screen
        {1280, 1024, {0, 32, 1280, 960}},   // above and below on a taller one
        {1000, 500, {166, 0, 667, 500}},    // 666.7 rounds up; the odd pixel goes right
        {641, 480, {0, 0, 640, 480}},       // one pixel too wide: a bar on one side only
        {1, 1, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        const ScreenArea area = centredPicture(c.windowWidth, c.windowHeight);
        SCOPED_TRACE(testing::Message() << c.windowWidth << " x " << c.windowHeight);
        EXPECT_EQ(area.x, c.picture.x);
        EXPECT_EQ(area.y, c.picture.y);
        EXPECT_EQ(area.width, c.picture.width);
        EXPECT_EQ(area.height, c.picture.height);
    }
}

} // namespace
