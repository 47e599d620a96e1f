// Files of the app's folders: the caches folder that each launch empties, and tests for files.
#pragma once

#include "engine/platform.h"

#include <optional>
#include <string>

namespace orvani::lib_util {

// The file in the caches folder that the photo-library picker writes the chosen photo to.
inline constexpr const char* kPhotoSelectionFile = "select-photo.jpg";

// Deletes every file directly in the caches folder, logging "<name> removed" or
// "Error removing file: <name>:<reason>" and going on; folders and their contents stay.
void deleteAllFile(engine::Platform& platform);

// True when the named file in the folder (the package when none is given) can be opened for
// reading.
bool fileExists(const engine::Platform& platform, const std::string& name,
                std::optional<engine::Folder> folder = std::nullopt);

// True for a name that stays inside the folder it is looked up in: not empty, not "." or "..",
// without a folder separator. Names that come from the service are checked with it before any
// file is written under them.
bool isPlainFileName(const std::string& name);

// Removes the photo-selection file (or the named scratch file of a flow that has its own) when it
// is there, so that its presence after the picker closes means a photo was chosen. Called just
// before the picker opens.
void clearPhotoCache(engine::Platform& platform, const std::string& scratch = kPhotoSelectionFile);

}  // namespace orvani::lib_util
