// One visit of the shop editor: the form's values, its controls and the state that lives only
// as long as the visit (the chooser lock, the address marks, the phone's position, the popup).
// The scene makes a new one every time it is shown and drops it when it is left, so everything
// that may run later (replies, alert choices, picker and popup hooks, position reports) holds a
// std::weak_ptr to it and does nothing once the visit is over.
#pragma once

#include "app/class/popuplocation.h"
#include "editshop_pictures.h"
#include "engine/display.h"
#include "engine/text_field.h"
#include "engine/widgets/scroll_view.h"
#include "keyboard_slide.h"
#include "shop_form.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvani {

class App;

struct ShopEditor : std::enable_shared_from_this<ShopEditor> {
    ShopEditor(App& app, std::shared_ptr<engine::Group> screen) : app(app), screen(std::move(screen)) {}

    App& app;
    // The scene's content; the pickers and the popup go on top of the form in it.
    const std::shared_ptr<engine::Group> screen;

    // From the caller.
    std::string title, page;
    engine::Json shopid;
    double scrollPosY = 0;

    ShopForm form;
    std::string shopPictUrl;
    // The date and time of this visit in the local upload names.
    std::string stamp;

    engine::ScrollView scroll;
    KeyboardSlide slide;
    std::map<Section, std::shared_ptr<engine::TextField>> inputs;
    // Where each section begins in the form, for the checks that scroll to it.
    std::map<Section, double> sectionTop;
    // The texts of the five choosers.
    std::map<Section, std::shared_ptr<engine::Text>> choices;
    std::shared_ptr<engine::Text> positionLine, idCardLine;
    // The buttons beside the position and ID-card lines, hidden with the native inputs.
    std::vector<std::shared_ptr<engine::Group>> lineButtons;
    std::shared_ptr<engine::Group> pictureSlot;
    // The shop-picture and ID-card flows of this visit.
    std::shared_ptr<ShopPictures> pictures;
    // Over the form, under any picker or popup: takes every touch while a chooser is open.
    std::shared_ptr<engine::Rect> touchGuard;

    bool chooserOpen = false;
    bool provinceMark = false;
    bool subprovinceMark = false;
    std::optional<PositionText> devicePosition;
    std::unique_ptr<PopupLocation> popup;

    // Marks a chooser open: the screen back in place, the keyboard closed, the native inputs
    // hidden (they would show through any veil) and the form deaf to touches.
    void holdForm();
    void releaseForm();
    // The texts typed into the fields, into the form.
    void readInputs();
    // A chooser's text: the value in the normal colour, or the placeholder faint.
    void showChoice(Section section, const std::string& value, const std::string& placeholder, double faintAlpha);
    // Scrolls over 400 ms so that the section is in view.
    void scrollTo(Section section);

private:
    void showInputs(bool shown);
};

// The form's text behind the field or box of a section; nullptr for the other sections.
std::string ShopForm::*textOf(Section section);


}  // namespace orvani
