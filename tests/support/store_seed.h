// Puts rows into the app's store file before launch, the way an earlier run (or an earlier
// version of the app) would have left them.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace testkit {

// Writes each row into the table data(key PRIMARY KEY, value) of the SQLite file, creating both
// when missing. Throws std::runtime_error when the file cannot be written.
void seedStore(const std::filesystem::path& file, const std::map<std::string, std::string>& rows);

}  // namespace testkit
