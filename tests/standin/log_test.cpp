// The stand-in's log file: rotated by size, with a bounded total, the owner's only.

#include "standin_harness.h"

#include "log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace standin::testing {
namespace {

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(LogFile, IsRotatedBySizeAndKeepsABoundedNumberOfOlderFiles) {
    TempDir dir;
    const auto path = dir.path() / "standin.log";
    std::string error;
    auto sink = rotating_file(path, 1000, 2, false, error);
    ASSERT_TRUE(sink) << error;
    Log log(*sink);
    // 48 bytes a line with its line end: 20 lines a file.
    for (int i = 0; i < 100; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "GET /tiles/1/2/3.png 404 1701 line %012d", i);
        log.line(line);
    }
    std::uintmax_t total = 0;
    for (const auto& name : {"standin.log", "standin.log.1", "standin.log.2"}) {
        const auto file = dir.path() / name;
        ASSERT_TRUE(std::filesystem::exists(file)) << name;
        EXPECT_LE(std::filesystem::file_size(file), 1000u) << name;
        total += std::filesystem::file_size(file);
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "standin.log.3"));
    EXPECT_EQ(total, 60u * 48u) << "the newest 60 lines are kept whole";
    const std::string current = read_file(path);
    EXPECT_NE(current.find("line 000000000099\n"), std::string::npos) << "the newest line is in the current file";
    EXPECT_EQ(read_file(dir.path() / "standin.log.2").rfind("GET", 0), 0u) << "files begin with a whole line";
    EXPECT_NE(read_file(dir.path() / "standin.log.2").find("line 000000000040\n"), std::string::npos);
}

TEST(LogFile, AppendsToAFileThatIsThere) {
    TempDir dir;
    const auto path = dir.path() / "standin.log";
    { std::ofstream(path) << "earlier\n"; }
    std::string error;
    auto sink = rotating_file(path, 1 << 20, 1, false, error);
    ASSERT_TRUE(sink) << error;
    (*sink)("later");
    EXPECT_EQ(read_file(path), "earlier\nlater\n");
    EXPECT_FALSE(rotating_file(dir.path() / "no-folder" / "standin.log", 1000, 1, false, error));
    EXPECT_NE(error.find("no-folder"), std::string::npos) << error;
}

}  // namespace
}  // namespace standin::testing
