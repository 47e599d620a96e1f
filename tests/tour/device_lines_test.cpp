// The tour's commands for the phone's position, photo library and OTP messages: what is
// accepted before a tour starts, where the files it names are, and which OTP it types.
#include "platform/tour/files.h"
#include "platform/tour/runner.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using tour::checkTourLine;
using tour::lastOtp;
using tour::parseTour;
using tour::resolveTourPath;

std::string check(const std::string& text) {
    const auto tour = parseTour(text);
    EXPECT_TRUE(tour.error.empty()) << text;
    EXPECT_EQ(tour.lines.size(), 1u) << text;
    return tour.lines.empty() ? "no line" : checkTourLine(tour.lines.front());
}

TEST(TourDevice, CommandsAreCheckedBeforeTheTourStarts) {
    setenv("ORVANI_TEST_SMS_LOG", "/tmp/standin.log", 1);
    unsetenv("ORVANI_TEST_UNSET");
    struct Case {
        const char* line;
        const char* says;  // empty: accepted
    };
    for (const Case& c : {
             Case{"position 13.7563 100.5018", ""},
             Case{"position -90 180", ""},
             Case{"position none", ""},
             Case{"pick shop-front.jpg", ""},
             Case{"pick \"a folder/a photo.png\"", ""},
             Case{"pick cancel", ""},
             Case{"typeotp \"รหัส OTP\" $ORVANI_TEST_SMS_LOG", ""},
             Case{"typeotp #2 standin.log", ""},
             Case{"position", "usage: position"},
             Case{"position 13.7", "usage: position"},
             Case{"position 91 100", "no latitude"},
             Case{"position 13.7 east", "no latitude"},
             Case{"position none 1", "no latitude"},
             Case{"pick", "usage: pick"},
             Case{"pick a.jpg b.jpg", "usage: pick"},
             Case{"pick $ORVANI_TEST_UNSET/a.jpg", "ORVANI_TEST_UNSET is not set"},
             Case{"typeotp #1", "usage: typeotp"},
             Case{"typeotp #1 $ORVANI_TEST_UNSET", "ORVANI_TEST_UNSET is not set"},
             Case{"typeotp #1 $", "no variable name"},
         }) {
        const std::string problem = check(c.line);
        if (*c.says == '\0')
            EXPECT_EQ(problem, "") << c.line;
        else
            EXPECT_NE(problem.find(c.says), std::string::npos) << c.line << ": " << problem;
    }
    // The commands of the rest of the tour are still checked as before.
    EXPECT_EQ(check("wait 100"), "");
    EXPECT_NE(check("positions none").find("unknown command"), std::string::npos);
}

TEST(TourDevice, FilesStartInTheTourFolderOrInAVariable) {
    setenv("ORVANI_TEST_DATA", "/srv/standin/data", 1);
    struct Case {
        const char* word;
        const char* path;
    };
    for (const Case& c : {Case{"shop.jpg", "/work/tours/shop.jpg"}, Case{"../assets/a.png", "/work/assets/a.png"},
                          Case{"/tmp/x.png", "/tmp/x.png"}, Case{"$ORVANI_TEST_DATA", "/srv/standin/data"},
                          Case{"$ORVANI_TEST_DATA/standin.log", "/srv/standin/data/standin.log"}}) {
        const auto resolved = resolveTourPath(c.word, "/work/tours");
        EXPECT_EQ(resolved.error, "") << c.word;
        EXPECT_EQ(resolved.path, c.path) << c.word;
    }
    setenv("ORVANI_TEST_DATA", "relative/data", 1);
    EXPECT_EQ(resolveTourPath("$ORVANI_TEST_DATA/x.log", "/work/tours").path, "/work/tours/relative/data/x.log");
    EXPECT_NE(resolveTourPath("", "/work/tours").error, "");
}

TEST(TourDevice, TheOtpIsTheSixDigitsOfTheLastOtpMessage) {
    const std::string first =
        "SMS to 0891234567: รหัส OTP ของคุณคือ 123456 (รหัสอ้างอิง ABCD) ใช้ได้ภายใน 5 นาที\n";
    const std::string second =
        "SMS to 0891234567: รหัส OTP ของคุณคือ 654321 (รหัสอ้างอิง WXYZ) ใช้ได้ภายใน 5 นาที\n";
    struct Case {
        std::string log;
        std::optional<std::string> otp;
    };
    for (const Case& c : {
             Case{"", std::nullopt},
             Case{"listening\nSMS to 0812345678: รหัสผ่านใหม่ของคุณคือ 4821\n", std::nullopt},
             Case{first, "123456"},
             Case{first + "POST /apis/v1.0.3/createshop 200\n" + second + "POST /apis/v1.0.3/checkotp 200\n", "654321"},
             Case{first + "SMS to 0891234567: รหัส OTP ของคุณคือ 98765 (รหัสอ้างอิง QQQQ)\n", "123456"},
             Case{first + "SMS to 0891234567: รหัส OTP ของคุณคือ 9876543 (รหัสอ้างอิง QQQQ)", "123456"},
             Case{"SMS to 08: รหัส OTP ของคุณคือ 111111 (รหัสอ้างอิง A)\r\n", "111111"},
         }) {
        EXPECT_EQ(lastOtp(c.log), c.otp) << c.log;
    }
}

}  // namespace
