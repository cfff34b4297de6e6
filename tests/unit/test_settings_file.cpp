// The settings file's reader and writer: what each line gives or why not, the
// writer's file read back, and the bounds a hostile file meets.
#include "platform/settings/settings_file.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace settings {

// For the failure messages.
void PrintTo(const Settings& settings, std::ostream* out) {
    *out << "{music " << (settings.musicOn ? "on" : "off") << " at " << settings.musicVolume
         << ", effects at " << settings.effectsVolume << ", full screen "
         << (settings.fullScreen ? "on" : "off") << ", pause when left "
         << (settings.pauseWhenLeft ? "on" : "off") << ", demo " << (settings.demo ? "on" : "off")
         << "}";
}

// Found by argument-dependent lookup, so it has to stay in the namespace of FileProblem: EXPECT_EQ
// compares whole vectors of problems through it. Both the line number and the exact wording count,
// which makes the messages part of what these tests hold fixed.
bool operator==(const FileProblem& a, const FileProblem& b) {
    return a.line == b.line && a.text == b.text;
}

// GoogleTest finds this by the argument's namespace too, and a failed comparison then shows "4:
// unknown setting ..." for each problem.
void PrintTo(const FileProblem& problem, std::ostream* out) {
    *out << problem.line << ": " << problem.text;
}

} // namespace settings

