#include "editshop_form.h"

#include "app/app.h"
#include "app/class/ui.h"
#include "app/json_read.h"
#include "app/lib_util/avatar.h"
#include "app/theme.h"
#include "editshop_choosers.h"
#include "editshop_location.h"
#include "editshop_pictures.h"
#include "editshop_saving.h"
#include "editshop_visit.h"
#include "engine/widgets/button.h"
#include "input_rules.h"
#include "list_kit.h"

namespace orvani {

namespace {

constexpr double kMargin = 15;
constexpr double kLabelSize = 14;
// From the top of a label to the top of its control, so it includes the label's own height.
constexpr double kLabelToControl = 22;
constexpr double kSectionGap = 14;
constexpr double kFieldHeight = 32;
constexpr double kBoxHeight = 70;
constexpr double kValueSize = 14;
constexpr double kValueInset = 5;
constexpr double kFaint = 0.5;
constexpr double kAvatarScale = 0.75;
// The size before scaling; at 0.75 the picture takes 75 on the screen.
constexpr double kAvatarSize = 100;
constexpr double kBottomPadding = 30;

constexpr engine::Color kBoxFill = engine::Color::rgb255(245, 245, 245);
constexpr engine::Color kBoxStroke = engine::Color::rgb255(200, 200, 200);
constexpr engine::Color kGrey = engine::Color::rgb255(150, 150, 150);
constexpr engine::Color kGreen = engine::Color::rgb255(0, 167, 20);

// The defaults describe a one-line field with the ordinary keyboard and no limit, so a call names
// only what differs.
struct InputSpec {
    const char* placeholder;
    engine::Keyboard keyboard = engine::Keyboard::Default;
    size_t limit = 0;  // 0: none
    bool box = false;
};

// The stored name of the ID-card copy, or the faint request for one. A service name is long:
// it keeps to one line beside the button, cut at its end with "…" (the line's style), rather
// than wrapping up into the label.
void showIdCard(engine::Text& line, const std::string& name) {
    line.setText(name.empty() ? "กรุณาแนบไฟล์บัตรประชาชน" : name);
    line.alpha = name.empty() ? kFaint : 1;
}

// A picture that the service has stored becomes the form's file name.
void pictureUploaded(ShopEditor& e, PictureKind kind, const std::string& name) {
    if (kind == PictureKind::ShopPicture) {
        e.form.shopPict = name;
        return;
    }
    e.form.shopIdCardPict = name;
    showIdCard(*e.idCardLine, name);
}

void openAlbum(ShopEditor& e) {
    // The fields' listeners here only move the form for the keyboard and do not store what was
    // typed. The inputs are therefore read before the snapshot is taken.
    e.readInputs();
    engine::Json params = e.form.snapshot(e.shopid);
    // The editor gets this back on the return from the album and scrolls to it once the form has
    // been built again.
    params["scrollPosY"] = e.scroll.contentOffset();
    goTo(e.app, "view.shopalbum", Move::OpenFromBelow, std::move(params));
}

// Lays the sections out from top to bottom into the scroll view's content.
class FormBuilder {
public:
    // The content width leaves a margin on both sides: 290 on a screen 320 wide.
    FormBuilder(ShopEditor& editor, engine::Group& form, double top)
        : editor_(editor), app_(editor.app), form_(form), y_(top), width_(editor.app.myapp.width - 2 * kMargin) {}

    void picture() {
        const MyApp& my = app_.myapp;
        ShopEditor& e = editor_;
        e.sectionTop[Section::Picture] = y_;
        e.pictureSlot = engine::newGroup(form_);
        e.pictureSlot->x = my.centerX;
        e.pictureSlot->y = y_ + 12 + kAvatarSize * kAvatarScale / 2;
        e.pictureSlot->xScale = e.pictureSlot->yScale = kAvatarScale;
        e.pictureSlot->insert(lib_util::createAvatar(app_.engine, e.shopPictUrl, e.form.shopPict, 0, 0));
        e.pictures = std::make_shared<ShopPictures>(
            app_, ShopPictures::Setup{.screen = engine::weak(e.screen),
                                      .slot = engine::weak(e.pictureSlot),
                                      .shopid = json::text(e.shopid).value_or(""),
                                      .stamp = e.stamp,
                                      .uploaded = [editor = e.weak_from_this()](PictureKind kind, const std::string& name) {
                                          if (auto e = editor.lock()) pictureUploaded(*e, kind, name);
                                      }});
        e.pictureSlot->addTouchListener([&e](const engine::TouchEvent& touch) {
            if (touch.phase == engine::TouchPhase::Ended) e.pictures->start(PictureKind::ShopPicture);
            return true;
        });
        y_ += 12 + kAvatarSize * kAvatarScale + 6;
        auto caption = text("อัพโหลดรูปร้านค้า", my.centerX, y_);
        caption->anchorX = 0.5;
        caption->alpha = kFaint;
        y_ += kLabelSize + kSectionGap;
    }

