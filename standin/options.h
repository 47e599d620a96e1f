// The command line of orvani-standin.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace standin {

struct Options {
    int port = 8443;
    std::filesystem::path data_dir = "standin-data";
    std::filesystem::path certs_dir;  // empty: the data folder
    std::filesystem::path web_dir;    // empty: no web app served
    std::string address = "127.0.0.1";
    bool seed_demo = false;
    std::optional<int> album_photos;  // the demo album's size, when not the usual
    bool help = false;
};

// The options, or nothing with `error` set when the command line is wrong.
std::optional<Options> parse_options(int argc, char** argv, std::string& error);

extern const char* const kUsage;

}  // namespace standin
