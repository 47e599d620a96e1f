// A tour's screenshots at a glance: index.html beside them, every screenshot in the order it was
// taken with the tour line that took it and the scene it shows, and at the end how the tour
// ended. It is one self-contained page (the pictures by their relative file names), written
// anew after each screenshot, so that it opens in any browser without a server and still shows
// what a tour took before it failed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tour {

class ContactSheet {
public:
    struct Shot {
        std::string file;   // the picture's name inside the folder
        int line = 0;       // the tour line that took it
        std::string command;
        std::string scene;
    };

    explicit ContactSheet(std::filesystem::path folder) : folder_(std::move(folder)) {}

    std::filesystem::path path() const { return folder_ / "index.html"; }
    // Empty on success, otherwise why the page could not be written.
    std::string add(Shot shot);
    // How the tour ended ("done", or the failing line and why), below the pictures.
    std::string finish(const std::string& ending);

private:
    std::string write() const;

    std::filesystem::path folder_;
    std::vector<Shot> shots_;
    std::string ending_;
};

// The text with &, <, > and " written as HTML entities.
std::string escapeHtml(const std::string& text);

}  // namespace tour