    void input(Section section, const char* label, InputSpec kind) {
        ShopEditor& e = editor_;
        const double height = kind.box ? kBoxHeight : kFieldHeight;
        controlBox(section, label, height);
        auto field = kind.box ? engine::newTextBox(form_, kMargin + 4, top_ + 1, width_ - 8, height - 2)
                              : engine::newTextField(form_, kMargin + 4, top_ + 1, width_ - 8, height - 2);
        field->anchorX = field->anchorY = 0;
        field->hasBackground = false;
        field->fontSize = kValueSize;
        field->keyboard = kind.keyboard;
        field->placeholder = kind.placeholder;
        field->setText(e.form.*textOf(section));
        auto onInput = [slide = e.slide](engine::TextField& f, engine::InputPhase phase) { slide.onInput(f, phase); };
        if (kind.limit)
            limitLength(*field, kind.limit, onInput);
        else
            field->setListener(onInput);
        e.inputs[section] = field;
    }

    void chooser(Section section, const char* label) {
        ShopEditor& e = editor_;
        auto box = controlBox(section, label, kFieldHeight);
        // The listener does not check whether the chooser may open. openChooser does that, and
        // ignores the touch while another is open or the province or sub-province is still
        // missing.
        box->addTouchListener([&e, section](const engine::TouchEvent& touch) {
            if (touch.phase == engine::TouchPhase::Ended) openChooser(e, section);
            return true;
        });
        // Empty for now; the choice or its placeholder is filled in at the end of buildForm.
        e.choices[section] = valueText(top_ + kFieldHeight / 2);
    }

    // A line of text with a button at its right end; returns the line.
    std::shared_ptr<engine::Text> lineWithButton(Section section, const char* label, const char* button,
                                                 std::function<void()> onRelease) {
        ShopEditor& e = editor_;
        sectionLabel(section, label);
        auto line = valueText(top_ + kFieldHeight / 2);
        line->setStyle({engine::Font::system(), kValueSize, width_ - 90, engine::Align::Left, 1});
        constexpr double kButtonWidth = 80;
        e.lineButtons.push_back(engine::newButton(
            app_.engine, form_, kMargin + width_ - kButtonWidth / 2, top_ + kFieldHeight / 2,
            {.label = button,
             .width = kButtonWidth,
             .height = 30,
             .cornerRadius = 4,
             .fill = theme::kBrandBlue,
             .fillPressed = engine::Color::rgb255(0, 173, 239, 0.5),
             .labelColor = engine::Color::white(),
             .labelColorPressed = engine::Color::white(),
             .fontSize = kValueSize,
             .onRelease = std::move(onRelease)}));
        y_ = top_ + kFieldHeight + kSectionGap;
        return line;
    }

    void album() {
        ShopEditor& e = editor_;
        auto box = controlBox(Section::Album, "รูปภาพเกี่ยวกับร้านค้า", 44);
        box->fill = engine::Color::white();
        box->addTouchListener([&e](const engine::TouchEvent& touch) {
            if (touch.phase == engine::TouchPhase::Ended) openAlbum(e);
            return true;
        });
        auto icon = engine::newImage(form_, app_.platform.pathFor("assets/album_icon.png", engine::Folder::Package),
                                     24, 24);
        icon->anchorX = 0;
        icon->x = kMargin + 10;
        icon->y = top_ + 22;
        auto caption = text("อัพโหลดภาพเกี่ยวกับร้านค้า", kMargin + 44, top_ + 22);
        // Undoes the top anchor that text() sets, so that the caption is centred on the same
        // height as the icon.
        caption->anchorY = 0.5;
    }

