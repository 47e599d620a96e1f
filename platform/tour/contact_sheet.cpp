#include "contact_sheet.h"

#include "platform/shots/html.h"

#include <fstream>

namespace tour {

std::string escapeHtml(const std::string& text) { return shots::escapeHtml(text); }

std::string ContactSheet::add(Shot shot) {
    shots_.push_back(std::move(shot));
    return write();
}

std::string ContactSheet::finish(const std::string& ending) {
    ending_ = ending;
    return write();
}

std::string ContactSheet::write() const {
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    std::ofstream out(path(), std::ios::binary | std::ios::trunc);
    out << "<!DOCTYPE html>\n<html lang=\"th\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<title>Tour screenshots</title>\n<style>\n"
           "body { font-family: sans-serif; margin: 16px; background: #f2f2f2; }\n"
           ".shots { display: flex; flex-wrap: wrap; gap: 16px; }\n"
           "figure { margin: 0; width: 240px; }\n"
           "figure img { width: 240px; border: 1px solid #999; background: #000; }\n"
           "figcaption { font-size: 13px; margin-top: 4px; }\n"
           ".scene { color: #555; }\n"
           "</style>\n</head>\n<body>\n<h1>Tour screenshots</h1>\n<div class=\"shots\">\n";
    for (size_t i = 0; i < shots_.size(); ++i) {
        const Shot& shot = shots_[i];
        const std::string file = escapeHtml(shot.file);
        out << "<figure id=\"shot-" << i + 1 << "\">\n<a href=\"" << file << "\"><img src=\"" << file << "\" alt=\""
            << file << "\"></a>\n<figcaption><b>" << i + 1 << ". " << file << "</b><br>line " << shot.line << ": "
            << escapeHtml(shot.command) << "<br><span class=\"scene\">scene " << escapeHtml(shot.scene)
            << "</span></figcaption>\n</figure>\n";
    }
    out << "</div>\n";
    if (!ending_.empty()) out << "<p class=\"ending\">" << escapeHtml(ending_) << "</p>\n";
    out << "</body>\n</html>\n";
    out.close();
    return out ? std::string() : "cannot write " + path().string();
}

}  // namespace tour
