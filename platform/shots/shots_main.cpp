// orvani-shots: a tour's screenshots held against their goldens, or kept as the new goldens.
//   orvani-shots compare GOLDENS SHOTS [--channel N] [--share PERCENT]
//   orvani-shots keep SHOTS GOLDENS [--channel N] [--share PERCENT]
//   orvani-shots drawn SHOTS
#include "compare.h"
#include "drawn_text.h"
#include "html.h"
#include "picture.h"
#include "text_list.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: orvani-shots compare GOLDENS SHOTS [--channel N] [--share PERCENT]\n"
    "       orvani-shots keep SHOTS GOLDENS [--channel N] [--share PERCENT]\n"
    "       orvani-shots drawn SHOTS\n"
    "compare: every NAME.png of the folder SHOTS (a tour's screenshots) is held against GOLDENS/NAME.png;\n"
    "  a pixel differs when a channel is more than N levels apart (default 3), and a shot fails when\n"
    "  PERCENT of its pixels or more differ (default 0.2). Beside a failing shot go NAME.diff.png\n"
    "  (the differing pixels in red) and NAME.side.png (golden | now | diff), linked from the\n"
    "  contact sheet SHOTS/index.html. Exit status 1 when a shot fails or a golden has no shot.\n"
    "keep: the shots become the goldens: each one that fails its golden (or has none) is written into\n"
    "  GOLDENS (made if missing) with the strongest compression, and goldens without a shot removed.\n"
    "drawn: every NAME.texts.json of the folder SHOTS (the texts that NAME.png must show, as a tour driver\n"
    "  listed them) is checked on NAME.png: each text's box must hold pixels of its colour. Exit status 1\n"
    "  when a text is not drawn, lies outside the screen, or a list or its shot cannot be read.\n";

int usage(const std::string& problem) {
    std::fprintf(stderr, "orvani-shots: %s\n%s", problem.c_str(), kUsage);
    return 2;
}

bool endsWith(const std::string& name, const std::string& tail) {
    return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

bool isMadeHere(const std::string& name) {
    return endsWith(name, ".diff.png") || endsWith(name, ".side.png");
}

// The names (without .png) of a folder's screenshots, sorted.
std::vector<std::string> shotNames(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string file = entry.path().filename().string();
        if (entry.is_regular_file() && entry.path().extension() == ".png" && !isMadeHere(file))
            names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct Failure {
    std::string name;
    std::string why;
    bool pictures = false;  // NAME.diff.png and NAME.side.png written
};

// Each failing shot's figure on the contact sheet links its side-by-side, and a list of the
// failures, under `heading`, stands above the shots.
void linkFromSheet(const fs::path& shots, const std::vector<Failure>& failures, const std::string& heading) {
    const fs::path sheet = shots / "index.html";
    std::ifstream in(sheet, std::ios::binary);
    if (!in) return;
    std::stringstream read;
    read << in.rdbuf();
    std::string page = read.str();
    std::string summary = "<div class=\"goldens\" style=\"background:#fdd;padding:8px\"><b>" +
                          shots::escapeHtml(heading) + "</b><ul>\n";
    for (const Failure& f : failures) {
        const std::string name = shots::escapeHtml(f.name);
        summary += "<li>" + name + ": " + shots::escapeHtml(f.why);
        if (f.pictures)
            summary += " (<a href=\"" + name + ".side.png\">golden | now | diff</a>, <a href=\"" + name +
                       ".diff.png\">diff</a>)";
        summary += "</li>\n";
        const std::string figure = "<img src=\"" + name + ".png\" alt=\"" + name + ".png\"></a>\n";
        if (const auto at = page.find(figure); at != std::string::npos && f.pictures)
            page.insert(at + figure.size(), "<a href=\"" + name + ".side.png\" style=\"color:#c00\"><b>differs from its golden</b>: golden | now | diff</a>\n");
    }
    summary += "</ul></div>\n";
    if (const auto at = page.find("<div class=\"shots\">"); at != std::string::npos) page.insert(at, summary);
    std::ofstream out(sheet, std::ios::binary | std::ios::trunc);
    out << page;
}

int compareFolders(const fs::path& goldens, const fs::path& shots, const shots::Tolerance& tolerance) {
    const std::vector<std::string> shotList = shotNames(shots);
    const std::vector<std::string> goldenList = shotNames(goldens);
    if (goldenList.empty()) {
        std::fprintf(stderr, "orvani-shots: no goldens in %s\n", goldens.c_str());
        return 1;
    }
    std::vector<Failure> failures;
    for (const std::string& name : shotList) {
        const fs::path goldenFile = goldens / (name + ".png");
        if (!fs::exists(goldenFile)) {
            failures.push_back({name, "has no golden"});
            continue;
        }
        std::string error;
        const auto golden = shots::readPng(goldenFile, error);
        const auto now = golden ? shots::readPng(shots / (name + ".png"), error) : std::nullopt;
        if (!now) {
            failures.push_back({name, error});
            continue;
        }
        const shots::Comparison c = shots::compare(*golden, *now, tolerance);
        if (c.passes) continue;
        const shots::Picture diff = shots::diffPicture(*golden, *now, tolerance);
        const shots::Picture side = shots::sideBySide({&*golden, &*now, &diff});
        std::string problem = shots::writePng(shots / (name + ".diff.png"), diff);
        if (problem.empty()) problem = shots::writePng(shots / (name + ".side.png"), side);
        failures.push_back({name, c.describe() + (problem.empty() ? "" : "; " + problem), problem.empty()});
    }
    const std::set<std::string> taken(shotList.begin(), shotList.end());
    for (const std::string& name : goldenList)
        if (!taken.count(name)) failures.push_back({name, "has a golden but the tour took no such shot"});

    for (const Failure& f : failures) {
        std::printf("golden: %s: %s%s\n", f.name.c_str(), f.why.c_str(),
                    f.pictures ? (" (see " + (shots / (f.name + ".side.png")).string() + ")").c_str() : "");
    }
    if (!failures.empty())
        linkFromSheet(shots, failures, std::to_string(failures.size()) + " shots differ from their goldens");
    std::printf("golden: %zu of %zu shots as their goldens (each channel within %d, fewer than %.3g %% beyond)\n",
                shotList.size() - std::min(shotList.size(), failures.size()), shotList.size(), tolerance.channel,
                tolerance.share * 100);
    return failures.empty() ? 0 : 1;
}

std::optional<std::string> readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream read;
    read << in.rdbuf();
    return read.str();
}

int checkTexts(const fs::path& shots) {
    std::vector<std::string> lists;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(shots, error)) {
        const std::string file = entry.path().filename().string();
        if (entry.is_regular_file() && endsWith(file, ".texts.json"))
            lists.push_back(file.substr(0, file.size() - std::string(".texts.json").size()));
    }
    std::sort(lists.begin(), lists.end());
    if (lists.empty()) {
        std::fprintf(stderr, "orvani-shots: no NAME.texts.json in %s\n", shots.c_str());
        return 1;
    }
    std::vector<Failure> failures;
    size_t checked = 0;
    for (const std::string& name : lists) {
        std::string problem;
        const auto json = readText(shots / (name + ".texts.json"));
        const auto texts = json ? shots::textsFromJson(*json, problem) : std::nullopt;
        const auto picture = texts ? shots::readPng(shots / (name + ".png"), problem) : std::nullopt;
        if (!picture) {
            failures.push_back({name, json ? problem : "cannot read " + name + ".texts.json"});
            continue;
        }
        for (const shots::DrawnText& text : *texts) {
            ++checked;
            if (text.box.empty())
                failures.push_back({name, text.what + " lies partly outside the screen"});
            else if (auto why = shots::checkDrawn(*picture, text))
                failures.push_back({name, *why});
        }
    }
    for (const Failure& f : failures) std::printf("drawn: %s: %s\n", f.name.c_str(), f.why.c_str());
    if (!failures.empty())
        linkFromSheet(shots, failures, std::to_string(failures.size()) + " texts are not drawn as the tour listed them");
    std::printf("drawn: %zu of %zu texts drawn in %zu shots\n", checked - std::min(checked, failures.size()), checked,
                lists.size());
    return failures.empty() ? 0 : 1;
}

