#include "editshop_choosers.h"

#include "app/app.h"
#include "app/json_read.h"
#include "app/lib_util/picker_wheels.h"
#include "app/service_alert.h"
#include "editshop_visit.h"

#include <array>

namespace orvani {

namespace {

using engine::Json;

constexpr double kLoadedFaint = 0.5;
// The placeholders that a new province or sub-province puts back.
constexpr double kClearedFaint = 0.2;

using ListOperation = void (Api::*)(const Json&, ReplyCallback);

struct Chooser {
    Section section;
    const char* placeholder;
    std::string ShopForm::*name;
    Json ShopForm::*id;         // nullptr for the discount
    ListOperation list;         // nullptr for the discount
    const char* shownField;     // of the list's records
};

constexpr std::array<Chooser, 5> kChoosers{{
    {Section::Category, "เลือกหมวดหมู่", &ShopForm::cateName, &ShopForm::cateId, &Api::categorylist, "cateName"},
    {Section::Province, "เลือกจังหวัด", &ShopForm::provinceName, &ShopForm::shopProvinceId, &Api::provincelist,
     "provinceName"},
    {Section::Subprovince, "เลือกอำเภอ", &ShopForm::subProvinceName, &ShopForm::shopSubprovinceId,
     &Api::subprovincelist, "subprovinceName"},
    {Section::District, "เลือกตำบล", &ShopForm::districtName, &ShopForm::shopDistrictId, &Api::districtlist,
     "districtName"},
    {Section::Discount, "", &ShopForm::shopDiscount, nullptr, nullptr, "discount"},
}};

const Chooser& chooserOf(Section section) {
    for (const Chooser& chooser : kChoosers)
        if (chooser.section == section) return chooser;
    return kChoosers.back();
}

// The discount percentages that the service accepts, with the identifiers of its table.
Json discountRecords() {
    Json records = Json::array();
    for (int i = 0; i < 9; ++i) records.push_back({{"id", i + 2}, {"discount", 10 + 5 * i}});
    return records;
}

// The records of a list reply; a single record that came without its list counts as a list of one.
// The lists of a chooser are short, and the wheels keep them as the app's own JSON.
Json recordsOf(const json::Value& reply) {
    const json::Value info = json::field(reply, "returnInfo");
    if (info.is_array()) return info.toJson();
    if (info.is_object()) return Json::array({info.toJson()});
    return Json::array();
}

std::vector<std::string> entriesOf(const Json& records, const char* shownField) {
    std::vector<std::string> entries;
    for (const Json& record : records)
        if (auto entry = json::text(json::field(record, shownField))) entries.push_back(*entry);
    return entries;
}

void clearChoice(ShopEditor& e, const Chooser& chooser) {
    e.form.*chooser.name = "";
    e.form.*chooser.id = "";
    e.showChoice(chooser.section, "", chooser.placeholder, kClearedFaint);
}

void apply(ShopEditor& e, const Chooser& chooser, const std::string& entry, const Json& id) {
    e.form.*chooser.name = entry;
    if (chooser.id) e.form.*chooser.id = setOrEmpty(id);
    e.showChoice(chooser.section, entry, chooser.placeholder, kLoadedFaint);
    if (chooser.section == Section::Province) {
        clearChoice(e, chooserOf(Section::Subprovince));
        clearChoice(e, chooserOf(Section::District));
        e.provinceMark = isSet(id);
        e.subprovinceMark = false;
    } else if (chooser.section == Section::Subprovince) {
        clearChoice(e, chooserOf(Section::District));
        e.subprovinceMark = isSet(id);
    }
}

lib_util::PickerDone whenDone(ShopEditor& e, const Chooser& chooser) {
    return [editor = e.weak_from_this(), &chooser](const std::string& entry, const std::optional<Json>& id) {
        auto e = editor.lock();
        if (!e) return;
        e->releaseForm();
        apply(*e, chooser, entry, id.value_or(Json("")));
    };
}

void openPicker(ShopEditor& e, const Chooser& chooser, const Json& records, const std::vector<std::string>& entries) {
    App& app = e.app;
    engine::Group& top = *e.screen;
    switch (chooser.section) {
        case Section::Category: lib_util::createPickWheelCategory(app, records, entries, top, whenDone(e, chooser)); break;
        case Section::Province: lib_util::createPickWheelProvince(app, records, top, whenDone(e, chooser)); break;
        case Section::Subprovince: lib_util::createPickWheelSubProvince(app, records, top, whenDone(e, chooser)); break;
        case Section::District: lib_util::createPickWheelDistrict(app, records, top, whenDone(e, chooser)); break;
        default: lib_util::createPickWheelDiscount(app, records, top, whenDone(e, chooser)); break;
    }
}

void listArrived(ShopEditor& e, const Chooser& chooser, const Reply& reply) {
    if (!hasCode(reply, "0000")) {
        // Only the category list tells the agent; for the address lists the chooser just does
        // not open. Either way the form is the agent's again.
        if (chooser.section == Section::Category) showServiceFailure(e.app, reply, "แจ้งเตือน", "OK");
        e.releaseForm();
        return;
    }
    const Json records = recordsOf(*reply);
    const std::vector<std::string> entries = entriesOf(records, chooser.shownField);
    // A wheel without rows could only hand back nothing: the chooser stays closed.
    if (entries.empty()) {
        e.releaseForm();
        return;
    }
    openPicker(e, chooser, records, entries);
}

}  // namespace

void showLoadedChoices(ShopEditor& e) {
    for (const Chooser& chooser : kChoosers)
        e.showChoice(chooser.section, e.form.*chooser.name, chooser.placeholder, kLoadedFaint);
}

void openChooser(ShopEditor& e, Section section) {
    const Chooser& chooser = chooserOf(section);
    if (e.chooserOpen) return;
    if (section == Section::Subprovince && !e.provinceMark) return;
    if (section == Section::District && !e.subprovinceMark) return;
    e.holdForm();
    if (!chooser.list) {
        const Json records = discountRecords();
        openPicker(e, chooser, records, entriesOf(records, chooser.shownField));
        return;
    }
    Json request = e.app.api->withMember(Json::object());
    if (section == Section::Subprovince) request["provinceid"] = e.form.shopProvinceId;
    if (section == Section::District) request["subprovinceid"] = e.form.shopSubprovinceId;
    ((*e.app.api).*chooser.list)(request, [editor = e.weak_from_this(), &chooser](const Reply& reply) {
        if (auto e = editor.lock()) listArrived(*e, chooser, reply);
    });
}

}  // namespace orvani
