/*
 * Moves text between the editor's controls and its form, and switches the whole form between
 * usable and held. `holdForm` and `releaseForm` work as a pair around a picker or popup: a hold
 * without its release leaves the inputs hidden and the touch guard up.
 */
#include "editshop_visit.h"

#include "app/app.h"

#include <algorithm>

namespace orvani {

namespace {

constexpr double kScrollMs = 400;
// A section scrolled to sits this far down the screen, so that it stays in view above the
// keyboard also when its field takes the focus and the screen slides up.
constexpr double kScrolledToShare = 0.4;

}  // namespace

// Yields a pointer to member, to be applied to a form as `form.*textOf(section)`. `readInputs`
// does so without a null check, so a section given an entry in `inputs` needs a case here.
std::string ShopForm::*textOf(Section section) {
    switch (section) {
        case Section::ShopName: return &ShopForm::shopName;
        case Section::Description: return &ShopForm::shopDesc;
        case Section::Address: return &ShopForm::shopAddress;
        case Section::Zipcode: return &ShopForm::shopZipcode;
        case Section::Route: return &ShopForm::shopRoute;
        case Section::Opentime: return &ShopForm::shopOpentime;
        case Section::DiscountText: return &ShopForm::shopDiscountText;
        case Section::OwnerName: return &ShopForm::shopOwnerName;
        case Section::OwnerIdCard: return &ShopForm::shopOwnerIdCard;
        case Section::Tel: return &ShopForm::shopTel;
        case Section::Email: return &ShopForm::shopEmail;
        case Section::Facebook: return &ShopForm::shopFacebook;
        case Section::Line: return &ShopForm::shopLine;
        default: return nullptr;
    }
}

void ShopEditor::holdForm() {
    slide.rest();
    chooserOpen = true;
    showInputs(false);
    touchGuard->visible = true;
}

void ShopEditor::releaseForm() {
    showInputs(true);
    touchGuard->visible = false;
    chooserOpen = false;
}

void ShopEditor::showInputs(bool shown) {
    for (const auto& [section, field] : inputs) field->visible = shown;
    for (const auto& button : lineButtons) button->visible = shown;
}

void ShopEditor::readInputs() {
    for (const auto& [section, field] : inputs) form.*textOf(section) = field->text();
}

void ShopEditor::showChoice(Section section, const std::string& value, const std::string& placeholder,
                            double faintAlpha) {
    // `at` throws for a section without an entry, so the chooser's text must be registered before
    // its choice is shown.
    const auto& text = choices.at(section);
    text->setText(value.empty() ? placeholder : value);
    text->alpha = value.empty() ? faintAlpha : 1;
}

void ShopEditor::scrollTo(Section section) {
    // On a screen 800 high, a section at 1000 scrolls to 1000 - 320 = 680, while one at 200 gives
    // -120 and is held at 0. A section missing from `sectionTop` reads as 0 and also ends at the
    // top.
    const double top = section == Section::Picture ? 0 : sectionTop[section] - kScrolledToShare * app.myapp.height;
    scroll.scrollToY(std::max(0.0, top), kScrollMs);
}

}  // namespace orvani