namespace {

using settings::FileProblem;
using settings::MAX_FILE_BYTES;
using settings::MAX_LEVEL;
using settings::MAX_LISTED_PROBLEMS;
using settings::readSettingsFile;
using settings::Settings;
using settings::settingsFileText;
using namespace std::string_literals;

// Both volumes at the top level and every switch on, as the cases below show. FILE_CASES copies it
// during static initialisation, which runs in order of definition within a file, so it must stay
// above that table.
const Settings DEFAULTS;

// In the order of Settings: the two volumes, then music, full screen, pause
// when left and the demo.
Settings made(int music, int effects, bool musicOn, bool fullScreen, bool pauseWhenLeft,
              bool demo = true) {
    // Begins as the defaults and then sets each value named above. The demo has a default argument
    // because few cases turn it off.
    Settings settings;
    settings.musicVolume = music;
    settings.effectsVolume = effects;
    settings.musicOn = musicOn;
    settings.fullScreen = fullScreen;
    settings.pauseWhenLeft = pauseWhenLeft;
    settings.demo = demo;
    return settings;
}

// One input and the whole of what reading it must give. The problems are listed in the order the
// reader reports them, with lines counted from 1 and blank and comment lines included in the
// count.
struct FileCase {
    const char* what;
    std::string text;
    std::vector<FileProblem> problems;
    Settings settings;
};

// A hundred digits fit no built-in integer type, so the reader has to call this out of range
// without overflowing on the way. Must be defined before FILE_CASES, which builds both an input
// and an expected message from it.
const std::string LONG_NUMBER(100, '9');

// A refused line leaves the value as it stood, which need not be the default: after "music-volume
// = 3", the line "music-volume = loud" reports that it stays 3. Numbers out of range are refused
// too, not clamped, so 11 leaves 10. Only a line that was accepted makes a later one a repeat.
// Quoted text is cut after 40 characters, and quotes, backslashes and unprintable bytes appear as
// \x and two hex digits. The case with a zero byte needs the s suffix, since a plain literal
// turned into a string would end at that byte.
const FileCase FILE_CASES[] = {
    {"nothing: the defaults", "", {}, DEFAULTS},
    {"comments and blank lines only", "# music = off\n\n   \t\n#\n", {}, DEFAULTS},
    {"every name, with blanks, tabs, CR LF, a trailing comment and no last newline",
     "music = off\r\n\tmusic-volume=0 # quiet\n   effects-volume =  7  \nfull-screen = off\n"
     "pause-when-left\t=\toff\n  demo=off\t",
     {},
     made(0, 7, false, false, false, false)},
    {"the demo alone, off",
     "demo = off\n",
     {},
     made(MAX_LEVEL, MAX_LEVEL, true, true, true, false)},
    {"the top level and a leading zero",
     "music-volume = 10\neffects-volume = 03\n",
     {},
     made(MAX_LEVEL, 3, true, true, true)},
    {"lines that are not settings",
     "music\n= on\nmusic on = off\nfull-screen on\n",
     {{1, "not \"name = value\": \"music\""},
      {2, "not \"name = value\": \"= on\""},
      {3, "not \"name = value\": \"music on = off\""},
      {4, "not \"name = value\": \"full-screen on\""}},
     DEFAULTS},
    {"unknown names: case counts, and the other lines still do",
     "Music = off\nvolume = 3\nfull-screen = off\nDemo = off\ndemos = off\n",
     {{1, "unknown setting \"Music\""},
      {2, "unknown setting \"volume\""},
      {4, "unknown setting \"Demo\""},
      {5, "unknown setting \"demos\""}},
     made(MAX_LEVEL, MAX_LEVEL, true, false, true)},
    {"switches that are not on or off",
     "music = On\nfull-screen = yes\npause-when-left = on off\nmusic = # none\ndemo = 0\n"
     "demo = of\ndemo =\n",
     {{1, "\"On\" is not on or off; music stays on"},
      {2, "\"yes\" is not on or off; full-screen stays on"},
      {3, "\"on off\" is not on or off; pause-when-left stays on"},
      {4, "no value given; music stays on"},
      {5, "\"0\" is not on or off; demo stays on"},
      {6, "\"of\" is not on or off; demo stays on"},
      {7, "no value given; demo stays on"}},
     DEFAULTS},
    {"volumes that are not whole numbers or out of range",
     "music-volume = loud\nmusic-volume = 5.5\nmusic-volume = +3\neffects-volume = 11\n"
     "effects-volume = -1\neffects-volume = " +
         LONG_NUMBER + "\nmusic-volume =\n",
     {{1, "\"loud\" is not a whole number; music-volume stays 10"},
      {2, "\"5.5\" is not a whole number; music-volume stays 10"},
      {3, "\"+3\" is not a whole number; music-volume stays 10"},
      {4, "\"11\" is out of range (0 to 10); effects-volume stays 10"},
      {5, "\"-1\" is out of range (0 to 10); effects-volume stays 10"},
      {6, "\"" + LONG_NUMBER.substr(0, 40) +
              "...\" is out of range (0 to 10); effects-volume "
              "stays 10"},
      {7, "no value given; music-volume stays 10"}},
     DEFAULTS},
    {"odd bytes are shown escaped",
     "mu\0sic = on\nmusic = \xff\n\"\\\" = 1\n"s,
     {{1, "unknown setting \"mu\\x00sic\""},
      {2, "\"\\xff\" is not on or off; music stays on"},
      {3, "unknown setting \"\\x22\\x5c\\x22\""}},
     DEFAULTS},
    {"a name given again: the later line wins",
     "music-volume = 3\nmusic = off\n\nmusic-volume = 4\n",
     {{4, "music-volume was set on line 1 already; the later line wins"}},
     made(4, MAX_LEVEL, false, true, true)},
    {"a bad line keeps the value of the good one before it",
     "music-volume = 3\nmusic-volume = loud\n",
     {{2, "\"loud\" is not a whole number; music-volume stays 3"}},
     made(3, MAX_LEVEL, true, true, true)},
    {"a good line after a bad one is no repeat",
     "music = maybe\nmusic = off\n",
     {{1, "\"maybe\" is not on or off; music stays on"}},
     made(MAX_LEVEL, MAX_LEVEL, false, true, true)},
    {"the demo given again, and a bad line keeping the later value",
     "demo = off\ndemo = on\ndemo = never\n",
     {{2, "demo was set on line 1 already; the later line wins"},
      {3, "\"never\" is not on or off; demo stays on"}},
     DEFAULTS},
    {"a bad demo line after a good one keeps it off",
     "demo = off\ndemo = yes\n",
     {{2, "\"yes\" is not on or off; demo stays off"}},
     made(MAX_LEVEL, MAX_LEVEL, true, true, true, false)},
};

// The table is the specification of the format; a new rule or message belongs there as a case.
TEST(SettingsFileTest, EachFileGivesItsSettingsAndProblems) {
    for (const FileCase& c : FILE_CASES) {
        const settings::SettingsFile file = readSettingsFile(c.text);
        // EXPECT and not ASSERT, so one wrong case does not hide the ones after it. The case's
        // description is what identifies it in the output.
        EXPECT_EQ(file.problems, c.problems) << c.what;
        EXPECT_EQ(file.settings, c.settings) << c.what;
    }
}

TEST(SettingsFileTest, WrittenFileReadsBackTheSameWithNoProblems) {
    // Both ends of the volume range, values between them, and mixed switches. Where the two
    // volumes differ, as in 5 and 3, writing one under the other's name would show.
    const Settings cases[] = {
        DEFAULTS, made(0, 0, false, false, false, false), made(MAX_LEVEL, 0, false, true, false),
        made(5, 3, true, false, true, false), made(MAX_LEVEL, MAX_LEVEL, true, true, true, false)};
    for (const Settings& written : cases) {
        const std::string text = settingsFileText(written);
        const settings::SettingsFile file = readSettingsFile(text);
        EXPECT_EQ(file.settings, written) << text;
        // Equal settings alone would not be enough: a line the reader refuses leaves the default,
        // which for DEFAULTS is also the value expected.
        EXPECT_TRUE(file.problems.empty()) << text;
        EXPECT_EQ(text.substr(0, 2), "# ") << "a written file starts by saying what it is";
    }
}

// The reader refuses what is out of range, so the writer has to clamp. Written as they are, -3
// would be refused on reading and the music would come back at 10 instead of 0.
TEST(SettingsFileTest, VolumesOutOfRangeAreWrittenAsTheNearerEnd) {
    const settings::SettingsFile file =
        readSettingsFile(settingsFileText(made(-3, MAX_LEVEL + 5, true, true, true)));
    EXPECT_EQ(file.settings, made(0, MAX_LEVEL, true, true, true));
    // This is what checks the upper end: an unclamped 15 would also read back as 10, the default,
    // but with a problem reported.
    EXPECT_TRUE(file.problems.empty());
}

// The limit itself is still allowed, and one byte more loses the whole file.
TEST(SettingsFileTest, FileLongerThanTheLimitIsNotASettingsFile) {
    std::string text = "music = off\n";
    // The first line takes 12 bytes and the last newline one, so MAX_FILE_BYTES - 13 hash signs
    // fill the file exactly. They form a comment, which adds no problem of its own.
    text += std::string(MAX_FILE_BYTES - text.size() - 1, '#') + "\n";
    ASSERT_EQ(text.size(), MAX_FILE_BYTES);
    const settings::SettingsFile fits = readSettingsFile(text);
    EXPECT_TRUE(fits.problems.empty());
    EXPECT_FALSE(fits.settings.musicOn);

    // A blank line is harmless in itself, so the size alone can be what turns the file down.
    text += "\n";
    const settings::SettingsFile tooLong = readSettingsFile(text);
    EXPECT_EQ(tooLong.settings, DEFAULTS);
    EXPECT_EQ(tooLong.problems,
              (std::vector<FileProblem>{{0, "longer than " + std::to_string(MAX_FILE_BYTES) +
                                                " bytes: not a settings file"}}));
}

// A file of junk gives a console's worth of lines, not one a line.
TEST(SettingsFileTest, ProblemsPastTheCapAreSummedUpInOne) {
    // One line past the cap is the edge where a summary would have nothing more to count; 5000 is
    // far beyond it.
    const int junkLines[] = {static_cast<int>(MAX_LISTED_PROBLEMS) + 1, 5000};
    for (int lines : junkLines) {
        std::string text;
        for (int i = 0; i < lines; ++i) {
            text += "junk\n";
        }
        // The cap limits what is reported, not what is read, so a setting after all the junk must
        // still take effect.
        text += "music = off\n";
        const settings::SettingsFile file = readSettingsFile(text);
        EXPECT_FALSE(file.settings.musicOn) << "the good line after the junk still counts";
        // Both inputs give the same number of entries: the capped list and one last entry. ASSERT,
        // because the indexing below relies on it.
        ASSERT_EQ(file.problems.size(), MAX_LISTED_PROBLEMS + 1) << lines;
        for (std::size_t i = 0; i < MAX_LISTED_PROBLEMS; ++i) {
            EXPECT_EQ(file.problems[i],
                      (FileProblem{static_cast<int>(i) + 1, "not \"name = value\": \"junk\""}));
        }
        const FileProblem last = file.problems.back();
        EXPECT_EQ(last.line, static_cast<int>(MAX_LISTED_PROBLEMS) + 1);
        if (lines == static_cast<int>(MAX_LISTED_PROBLEMS) + 1) {
            EXPECT_EQ(last.text, "not \"name = value\": \"junk\"") << "one more is listed as it is";
        } else {
            // The summary stands in for the problem on its own line, so the count after it leaves
            // that one out. With a cap of N, 5000 junk lines give N listed, one on the summary's
            // line and 5000 - N - 1 more.
            EXPECT_EQ(last.text, "problems on this line and " +
                                     std::to_string(lines - MAX_LISTED_PROBLEMS - 1) +
                                     " more after it, not listed here");
        }
    }
}

TEST(SettingsFileTest, ProblemShowsOnlyTheStartOfALongLine) {
    // With its newline this line is exactly as long as a file may be, so it is refused for its
    // form and not for its size.
    const std::string line(MAX_FILE_BYTES - 1, 'x');
    const settings::SettingsFile file = readSettingsFile(line + "\n");
    ASSERT_EQ(file.problems.size(), 1u);
    // The bound leaves room for rewording the message while ruling out an echo of the whole line.
    EXPECT_LT(file.problems[0].text.size(), 100u) << file.problems[0].text;
}

} // namespace
