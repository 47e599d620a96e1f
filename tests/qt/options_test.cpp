// The command line: positions, NMEA logs and the other options, understood or refused with a
// reason.
#include "platform/qt/options.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

namespace {

using qtplatform::parseOptions;

// Each test hands parseOptions a bare argument list, without a program name, and reads back an
// error text and the options. An empty error means the line was understood, so a good case checks
// that before it reads any option. A refused case is held to a fragment of the message, not its
// full wording. Position, NMEA log and frame log are also tested for being unset, which must stay
// distinct from a value that was given.
TEST(Options, APositionIsLatitudeCommaLongitudeInRange) {
    struct Case {
        const char* value;
        bool good;
        double latitude, longitude;
    };
    // Both limits belong to the range: 90,-180 passes, 90.0001 and 180.5 fall just outside. 0,0 is
    // a position like others and must not read as unset. Comparisons with nan are false, so a
    // check for "below -90 or above 90" alone would let it through.
    for (const Case& c : {Case{"13.7563,100.5018", true, 13.7563, 100.5018}, Case{"-33.9,18.4", true, -33.9, 18.4},
                          Case{"90,-180", true, 90, -180}, Case{"0,0", true, 0, 0}, Case{"90.0001,0", false},
                          Case{"0,180.5", false}, Case{"13.7563", false}, Case{"13.7563 100.5018", false},
                          Case{"13.7563,", false}, Case{",100.5", false}, Case{"13.75x,100.5", false},
                          Case{"nan,100", false}, Case{"inf,0", false}, Case{"13,100,5", false}}) {
        const auto parsed = parseOptions({"--position", c.value});
        EXPECT_EQ(parsed.error.empty(), c.good) << c.value << ": " << parsed.error;
        if (!c.good) {
            EXPECT_NE(parsed.error.find("--position"), std::string::npos) << parsed.error;
            continue;
        }
        ASSERT_TRUE(parsed.options.position) << c.value;
        EXPECT_DOUBLE_EQ(parsed.options.position->latitude, c.latitude);
        EXPECT_DOUBLE_EQ(parsed.options.position->longitude, c.longitude);
    }
}

TEST(Options, AnNmeaLogMustBeReadableAndIsTheOnlySource) {
    QTemporaryDir dir;
    const std::string log = dir.filePath("walk.nmea").toStdString();
    // The temporary stream closes at the end of this statement, so the log is on disk before
    // parseOptions looks at it.
    std::ofstream(log) << "$GPRMC\r\n";

    const auto good = parseOptions({"--nmea", log});
    EXPECT_TRUE(good.error.empty()) << good.error;
    EXPECT_EQ(good.options.nmea, log);
    EXPECT_FALSE(good.options.position);

    struct Case {
        std::vector<std::string> arguments;
        const char* says;
    };
    // The folder itself exists, so a check for mere existence would accept it as a log. In the
    // last case both values are good alone; only the pair is refused.
    for (const Case& c : {Case{{"--nmea", dir.filePath("missing.nmea").toStdString()}, "cannot read"},
                          Case{{"--nmea", dir.path().toStdString()}, "cannot read"},
                          Case{{"--nmea"}, "needs a value"}, Case{{"--position"}, "needs a value"},
                          Case{{"--nmea", log, "--position", "13.7,100.5"}, "give one"}}) {
        const auto parsed = parseOptions(c.arguments);
        EXPECT_NE(parsed.error.find(c.says), std::string::npos) << c.arguments.front() << ": " << parsed.error;
    }
}

TEST(Options, TheRestOfTheCommandLine) {
    const auto parsed = parseOptions(
        {"--device", "640x960", "--offscreen", "--script", "t.tour", "--shots", "out", "--frame-log", "frames.log"});
    ASSERT_TRUE(parsed.error.empty()) << parsed.error;
    EXPECT_EQ(parsed.options.pixelWidth, 640);
    EXPECT_EQ(parsed.options.pixelHeight, 960);
    EXPECT_TRUE(parsed.options.offscreen);
    EXPECT_EQ(parsed.options.script, "t.tour");
    EXPECT_EQ(parsed.options.shots, "out");
    EXPECT_EQ(parsed.options.frameLog, "frames.log");
    EXPECT_FALSE(parsed.options.position);
    EXPECT_FALSE(parsed.options.nmea);

    EXPECT_TRUE(parseOptions({"--help"}).options.help);
    EXPECT_NE(parseOptions({"--device", "640"}).error, "");
    EXPECT_FALSE(parseOptions({}).options.frameLog);
    EXPECT_NE(parseOptions({"--frame-log"}).error.find("needs a value"), std::string::npos);
    EXPECT_NE(parseOptions({"--gps"}).error.find("unknown option --gps"), std::string::npos);
}

}  // namespace
