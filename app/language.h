// The dictionary of texts that several screens share, in Thai and English. A key is looked up
// by walking the entries in order; its first entry counts. A key without an entry, or a
// language other than "th" and "en", gives "No Subject..".
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace orvani {

struct DictEntry {
    std::string_view phase;  // the key
    std::string_view en;
    std::string_view th;
};

// Every entry, in lookup order.
std::span<const DictEntry> dictionaryEntries();

std::string dict(std::string_view key, std::string_view lang);
// The same walk over any list of entries.
std::string lookup(std::span<const DictEntry> entries, std::string_view key, std::string_view lang);

}  // namespace orvani