    void buttons() {
        ShopEditor& e = editor_;
        e.sectionTop[Section::Buttons] = y_;
        // The centre of buttons 40 high, which puts their upper edge at the section's top.
        const double y = y_ + 20;
        // Captures by reference, which is fine for a helper used only in this method. The release
        // handler inside it outlives the call and so copies the kind.
        auto button = [&](const char* label, engine::Color fill, double x, double width, SaveButton kind) {
            engine::Color pressed = fill;
            pressed.a = 0.5;
            engine::newButton(app_.engine, form_, x, y,
                              {.label = label,
                               .width = width,
                               .height = 40,
                               .cornerRadius = 4,
                               .fill = fill,
                               .fillPressed = pressed,
                               .labelColor = engine::Color::white(),
                               .labelColorPressed = engine::Color::white(),
                               .fontSize = 16,
                               .onRelease = [&e, kind] { saveShop(e, kind); }});
        };
        // A submitted shop can only be saved; one that is not yet submitted offers a draft and the
        // submission side by side.
        if (e.form.submitted()) {
            button("บันทึก", kGrey, app_.myapp.centerX, width_, SaveButton::Save);
        } else {
            // Two halves with 10 between them. At a width of 290 each is 140 wide, with centres at
            // 85 and 235.
            const double half = (width_ - 10) / 2;
            button("บักทึกไว้ก่อน", kGrey, kMargin + half / 2, half, SaveButton::Draft);
            button("ส่งอนุมติ", kGreen, kMargin + width_ - half / 2, half, SaveButton::Submit);
        }
        // The lower edge of the buttons plus the padding. This is the last section, so the value
        // becomes the height of the content.
        y_ = y + 20 + kBottomPadding;
    }

    // The full height only once the last section has been placed.
    double bottom() const { return y_; }

private:
    std::shared_ptr<engine::Text> text(const std::string& value, double x, double y) {
        auto t = engine::newText(form_, value, x, y, {engine::Font::system(), kLabelSize});
        t->anchorX = 0;
        t->anchorY = 0;
        t->color = theme::kDarkGrey;
        return t;
    }

    // Notes where the section starts, then sets top_ for its control. It leaves y_ alone, so the
    // caller has to move it past the control.
    void sectionLabel(Section section, const char* label) {
        editor_.sectionTop[section] = y_;
        text(label, kMargin, y_);
        top_ = y_ + kLabelToControl;
    }

    // The label and the framed box under it.
    std::shared_ptr<engine::Rect> controlBox(Section section, const char* label, double height) {
        sectionLabel(section, label);
        auto box = engine::newRect(form_, kMargin, top_, width_, height);
        box->anchorX = box->anchorY = 0;
        box->fill = kBoxFill;
        box->stroke = kBoxStroke;
        box->strokeWidth = 1;
        box->cornerRadius = 4;
        // A plain field moves the column on by 22 + 32 + 14 = 68, a text box by 22 + 70 + 14 =
        // 106.
        y_ = top_ + height + kSectionGap;
        return box;
    }

    // Takes the middle of the line, where text() takes the top, so callers pass the centre of
    // their control.
    std::shared_ptr<engine::Text> valueText(double centreY) {
        auto t = engine::newText(form_, "", kMargin + kValueInset, centreY, {engine::Font::system(), kValueSize});
        t->anchorX = 0;
        t->color = engine::Color::black();
        return t;
    }

