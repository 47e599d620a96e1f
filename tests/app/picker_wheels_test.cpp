#include "app/app.h"
#include "app/lib_util/picker_wheels.h"
#include "app/theme.h"
#include "tests/support/app_harness.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lib_util = orvani::lib_util;
using testkit::AppHarness;

namespace {

using Open = std::function<void(orvani::App&, const engine::Json&, engine::Group&, lib_util::PickerDone)>;

// Gives one name per record, in order; a record without the field contributes an empty string
// instead of being dropped.
std::vector<std::string> namesOf(const engine::Json& records, const char* field) {
    std::vector<std::string> names;
    for (const auto& record : records) names.push_back(record.value(field, ""));
    return names;
}

// The category picker as the editor opens it, with the entries built from the records.
void openCategory(orvani::App& app, const engine::Json& records, engine::Group& parent, lib_util::PickerDone done) {
    // The category picker takes its entries apart from the records, so this wrapper gives it the
    // same signature as the other pickers and lets it fit Open.
    lib_util::createPickWheelCategory(app, records, namesOf(records, "cateName"), parent, std::move(done));
}

// Identifiers come both as numbers and as text, here 3 beside "5"; the picker is expected to hand
// back text for either.
const engine::Json kCategories = {{{"catId", 3}, {"cateName", "อาหาร"}},
                                  {{"catId", "5"}, {"cateName", "เสื้อผ้า"}},
                                  {{"catId", 8}, {"cateName", "ความงาม"}}};
const engine::Json kProvinces = {{{"provinceId", "10"}, {"provinceName", "กรุงเทพมหานคร"}},
                                 {{"provinceId", "50"}, {"provinceName", "เชียงใหม่"}}};
const engine::Json kSubProvinces = {{{"subprovinceId", 1001}, {"subprovinceName", "พระนคร"}},
                                    {{"subprovinceId", 1002}, {"subprovinceName", "ดุสิต"}}};
const engine::Json kDistricts = {{{"districtId", "100101"}, {"districtName", "พระบรมมหาราชวัง"}},
                                 {{"districtId", "100102"}, {"districtName", "วังบูรพาภิรมย์"}}};

engine::Json discounts() {
    // Nine records: id 2 gives 10, id 3 gives 15, up to id 10 with 50. The id differs from the
    // percentage, so a mix-up of the two would show.
    engine::Json records = engine::Json::array();
    for (int id = 2; id <= 10; ++id) records.push_back({{"id", id}, {"discount", id * 5}});
    return records;
}

// A stand-in for the editor: its top group on the stage over a form that counts its touches,
// and what the picker handed back.
struct Picker : ::testing::Test {
    AppHarness h;
    std::shared_ptr<engine::Group> top;
    int formTouches = 0;
    int handed = 0;
    std::string entry;
    std::optional<engine::Json> id;

    void SetUp() override {
        h.launch();
        // Past the splash and its move to the sign-in screen: touches are ignored during a move.
        h.advance(3500);
        top = engine::newGroup(h.engine().stage());
        const auto& my = h.app().myapp;
        engine::newRect(*top, my.centerX, my.centerY, my.width, my.height)
            ->addTouchListener([this](const engine::TouchEvent& e) {
                if (e.phase == engine::TouchPhase::Began) ++formTouches;
                return true;
            });
    }
    lib_util::PickerDone record() {
        return [this](const std::string& e, const std::optional<engine::Json>& i) {
            ++handed;
            entry = e;
            id = i;
        };
    }
    void open(const Open& picker, const engine::Json& records) {
        picker(h.app(), records, *top, record());
        h.advance(50);
    }
    // One row on per turn of the mouse wheel over the wheel.
    void turn(int rows) {
        const auto& my = h.app().myapp;
        for (int i = 0; i < rows; ++i) h.engine().wheel({.x = my.centerX, .y = my.height - 40, .dy = 32});
        h.advance(1000);
    }
    void done() { h.tapText("ทำเสร็จ"); }
};

}  // namespace

