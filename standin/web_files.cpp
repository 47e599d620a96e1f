#include "web_files.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <utility>

namespace standin {

namespace {

bool ends_with(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool segment_ok(std::string_view segment) {
    if (segment.empty() || segment.front() == '.') return false;
    for (char c : segment) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letter && c != '.' && c != '_' && c != '-') return false;
    }
    return true;
}

HttpReply not_found() {
    return HttpReply{404, "text/plain; charset=utf-8", "not found\n", {{"X-Content-Type-Options", "nosniff"}}};
}

}  // namespace

std::string_view web_content_type(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 19> kTypes{{
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json; charset=utf-8"},
        {".webmanifest", "application/manifest+json; charset=utf-8"},
        {".map", "application/json; charset=utf-8"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".ttf", "font/ttf"},
        {".otf", "font/otf"},
        {".woff", "font/woff"},
        {".woff2", "font/woff2"},
        {".txt", "text/plain; charset=utf-8"},
        {".tour", "text/plain; charset=utf-8"},
    }};
    for (const auto& [extension, type] : kTypes)
        if (ends_with(name, extension)) return type;
    return "application/octet-stream";
}

std::optional<WebFiles> WebFiles::open(const std::filesystem::path& folder, std::string& error) {
    std::error_code fs_error;
    auto canonical = std::filesystem::canonical(folder, fs_error);
    if (fs_error || !std::filesystem::is_directory(canonical, fs_error)) {
        error = "no folder " + folder.string() + " to serve the web app from";
        return std::nullopt;
    }
    return WebFiles(std::move(canonical));
}

std::optional<std::filesystem::path> WebFiles::resolve(std::string_view path) const {
    if (path.empty() || path.front() != '/') return std::nullopt;
    std::filesystem::path file = folder_;
    std::string_view rest = path.substr(1);
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        if (!segment_ok(segment)) return std::nullopt;
        file /= std::string(segment);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (slash != std::string_view::npos && rest.empty()) break;
    }
    if (path.back() == '/') file /= "index.html";
    // Links are followed: what they lead to must still be inside the folder.
    std::error_code fs_error;
    auto real = std::filesystem::canonical(file, fs_error);
    if (fs_error || !std::filesystem::is_regular_file(real, fs_error)) return std::nullopt;
    const auto inside = real.lexically_relative(folder_);
    if (inside.empty() || *inside.begin() == "..") return std::nullopt;
    return real;
}

HttpReply WebFiles::get(std::string_view path, std::string_view if_none_match, bool head) const {
    HttpReply reply = get(path, if_none_match);
    if (head && reply.status != 304) {
        reply.head_of = reply.body.size();
        reply.body.clear();
    }
    return reply;
}

HttpReply WebFiles::get(std::string_view path, std::string_view if_none_match) const {
    auto file = resolve(path);
    if (!file) return not_found();
    std::error_code fs_error;
    const auto size = std::filesystem::file_size(*file, fs_error);
    const auto time = std::filesystem::last_write_time(*file, fs_error);
    if (fs_error) return not_found();
    char tag[64];
    std::snprintf(tag, sizeof tag, "\"%llx-%llx\"", static_cast<unsigned long long>(size),
                  static_cast<unsigned long long>(time.time_since_epoch().count()));
    HttpReply reply{200, std::string(web_content_type(file->filename().string())), {},
                    {{"Cache-Control", "no-cache"}, {"ETag", tag}, {"X-Content-Type-Options", "nosniff"}}};
    if (if_none_match == tag) {
        reply.status = 304;
        return reply;
    }
    std::ifstream in(*file, std::ios::binary);
    reply.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) return not_found();
    return reply;
}

}  // namespace standin
