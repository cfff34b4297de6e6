/*
 * Feeds short command lines to parseCommandLine and checks the CommandLine that comes back, then
 * checks the usage and version texts. A command line is either accepted, with its flags, journal
 * files and the words left for GLUT, or ends in an action that shows help, shows the version or
 * rejects one named word. The rules on combining --record, --replay and --verify are held here
 * mainly by tables of rejected lines. The tests share no state, so they can run in any order.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <regex>
#include <vector>

namespace {

// Puts the program name in front, as argv[0], so tests list just the words a player types. The
// vector is a copy, so the insert leaves the caller's list alone. No null pointer follows the last
// word, unlike in main's argv: the parser must stop by the count.
CommandLine parse(std::vector<const char*> args) {
    args.insert(args.begin(), "zorblax");
    return parseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLineTest, OwnOptionsAndGlutOptionsAreSeparated) {
    // GLUT's words stand on both sides of --windowed, so this also checks that they keep their
    // order and that \":3\" stays with -display once the game's own options are taken out.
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
    // The one argument left is the program name.
    EXPECT_EQ(line.glutArgs.size(), 1u);
}

TEST(CommandLineTest, HelpOrVersionWinsAndUnknownOptionsAreRejected) {
    struct Answer {
        std::vector<const char*> args;
        CommandLine::Action action;
    };
    // The first of --help and --version decides; an unknown option before it wins.
    const Answer answers[] = {
        {{"--help"}, CommandLine::Action::ShowHelp},
        {{"--windowed", "--help"}, CommandLine::Action::ShowHelp},
        {{"--version"}, CommandLine::Action::ShowVersion},
        {{"-display", ":3", "--version", "--help"}, CommandLine::Action::ShowVersion},
        {{"--help", "--version"}, CommandLine::Action::ShowHelp},
        {{"--bogus", "--version"}, CommandLine::Action::Reject},
    };
    for (const Answer& answer : answers) {
        EXPECT_EQ(parse(answer.args).action, answer.action) << answer.args.back();
    }

    struct Case {
        std::vector<const char*> args;
        // The word the parser must name as the one it refused.
        const char* rejected;
    };
    const Case cases[] = {
        {{"--fullscreen"}, "--fullscreen"},
        {{"--windowed", "extra"}, "extra"},
        {{"-display"}, "-display"}, // its value is missing
    };
    // A plain word such as \"extra\" is refused here because no --verify or --replay precedes it.
    for (const Case& c : cases) {
        const CommandLine line = parse(c.args);
        EXPECT_EQ(line.action, CommandLine::Action::Reject) << c.rejected;
        EXPECT_EQ(line.rejected, c.rejected);
    }
}

TEST(CommandLineTest, UsageNamesEveryOptionAndTheKeys) {
    const std::string usage = usageText("zorblax");
    for (const char* word : {"Usage: zorblax", "--windowed", "--stretch", "--help", "--version",
                             "-display", "Alt", "Escape"}) {
        EXPECT_NE(usage.find(word), std::string::npos) << word;
    }
}

// The three forms of the command, as the manual page's synopsis and the README give them.
TEST(CommandLineTest, UsageStartsWithTheThreeFormsOfTheCommand) {
    const std::string usage = usageText("zorblax");
    const std::string expected =
        "Usage: zorblax [--windowed] [--stretch] [--help] [--version] [--record FILE] [GLUT "
        "options]\n"
        "       zorblax [--windowed] [--stretch] --replay FILE [--verify --draw]\n"
        "       zorblax --verify [--stats] [--json] FILE...\n";
    // Only the opening is compared, so the text after the three forms may change freely. A usage
    // text shorter than this fails the comparison without throwing.
    EXPECT_EQ(usage.substr(0, expected.size()), expected);
}

TEST(CommandLineTest, VersionIsTheNameAndADottedVersionOnOneLine) {
    // The number itself is the build's; the installed program's is checked
    // against the package's version by the install test.
    const std::string version = versionText();
    // regex_match must cover the whole string: \"zorblax 1.2.3\\n\" passes, while a missing
    // newline, a second line or a two-part version fails.
    EXPECT_TRUE(std::regex_match(version, std::regex("zorblax [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << version;
}

// Every plain word after --verify or --replay is a journal; the check runs
// without a window unless it is to be drawn.
TEST(CommandLineTest, VerifyTakesEveryJournalAfterIt) {
    // Options between the journals do not end the list, and \"c\" shows that a journal's name
    // needs no extension.
    const CommandLine several = parse({"--verify", "a.zbj", "--stats", "b.zbj", "--json", "c"});
    EXPECT_EQ(several.action, CommandLine::Action::Play);
    EXPECT_EQ(several.replayFiles, (std::vector<std::string>{"a.zbj", "b.zbj", "c"}));
    EXPECT_TRUE(several.stats);
    EXPECT_TRUE(several.json);
    EXPECT_TRUE(several.checksWithoutWindow());
    // The second file comes before --verify, so whether several are allowed can be settled only
    // once the whole line is read; without --verify the same two files are rejected.
    EXPECT_EQ(parse({"--replay", "a.zbj", "b.zbj", "--verify"}).replayFiles,
              (std::vector<std::string>{"a.zbj", "b.zbj"}));
    EXPECT_FALSE(parse({"--replay", "a.zbj", "--verify", "--draw"}).checksWithoutWindow());
    EXPECT_FALSE(parse({"--replay", "a.zbj"}).checksWithoutWindow()) << "watching draws";
    // A rejected line checks nothing, even though --verify was read before the bad option.
    EXPECT_FALSE(parse({"--verify", "--bogus"}).checksWithoutWindow());
    // What --verify alone lacks is said, not "unknown option".
    EXPECT_EQ(parse({"--verify"}).rejectReason,
              "--verify needs the journals to check: --verify FILE...");
}

TEST(CommandLineTest, JournalOptionsTakeTheirFileAndOnlyAReplayIsVerified) {
    const CommandLine recorded = parse({"--record", "run.zbj", "--windowed"});
    EXPECT_EQ(recorded.action, CommandLine::Action::Play);
    EXPECT_EQ(recorded.recordFile, "run.zbj");
    EXPECT_TRUE(recorded.windowed);
    EXPECT_EQ(recorded.glutArgs.size(), 1u) << "the file is not GLUT's";

    // The first --verify is taken as the file name and the second as the option, which is why both
    // checks below hold.
    const CommandLine verified = parse({"--replay", "--verify", "--verify"});
    EXPECT_EQ(verified.action, CommandLine::Action::Play);
    EXPECT_EQ(verified.replayFiles, std::vector<std::string>{"--verify"})
        << "the word after --replay is its file";
    EXPECT_TRUE(verified.verify);

    // Where an option lacks its file or its companion, the option is named; where there is one
    // journal too many, the surplus file is. A file given to --record does not count as a journal
    // for --verify.
    const struct {
        std::vector<const char*> args;
        const char* rejected;
    } cases[] = {
        {{"--record"}, "--record"}, // its file is missing
        {{"--replay"}, "--replay"},
        {{"--verify"}, "--verify"}, // nothing to verify
        {{"--record", "r.zbj", "--stats"}, "--stats"},
        {{"--replay", "a.zbj", "--json"}, "--json"},
        {{"--replay", "a.zbj", "b.zbj"}, "b.zbj"},               // one is watched
        {{"--verify", "a.zbj", "b.zbj", "--draw"}, "b.zbj"},     // one is drawn
        {{"--windowed", "a.zbj", "--verify", "b.zbj"}, "a.zbj"}, // no journal yet
        {{"--record", "a.zbj", "--verify"}, "--verify"},
        {{"--replay", "a.zbj", "--record", "b.zbj"}, "--record"}, // a replay records nothing
    };
    for (const auto& c : cases) {
        const CommandLine line = parse(c.args);
        EXPECT_EQ(line.action, CommandLine::Action::Reject) << c.rejected;
        EXPECT_EQ(line.rejected, c.rejected);
    }
    const std::string usage = usageText("zorblax");
    for (const char* word : {"--record FILE", "--replay FILE", "--verify", "--stats", "--json",
                             "--draw", "last-run.zbj"}) {
        EXPECT_NE(usage.find(word), std::string::npos) << word;
    }
}

} // namespace
