// What the app asked of the fake platform, kept for the test to check.
#pragma once

#include "engine/json.h"
#include "engine/platform.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fake {

// The one file part of a multipart upload.
struct RecordedUpload {
    std::string fieldName;
    std::string fileName;
    std::string contentType;
    std::optional<std::string> bytes;  // as read when the request was made; nothing if unreadable
};

struct RecordedRequest {
    double time = 0;  // on the virtual clock
    std::string url;
    std::string method;
    std::vector<engine::HttpHeader> headers;
    std::string body;
    std::optional<engine::Json> json;  // the body decoded, when it is JSON
    std::optional<int> timeoutMs;
    std::optional<RecordedUpload> upload;

    // The value of the first header of that name, compared without regard to case.
    std::optional<std::string> header(std::string_view name) const;
};

struct RecordedDownload {
    double time = 0;
    std::string url;
    std::string fileName;
};

struct RecordedAlert {
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
    // The buttons that Escape and Enter would choose, when the app named them.
    std::optional<size_t> cancelButton;
    std::optional<size_t> defaultButton;
    bool open = true;
    std::optional<int> chosen;  // the button index the test answered with
};

struct RecordedPhotoPick {
    engine::Folder folder = engine::Folder::Caches;
    std::string fileName;  // where the app asked the picture to be written
};

}  // namespace fake
