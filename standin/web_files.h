// The app built for the browser, served from one folder on the service's own address, so that
// the page, its script, its WebAssembly, fonts and pictures come from the same origin as the
// operations and the app makes no cross-origin request.
//
// A request path is taken apart before it touches the file system: only letters, digits and
// "._-" in each segment, no empty, "." or ".." segment, no segment that starts with a dot (no
// hidden files), and the file found must lie inside the folder once links are followed. "/" and
// a path ending in "/" mean that folder's index.html. Anything else is not found.
//
// Every file is sent with `Cache-Control: no-cache` and an ETag of its size and time: the
// browser asks again each time (answered 304 when nothing changed), so that a rebuilt app is
// seen at once, and the app's service worker keeps its own copy for a start without network.
#pragma once

#include "http_service.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace standin {

// The content type the browser needs for a file of this name (application/wasm for the
// WebAssembly, which the browser compiles while it streams only with that type).
std::string_view web_content_type(std::string_view file_name);

class WebFiles {
public:
    // The folder, which must exist; nothing with `error` set when it does not.
    static std::optional<WebFiles> open(const std::filesystem::path& folder, std::string& error);

    // The reply to GET `path` (without its query); `if_none_match` is the request's header.
    HttpReply get(std::string_view path, std::string_view if_none_match) const;
    // The same for GET or, with `head`, for HEAD: without its body, the body's size announced.
    HttpReply get(std::string_view path, std::string_view if_none_match, bool head) const;

    const std::filesystem::path& folder() const { return folder_; }

private:
    explicit WebFiles(std::filesystem::path folder) : folder_(std::move(folder)) {}
    // The file inside the folder that `path` names, or nothing.
    std::optional<std::filesystem::path> resolve(std::string_view path) const;

    std::filesystem::path folder_;  // canonical
};

}  // namespace standin
