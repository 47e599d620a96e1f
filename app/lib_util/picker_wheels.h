// The picker wheels of the shop editor: a dim layer over the whole screen, a one-column wheel
// docked at the bottom and the "ทำเสร็จ" button. Done is the only way out: it reads the row the
// wheel stands on, removes the picker, finds the identifier of that entry among the records
// (the last record whose shown field equals it) and hands both to `done`. One picker is open at
// a time; the editor makes sure of that.
#pragma once

#include "engine/display.h"
#include "engine/json.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvani {
class App;
}

namespace orvani::lib_util {

// The entry chosen, and the identifier of the record that carries it, as text or number the way
// the record has it (none when no record matches, and always none for the discount).
using PickerDone = std::function<void(const std::string& entry, const std::optional<engine::Json>& id)>;

// `records` is the list as the service sent it (any JSON; rows are made only from objects with
// the shown field, as text or number). `parent` is the editor's top group, above its scrolling
// form; the picker is one group added on top of it. A list shorter than the start row starts on
// its last row; an empty one hands back "" and no identifier. Nothing is handed back once the
// parent is gone.
void createPickWheelCategory(App& app, const engine::Json& records, const std::vector<std::string>& entries,
                             engine::Group& parent, PickerDone done);
void createPickWheelProvince(App& app, const engine::Json& records, engine::Group& parent, PickerDone done);
void createPickWheelSubProvince(App& app, const engine::Json& records, engine::Group& parent, PickerDone done);
void createPickWheelDistrict(App& app, const engine::Json& records, engine::Group& parent, PickerDone done);
// The discount records carry `id` and `discount`; the entry handed back is the number as text.
void createPickWheelDiscount(App& app, const engine::Json& records, engine::Group& parent, PickerDone done);

}  // namespace orvani::lib_util
