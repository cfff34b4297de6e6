#include "app/options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

CommandLine parse(std::vector<const char*> args) {
    args.insert(args.begin(), "zorblax");
    return parseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLineTest, OwnOptionsAndGlutOptionsAreSeparated) {
    const CommandLine line = parse({"-display", ":3", "--windowed", "-sync", "--stretch"});
    EXPECT_EQ(line.action, CommandLine::Action::Play);
    EXPECT_TRUE(line.windowed);
    EXPECT_TRUE(line.stretch);
    EXPECT_EQ(line.glutArgs, (std::vector<std::string>{"zorblax", "-display", ":3", "-sync"}));
}

TEST(CommandLineTest, NoArgumentsPlaysFullScreenKeepingThePicturesShape) {
    const CommandLine line = parse({});
    EXPECT_EQ(line.action, CommandLine::Action::Play);
    EXPECT_FALSE(line.windowed);
    EXPECT_FALSE(line.stretch);
    EXPECT_EQ(line.glutArgs.size(), 1u);
}

TEST(CommandLineTest, HelpWinsAndUnknownOptionsAreRejected) {
    EXPECT_EQ(parse({"--help"}).action, CommandLine::Action::ShowHelp);
    EXPECT_EQ(parse({"--windowed", "--help"}).action, CommandLine::Action::ShowHelp);

    struct Case {
        std::vector<const char*> args;
        const char* rejected;
    };
    const Case cases[] = {
        {{"--fullscreen"}, "--fullscreen"},
        {{"--windowed", "extra"}, "extra"},
        {{"-display"}, "-display"}, // its value is missing
    };
    for (const Case& c : cases) {
        const CommandLine line = parse(c.args);
        EXPECT_EQ(line.action, CommandLine::Action::Reject) << c.rejected;
        EXPECT_EQ(line.rejected, c.rejected);
    }
}

TEST(CommandLineTest, UsageNamesEveryOptionAndTheKeys) {
    const std::string usage = usageText("zorblax");
    for (const char* word :
         {"Usage: zorblax", "--windowed", "--stretch", "--help", "-display", "Alt", "Escape"}) {
        EXPECT_NE(usage.find(word), std::string::npos) << word;
    }
}

} // namespace