TEST_F(Picker, DimsTheScreenDocksTheWheelAndPlacesDone) {
    open(openCategory, kCategories);
    const auto& my = h.app().myapp;
    // The casts below are unchecked and rely on child order: the form first, the picker second,
    // and the dimming rectangle first within the picker.
    ASSERT_EQ(top->numChildren(), 2u);
    const auto& picker = static_cast<const engine::Group&>(*top->children()[1]);
    const auto& dim = static_cast<const engine::Rect&>(*picker.children().front());
    EXPECT_EQ(dim.fill, engine::Color::black(0.7));
    EXPECT_EQ(dim.stroke, engine::Color::none());
    EXPECT_EQ(dim.contentBounds().width(), my.width);
    EXPECT_EQ(dim.contentBounds().height(), my.height);

    // Of the three categories the middle one is selected at opening, while the other pickers start
    // on their first row.
    const auto start = h.shownText("เสื้อผ้า");
    ASSERT_TRUE(start) << "the category wheel starts on its second entry";
    EXPECT_EQ(start->style().size, 14);
    EXPECT_EQ(start->contentBounds().xMin, 20);
    EXPECT_GE(start->contentBounds().yMin, my.height - 160);
    EXPECT_LE(start->contentBounds().yMax, my.height);

    const auto label = h.shownText("ทำเสร็จ");
    EXPECT_EQ(label->style().size, 16);
    EXPECT_EQ(label->color, orvani::theme::kBrandBlue);
    // The button's face is the first child of the group that holds its label.
    const auto& face = static_cast<const engine::Rect&>(*label->parent()->children().front());
    EXPECT_EQ(face.width, 100);
    EXPECT_EQ(face.height, 35);
    EXPECT_EQ(face.cornerRadius, 4);
    EXPECT_EQ(face.fill, engine::Color::white(0.01));
    // With a width of 100 and a height of 35, the face runs from width - 105 to width - 5 and from
    // height - 155 to height - 120.
    EXPECT_EQ(face.contentBounds().xMax, my.width - 5);
    EXPECT_EQ(face.contentBounds().yMax, my.height - 120);
}

TEST_F(Picker, DoneAtOnceTakesTheStartRowAndItsIdentifier) {
    struct Case { const char* name; Open picker; engine::Json records; const char* entry; std::optional<engine::Json> id; };
    // Each identifier as the record has it: text or number.
    for (const auto& c : std::vector<Case>{
             {"category", openCategory, kCategories, "เสื้อผ้า", "5"},
             {"province", lib_util::createPickWheelProvince, kProvinces, "กรุงเทพมหานคร", "10"},
             {"sub-province", lib_util::createPickWheelSubProvince, kSubProvinces, "พระนคร", 1001},
             {"district", lib_util::createPickWheelDistrict, kDistricts, "พระบรมมหาราชวัง", "100101"},
             {"discount", lib_util::createPickWheelDiscount, discounts(), "10", std::nullopt}}) {
        handed = 0;
        open(c.picker, c.records);
        done();
        EXPECT_EQ(handed, 1) << c.name;
        EXPECT_EQ(entry, c.entry) << c.name;
        EXPECT_EQ(id, c.id) << c.name;
        EXPECT_FALSE(h.shows("ทำเสร็จ")) << c.name << ": at once";
        // Past the moment in which a second tap on Done still reaches nothing.
        h.advance(500);
        EXPECT_EQ(top->numChildren(), 1u) << c.name << ": the picker is gone";
        EXPECT_FALSE(h.shows("ทำเสร็จ")) << c.name;
    }
    EXPECT_TRUE(h.platform().logged("catId: 5")) << "the category's identifier is logged";
}

TEST_F(Picker, TheTurnedWheelGivesItsRowAndTheLastRecordOfThatTextWins) {
    const engine::Json twins = {{{"catId", 1}, {"cateName", "อาหาร"}},
                                {{"catId", 2}, {"cateName", "ร้านกาแฟ"}},
                                {{"catId", 3}, {"cateName", "อาหาร"}}};
    open(openCategory, twins);
    turn(1);
    done();
    EXPECT_EQ(entry, "อาหาร");
    EXPECT_EQ(id, 3);
    EXPECT_TRUE(h.platform().logged("catId: 3"));

}

