#include "picker_wheels.h"

#include "app/app.h"
#include "app/json_read.h"
#include "app/theme.h"
#include "engine/widgets/button.h"
#include "engine/widgets/picker_wheel.h"

#include <algorithm>

namespace orvani::lib_util {

namespace {

constexpr double kWheelHeight = 160;
constexpr double kDoneWidth = 100;
constexpr double kDoneHeight = 35;
constexpr double kDoneRight = 5;
constexpr double kDoneBottom = 120;

// Which field of a record the wheel shows, which one identifies it, and where the wheel starts.
struct Picker {
    // Read by shownEntries to fill the rows and by identifierOf to find the record again.
    const char* shown;
    const char* id;  // nullptr: the entry itself is what the editor needs
    std::size_t startRow;
    bool logsId;
};

// Rows count from 0, so a category list of three entries opens on its second one, while a list of
// one entry is held to row 0.
constexpr Picker kCategory{"cateName", "catId", 1, true};
constexpr Picker kProvince{"provinceName", "provinceId", 0, false};
constexpr Picker kSubProvince{"subprovinceName", "subprovinceId", 0, false};
constexpr Picker kDistrict{"districtName", "districtId", 0, false};
constexpr Picker kDiscount{"discount", nullptr, 0, false};

// Records without a usable shown field are skipped, so row numbers and record positions can drift
// apart: with the second of three records skipped, row 1 shows the third record. A row number must
// therefore not be used as an index into the records.
std::vector<std::string> shownEntries(const engine::Json& records, const char* shown) {
    std::vector<std::string> entries;
    if (!records.is_array()) return entries;
    for (const auto& record : records)
        if (auto entry = json::text(json::field(record, shown))) entries.push_back(*entry);
    return entries;
}

// The identifier of the last record that shows the entry.
std::optional<engine::Json> identifierOf(const engine::Json& records, const Picker& picker, const std::string& entry) {
    std::optional<engine::Json> id;
    if (!picker.id || !records.is_array()) return id;
    for (const auto& record : records) {
        if (json::text(json::field(record, picker.shown)) != entry) continue;
        const engine::Json& found = json::field(record, picker.id);
        id = found.is_string() || found.is_number() ? std::optional<engine::Json>(found) : std::nullopt;
    }
    return id;
}

void open(App& app, const engine::Json& records, std::vector<std::string> entries, engine::Group& parent,
          const Picker& picker, PickerDone done) {
    const MyApp& my = app.myapp;
    // The dim layer, the wheel and the Done button, from bottom to top, go away together.
    auto group = engine::newGroup(parent);

    // Takes every touch, so that the form beneath takes none while the picker is open.
    auto dim = engine::newRect(*group, my.centerX, my.centerY, my.width, my.height);
    dim->fill = engine::Color::black(0.7);
    dim->addTouchListener([](const engine::TouchEvent&) { return true; });

    // A list shorter than the start row starts on its last row; an empty one selects nothing.
    const std::size_t startRow = entries.empty() ? 0 : std::min(picker.startRow, entries.size() - 1);
    const engine::PickerWheel wheel = engine::newPickerWheel(app.engine, *group,
                                                             {.left = 0,
                                                              .top = my.height - kWheelHeight,
                                                              .width = my.width,
                                                              .height = kWheelHeight,
                                                              .rowHeight = 32,
                                                              .fontSize = 14,
                                                              .textInset = 20,
                                                              .rows = std::move(entries),
                                                              .startRow = startRow});

    const double doneX = my.width - kDoneRight - kDoneWidth / 2;
    const double doneY = my.height - kDoneBottom - kDoneHeight / 2;
    auto onDone = [&app, records, picker, done = std::move(done), wheel, picking = engine::weak(group), doneX, doneY] {
        const bool selected = wheel.selectedRow().has_value();
        const std::string entry = selected ? wheel.selectedText() : "";
        const auto id = selected ? identifierOf(records, picker, entry) : std::nullopt;
        std::shared_ptr<engine::Group> parent;
        if (auto shown = picking.lock()) {
            if (shown->parent()) parent = std::static_pointer_cast<engine::Group>(shown->parent()->shared_from_this());
            shown->removeSelf();
        }
        if (picker.logsId) app.log("catId: " + (id ? json::text(*id).value_or("none") : "none"));
        if (done) done(entry, id);
        // The second tap of a double tap on Done would land on whatever lies under it (the very
        // chooser that opened the picker): for a moment, a tap there reaches nothing.
        if (!parent) return;
        auto catcher = engine::newRect(*parent, doneX, doneY, kDoneWidth, kDoneHeight);
        catcher->fill = engine::Color::none();
        catcher->hitTestable = true;
        catcher->addTouchListener([](const engine::TouchEvent&) { return true; });
        app.engine.timers().after(engine::kDoubleTapMs, catcher, [gone = engine::weak(catcher)] {
            if (auto c = gone.lock()) c->removeSelf();
        });
    };
    engine::newButton(app.engine, *group, doneX, doneY,
                      {.label = "ทำเสร็จ",
                       .width = kDoneWidth,
                       .height = kDoneHeight,
                       .cornerRadius = 4,
                       .fill = engine::Color::white(0.01),
                       .fillPressed = engine::Color::white(0.01),
                       .labelColor = theme::kBrandBlue,
                       .labelColorPressed = theme::kBrandBlue,
                       .fontSize = 16,
                       .onRelease = std::move(onDone)});
}

}  // namespace

void createPickWheelCategory(App& app, const engine::Json& records, const std::vector<std::string>& entries,
                             engine::Group& parent, PickerDone done) {
    // The caller supplies the rows here, so an entry gets an identifier only if its text equals
    // the cateName of a record.
    open(app, records, entries, parent, kCategory, std::move(done));
}

void createPickWheelProvince(App& app, const engine::Json& records, engine::Group& parent, PickerDone done) {
    open(app, records, shownEntries(records, kProvince.shown), parent, kProvince, std::move(done));
}

void createPickWheelSubProvince(App& app, const engine::Json& records, engine::Group& parent, PickerDone done) {
    open(app, records, shownEntries(records, kSubProvince.shown), parent, kSubProvince, std::move(done));
}

void createPickWheelDistrict(App& app, const engine::Json& records, engine::Group& parent, PickerDone done) {
    open(app, records, shownEntries(records, kDistrict.shown), parent, kDistrict, std::move(done));
}

void createPickWheelDiscount(App& app, const engine::Json& records, engine::Group& parent, PickerDone done) {
    open(app, records, shownEntries(records, kDiscount.shown), parent, kDiscount, std::move(done));
}

}  // namespace orvani::lib_util
