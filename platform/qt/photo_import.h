// A picture from the desktop's photo library made into what a phone's library hands an app:
// decoded the way up that its EXIF orientation says, scaled so that its longer side is at most
// 1280 pixels, and written as a JPEG. Anything that is no usable picture is refused with the
// reason, before a pixel is decoded when the header already tells: a file that is missing,
// unreadable or empty, no picture, or one that would decode to more than 100 million pixels.
//
// Slow for big photos and touching nothing but its two files: it runs off the event thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace qtplatform {

constexpr int kPhotoLongestSide = 1280;
constexpr std::int64_t kPhotoMostPixels = 100'000'000;
// Qt's ceiling for one decoded picture, in megabytes: the largest picture taken, four bytes a
// pixel. It applies to every picture that Qt reads in this process; set it on the event thread
// before anything is read (the photo library does, photo_library.cpp).
constexpr int kImageAllocationLimitMb = 400;
void limitImageAllocation();

struct PhotoImport {
    bool ok = false;
    std::string why;  // when not ok
};

// Writes `target` (replacing it whole, never half) from the picture in `source`.
PhotoImport importPhoto(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace qtplatform
