/*
 * Keeps `devicePosition` current from the platform's reports and lends it to the location popup,
 * whose confirmed position is written into the form and its position line. The form stays held
 * from just before the popup is made until the popup's `closed` hook releases it.
 */
#include "editshop_location.h"

#include "app/app.h"
#include "app/class/popuplocation.h"
#include "editshop_visit.h"

namespace orvani {

void watchPosition(ShopEditor& e) {
    e.app.platform.startPositionUpdates([editor = e.weak_from_this()](const engine::PositionReport& report) {
        auto e = editor.lock();
        // A report without a fix leaves the previous position standing.
        if (!e || !report.hasFix()) return;
        e->devicePosition = PositionText{fourDecimals(*report.latitude), fourDecimals(*report.longitude)};
    });
}

void askForPosition(ShopEditor& e) {
    if (e.chooserOpen) return;
    if (!e.devicePosition) {
        e.app.alert("แจ้งเตือน", "กรุณาเปิด GPS ของท่าน ก่อนที่จะกำหนดพิกัดตำแหน่งร้านค้า", {"OK"});
        return;
    }
    // Sets `chooserOpen`, so a second press returns at the first check above.
    e.holdForm();
    const auto editor = e.weak_from_this();
    e.popup = PopupLocation::make(
        e.app, *e.screen,
        {.devicePosition =
             [editor] {
                 // Looked up at each call, not copied at opening, so later fixes reach the popup.
                 auto e = editor.lock();
                 return e && e->devicePosition ? *e->devicePosition : PositionText{};
             },
         .confirmed =
             [editor](const PositionText& position) {
                 auto e = editor.lock();
                 if (!e) return;
                 e->form.shopLatitude = position.latitude;
                 e->form.shopLongitude = position.longitude;
                 e->positionLine->setText("Lat " + position.latitude + " ,Long " + position.longitude);
                 e->positionLine->alpha = 1;
             },
         .closed =
             [editor] {
                 if (auto e = editor.lock()) e->releaseForm();
             }});
    e.popup->create(engine::Json::object());
}

}  // namespace orvani