int keep(const fs::path& shots, const fs::path& goldens, const shots::Tolerance& tolerance) {
    const std::vector<std::string> names = shotNames(shots);
    if (names.empty()) {
        std::fprintf(stderr, "orvani-shots: no shots in %s\n", shots.c_str());
        return 1;
    }
    std::error_code error;
    fs::create_directories(goldens, error);
    const std::set<std::string> taken(names.begin(), names.end());
    for (const std::string& name : shotNames(goldens))
        if (!taken.count(name)) fs::remove(goldens / (name + ".png"), error);
    int written = 0;
    for (const std::string& name : names) {
        std::string problem;
        const auto picture = shots::readPng(shots / (name + ".png"), problem);
        // A golden that the shot still passes stays as it is: no churn of anti-aliasing.
        std::string ignored;
        const auto golden = picture ? shots::readPng(goldens / (name + ".png"), ignored) : std::nullopt;
        if (golden && shots::compare(*golden, *picture, tolerance).passes) continue;
        ++written;
        if (picture) problem = shots::writePng(goldens / (name + ".png"), *picture);
        if (!problem.empty()) {
            std::fprintf(stderr, "orvani-shots: %s\n", problem.c_str());
            return 1;
        }
    }
    std::printf("golden: %d of %zu shots written into %s (the others pass their goldens)\n", written, names.size(),
                goldens.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (std::find(args.begin(), args.end(), "--help") != args.end()) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args.empty()) return usage("no command");
    shots::Tolerance tolerance;
    std::vector<std::string> folders;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--channel" || a == "--share") {
            if (i + 1 >= args.size()) return usage(a + " needs a value");
            char* end = nullptr;
            const double value = std::strtod(args[++i].c_str(), &end);
            if (*end || value < 0 || (a == "--channel" && value > 255) || (a == "--share" && value > 100))
                return usage("bad value for " + a + ": " + args[i]);
            if (a == "--channel")
                tolerance.channel = static_cast<int>(value);
            else
                tolerance.share = value / 100;
        } else if (a.rfind("--", 0) == 0) {
            return usage("unknown option " + a);
        } else {
            folders.push_back(a);
        }
    }
    if (args[0] == "drawn") {
        if (folders.size() != 1) return usage("drawn takes one folder");
        return checkTexts(folders[0]);
    }
    if (folders.size() != 2) return usage("two folders are needed");
    if (args[0] == "compare") return compareFolders(folders[0], folders[1], tolerance);
    if (args[0] == "keep") return keep(folders[0], folders[1], tolerance);
    return usage("unknown command " + args[0]);
}