    ShopEditor& editor_;
    App& app_;
    engine::Group& form_;
    double y_;
    // Top of the current section's control; it has no meaning before the first sectionLabel.
    double top_ = 0;
    double width_;
};

// The bar titled as the caller asked, whose back control leads to the my-shops tab.
std::shared_ptr<engine::Group> navigationBar(ShopEditor& e, engine::Group& parent) {
    App& app = e.app;
    auto bar = newNavigationBar(app, {.title = e.title});
    parent.insert(bar);
    addBackControl(app, *bar, [&app] {
        goTo(app, "view.home", Move::Back, {{"scenes", "invite"}, {"page", "invitelist"}});
    });
    return bar;
}

}  // namespace

void buildBarOnly(ShopEditor& e) { navigationBar(e, *e.screen); }

void buildForm(ShopEditor& e) {
    App& app = e.app;
    const MyApp& my = app.myapp;
    const KeyboardSlide slide = e.slide;
    e.scroll = engine::newScrollView(app.engine, *e.screen,
                                     {.left = 0,
                                      .top = 0,
                                      .width = my.width,
                                      .height = my.height,
                                      .background = engine::Color::white(),
                                      .onTouch = [slide](engine::TouchPhase phase) {
                                          if (phase == engine::TouchPhase::Began) slide.rest();
                                      }});
    slide.scrollsIn(e.scroll);
    auto form = e.scroll.content();

    auto bar = navigationBar(e, *form);
    FormBuilder b(e, *form, bar->y + navigationBarHeight(app));
    b.picture();
    b.input(Section::ShopName, "ชื่อร้านค้า", {.placeholder = ""});
    b.input(Section::Description, "รายละเอียด", {.placeholder = "อธิบายเกี่ยวกับร้านค้า สินค้า บริการ", .box = true});
    b.chooser(Section::Category, "หมวดหมู่");
    b.input(Section::Address, "ที่อยู่ร้านค้า", {.placeholder = "กรุณากรอกที่อยู่"});
    b.chooser(Section::Province, "จังหวัด");
    b.chooser(Section::Subprovince, "อำเภอ");
    b.chooser(Section::District, "ตำบล");
    b.input(Section::Zipcode, "รหัสไปรษณีย์", {.placeholder = "กรอกรหัสไปรษณีย์", .keyboard = engine::Keyboard::Number, .limit = 5});
    b.input(Section::Route, "การเดินทางมายังร้านค้า", {.placeholder = "อธิบายการเดินทางมายังร้านค้า", .box = true});
    b.input(Section::Opentime, "เวลาเปิด - ปิดร้าน", {.placeholder = "ระบุเวลาทำการเปิด - ปิดร้านค้า"});
    b.chooser(Section::Discount, "ส่วนลดขั้นต่ำให้ Orvani (%)");
    b.input(Section::DiscountText, "เงื่อนไขส่วนลด", {.placeholder = "อธิบายเกี่ยวกับเงื่อนไขส่วนลดร้านค้า", .box = true});
    b.input(Section::OwnerName, "ชื่อเจ้าของร้านค้า", {.placeholder = "กรอกชื่อ-สกุลเจ้าของร้านค้า"});
    b.input(Section::OwnerIdCard, "เลขบัตรประชาชนเจ้าของร้านค้า",
            {.placeholder = "กรอกเลขบัตรประชาชนเจ้าของร้านค้า", .keyboard = engine::Keyboard::Number, .limit = 13});
    b.input(Section::Tel, "เบอร์ติดต่อ", {.placeholder = "กรอกเบอร์โทรศัพร้านค้า", .limit = 50});
    b.input(Section::Email, "อีเมล", {.placeholder = "กรอกอีเมล์ร้านค้า", .keyboard = engine::Keyboard::Email});
    b.input(Section::Facebook, "Facebook (ถ้ามี)", {.placeholder = "กรอกเฟสบุ๊กร้านค้า"});
    b.input(Section::Line, "Line ID (ถ้ามี)", {.placeholder = "กรอกไลน์ร้านค้า"});

    e.positionLine = b.lineWithButton(Section::Position, "พิกัดร้านค้า", "รับพิกัด", [&e] { askForPosition(e); });
    const bool positioned = e.form.hasPosition();
    e.positionLine->setText(positioned ? positionText(e.form) : "กรุณาระบุพิกัดร้านค้า");
    e.positionLine->alpha = positioned ? 1 : kFaint;

    e.idCardLine = b.lineWithButton(Section::IdCard, "แนบสำเนาบัตรประชาชน", "แนบไฟล์",
                                    [&e] { e.pictures->start(PictureKind::IdCard); });
    showIdCard(*e.idCardLine, e.form.shopIdCardPict);

    b.album();
    b.buttons();
    e.scroll.setContentHeight(b.bottom());
    showLoadedChoices(e);

    // Over the form and under whatever opens later: a picker or the popup sits above it.
    e.touchGuard = engine::newRect(*e.screen, my.centerX, my.centerY, my.width, my.height);
    e.touchGuard->fill = engine::Color::none();
    e.touchGuard->hitTestable = true;
    e.touchGuard->visible = false;
    e.touchGuard->addTouchListener([](const engine::TouchEvent&) { return true; });
    e.touchGuard->addWheelListener([](const engine::WheelEvent&) { return true; });
}

}  // namespace orvani