TEST_F(Picker, TheDiscountWheelOffersTenToFiftyInStepsOfFive) {
    std::vector<std::string> offered;
    // A fresh picker per round starts at 10 again, so the number of turns is the row index. Nine
    // entries have indexes 0 to 8; the round with nine turns goes past the end and stays on 50.
    for (int rows = 0; rows < 10; ++rows) {
        open(lib_util::createPickWheelDiscount, discounts());
        turn(rows);
        done();
        EXPECT_EQ(id, std::nullopt);
        offered.push_back(entry);
    }
    EXPECT_EQ(offered, (std::vector<std::string>{"10", "15", "20", "25", "30", "35", "40", "45", "50", "50"}))
        << "each percentage as text, and the wheel ends at the last";
}

TEST_F(Picker, ShortOrOddListsNeverFail) {
    struct Case { const char* name; Open picker; engine::Json records; const char* entry; std::optional<engine::Json> id; };
    for (const auto& c : std::vector<Case>{
             {"no categories", openCategory, engine::Json::array(), "", std::nullopt},
             {"one category", openCategory, {{{"catId", 4}, {"cateName", "อาหาร"}}}, "อาหาร", 4},
             {"no provinces", lib_util::createPickWheelProvince, engine::Json::array(), "", std::nullopt},
             {"no list at all", lib_util::createPickWheelDistrict, engine::Json("0010"), "", std::nullopt},
             {"records without the field", lib_util::createPickWheelProvince,
              {{{"provinceId", 1}}, "text", nullptr, {{"provinceId", 2}, {"provinceName", 77}}}, "77", 2},
             {"identifier missing", lib_util::createPickWheelSubProvince,
              {{{"subprovinceName", "พระนคร"}, {"subprovinceId", {1}}}}, "พระนคร", std::nullopt}}) {
        handed = 0;
        ASSERT_NO_THROW(open(c.picker, c.records)) << c.name;
        done();
        EXPECT_EQ(handed, 1) << c.name;
        EXPECT_EQ(entry, c.entry) << c.name;
        EXPECT_EQ(id, c.id) << c.name;
    }
    EXPECT_TRUE(h.platform().logged("catId: none"));
}

TEST_F(Picker, TheFormTakesNoTouchWhileThePickerIsOpen) {
    open(lib_util::createPickWheelProvince, kProvinces);
    // One tap lands on the dimmed area and the next in the strip at the bottom; neither may reach
    // the form or close the picker.
    h.tapAt(h.app().myapp.centerX, 100);
    h.tapAt(10, h.app().myapp.height - 10);
    EXPECT_EQ(formTouches, 0);
    EXPECT_EQ(handed, 0) << "only Done closes the picker";
    done();
    // The same tap as before now counts, which shows that the open picker held it back.
    h.tapAt(h.app().myapp.centerX, 100);
    EXPECT_EQ(formTouches, 1);
}

TEST_F(Picker, LeavingTheScreenWithThePickerOpenHandsNothingBack) {
    open(openCategory, kCategories);
    // Removing the parent takes the picker along. The second that follows would let a late
    // callback show itself.
    top->removeSelf();
    h.advance(1000);
    EXPECT_FALSE(h.shows("ทำเสร็จ"));
    EXPECT_EQ(handed, 0);
}

// A double tap on Done: the second tap comes where Done was, on the form, and there it would
// open the same chooser again (in the editor, the field under Done). It reaches nothing; a
// later tap there, or one elsewhere at once, reaches the form.
TEST_F(Picker, TheSecondTapOfADoubleTapOnDoneReachesNothing) {
    const auto& my = h.app().myapp;
    const double doneX = my.width - 5 - 50, doneY = my.height - 120 - 17;
    open(lib_util::createPickWheelProvince, kProvinces);
    done();
    ASSERT_EQ(handed, 1);
    h.advance(80);
    h.tapAt(doneX, doneY);
    EXPECT_EQ(formTouches, 0) << "the second tap of the double tap";
    h.tapAt(20, doneY);
    EXPECT_EQ(formTouches, 1) << "a tap beside where Done was";
    h.advance(500);
    h.tapAt(doneX, doneY);
    EXPECT_EQ(formTouches, 2) << "a tap there a moment later";
    EXPECT_EQ(handed, 1);
    EXPECT_EQ(top->numChildren(), 1u) << "nothing of the picker is left";
}
