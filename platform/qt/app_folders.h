// The app's folders on the desktop, under Qt's standard locations for "orvani-agent"
// (XDG_DATA_HOME and XDG_CACHE_HOME move them, e.g. for a clean run):
//   documents  <app data>/Documents   (the store; kept)
//   caches     <cache location>       (pictures; the app empties it at launch)
//   package    the read-only files of the app (assets/...)
//   ready-made <app data>/Ready-made  (pictures as the first frame draws them: ready_made.h; made
//              when first written)
// and the device identifier, made once and kept in <app data>/device-id.
// They hold the agent's mobile number, the device identifier and the pictures of shops and ID
// cards: the folders are the owner's only (0700) and so is every file in them (0600), also
// when they were made by an earlier version with looser modes.
#pragma once

#include <filesystem>
#include <string>

namespace qtplatform {

struct AppFolders {
    std::filesystem::path documents;
    std::filesystem::path caches;
    std::filesystem::path package;
    std::filesystem::path readyMade;  // none: nothing is kept ready-made

    // Reads the standard locations (QCoreApplication's name must be set), creates the
    // writable folders when they are missing and makes them and what they hold the owner's only.
    static AppFolders standard(std::filesystem::path package);
};

// The identifier kept in `file`; a new random one is written there when it is missing.
std::string deviceIdentifier(const std::filesystem::path& file);

}  // namespace qtplatform
