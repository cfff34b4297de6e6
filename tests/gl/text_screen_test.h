// The fixture the text screens' drawing tests share (the table, the still
// screens, name entry): the screens' two fonts built once per suite, and each
// test started as the game starts them. For tests/gl/ only.
#pragma once

#include "frontend/high_scores.h"
#include "render/tile_font.h"
#include "tests/fake/fake_platform.h"
#include "tests/gl/gl_test_environment.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

class TextScreenTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        smallFont.buildLists();
        largeFont.buildLists();
    }

    // A fixture's SetUp calls this first: the fake clock and keys reset, the
    // table as start-up loads it, the current colour white, the window's
    // pending events handled.
    static void startAsTheGameDoes() {
        fakePlatform::reset();
        highScores.loadOrCreate();
        glColor3f(1.0f, 1.0f, 1.0f);
        pumpWindowEvents();
    }
};
