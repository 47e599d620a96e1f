// The picture folder: uploads are stored under names the service makes up, and served by
// plain GET (the app's download facility sends no headers, so no key is asked for there).
//
// A name must match `^[A-Za-z0-9_-]{1,64}\.(jpg|png)$` before it touches the file system:
// no slash, no "..", nothing that leads out of the folder. The client's own file name is
// never used.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace standin {

bool valid_picture_name(std::string_view name);

inline constexpr std::size_t kMaxPictureBytes = 8 * 1024 * 1024;

enum class PictureKind { Jpeg, Png };

// The kind of picture the bytes hold, by their signature; nothing when neither.
std::optional<PictureKind> picture_kind(std::string_view bytes);

// A new random name for an uploaded picture: "p" + 32 hex digits + ".jpg" or ".png". With
// ORVANI_STANDIN_PICTURE_NAMES=numbered in the environment (for tours whose screenshots show
// the names), the 32 digits count the uploads from 1 instead.
std::string new_picture_name(PictureKind kind);

class Pictures {
public:
    explicit Pictures(std::filesystem::path folder);

    // "https://localhost:PORT/pictures/"; set once the port is known, before serving.
    void set_base_url(std::string base_url) { base_url_ = std::move(base_url); }
    // The address of a stored picture; empty for an empty or invalid name.
    std::string url(std::string_view name) const;

    bool exists(std::string_view name) const;
    std::optional<std::string> read(std::string_view name) const;
    // Writes a picture under a chosen (valid) name, replacing any earlier one; readable by
    // the owner only.
    bool store_as(std::string_view name, std::string_view bytes);
    // Deletes a stored picture (a valid name); nothing happens when there is none.
    void remove(std::string_view name);

private:
    std::filesystem::path folder_;
    std::string base_url_;
};

}  // namespace standin
