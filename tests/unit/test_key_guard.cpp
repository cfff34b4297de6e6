/*
 * Checks that KeyGuard lets a held key act only when its interval has passed since a shared time
 * stamp. Clock and keys come from fakePlatform, so each test sets the moment and the key state
 * before it asks. accept tests and stamps in one call, while ready only tests and leaves the stamp
 * to renew.
 */
#include "platform/key_guard.h"
#include "tests/fake/fake_platform.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr std::uint32_t GUARD_MS = 16;

class KeyGuardTest : public ::testing::Test {
  protected:
    void SetUp() override { fakePlatform::reset(); }
    // The guards work on this variable itself, not on a copy: accept and renew change it, and two
    // guards given it block each other.
    std::uint32_t stamp = 0;
};

TEST_F(KeyGuardTest, PassesOnceTheWholeIntervalHasGoneAcrossTheWrap) {
    struct Case {
        std::uint32_t stamp;
        std::uint32_t now;
        bool passes;
    };
    // These results follow from unsigned subtraction. From 4294967290 to 10 the difference wraps
    // to 16, which passes, and to 9 it is 15, which does not. From 2000 back to 1990 it is
    // 4294967286, far above 16.
    const Case cases[] = {
        {1000, 1015, false},
        {1000, 1016, true},
        {1000, 1000, false},
        {0, 16, true}, // the program's first key after start
        // The tick count wrapped between stamp and poll: 6 + 10 ms.
        {4294967290u, 10, true},
        {4294967290u, 9, false},
        // A stamp from the future (clock stepped back) counts as a long time ago.
        {2000, 1990, true},
    };
    for (const Case& c : cases) {
        stamp = c.stamp;
        EXPECT_EQ(KeyGuard(stamp, GUARD_MS).passedAt(c.now), c.passes)
            << "stamp " << c.stamp << ", now " << c.now;
    }
}

TEST_F(KeyGuardTest, AcceptTakesAHeldKeyAndStampsTheTimeItRead) {
    KeyGuard guard(stamp, GUARD_MS);
    fakePlatform::setTime(100);
    EXPECT_FALSE(guard.accept(VK_LEFT)) << "key up";
    EXPECT_EQ(stamp, 0u);

    fakePlatform::setKeyDown(VK_LEFT, true);
    EXPECT_TRUE(guard.accept(VK_LEFT));
    EXPECT_EQ(stamp, 100u);

    fakePlatform::setTime(115);
    EXPECT_FALSE(guard.accept(VK_LEFT)) << "held, inside the interval";
    EXPECT_EQ(stamp, 100u) << "a refused key must not move the stamp";

    fakePlatform::setTime(116);
    EXPECT_TRUE(guard.accept(VK_LEFT));
    EXPECT_EQ(stamp, 116u);
}

TEST_F(KeyGuardTest, GuardsSharingAStampLetOneKeyActPerInterval) {
    KeyGuard left(stamp, GUARD_MS);
    KeyGuard right(stamp, GUARD_MS);
    fakePlatform::setTime(500);
    fakePlatform::setKeyDown(VK_LEFT, true);
    fakePlatform::setKeyDown(VK_RIGHT, true);
    EXPECT_TRUE(left.accept(VK_LEFT));
    EXPECT_FALSE(right.accept(VK_RIGHT));
}

TEST_F(KeyGuardTest, ReadyLeavesTheStampForTheCallerToRenew) {
    KeyGuard guard(stamp, GUARD_MS);
    fakePlatform::setTime(300);
    fakePlatform::setKeyDown(VK_RETURN, true);
    EXPECT_TRUE(guard.ready(VK_RETURN));
    EXPECT_TRUE(guard.ready(VK_RETURN)) << "ready alone never stamps";
    EXPECT_EQ(stamp, 0u);

    fakePlatform::setTime(310);
    guard.renew();
    EXPECT_EQ(stamp, 310u);
    EXPECT_FALSE(guard.ready(VK_RETURN));
    fakePlatform::setKeyDown(VK_RETURN, false);
    fakePlatform::setTime(400);
    EXPECT_FALSE(guard.ready(VK_RETURN)) << "key up";
}

} // namespace
