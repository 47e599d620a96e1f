// The buttons at the foot of the editor: save as a draft without checks, or (submission, and
// the save of a submitted shop) run the checks in order, stopping at the first that fails with
// the field in view. A submission asks first, and after it the service makes the shop's own
// password and the agent goes back to the my-shops tab.
#pragma once

namespace orvani {

struct ShopEditor;

enum class SaveButton {
    Draft,   // "บักทึกไว้ก่อน": status 1
    Submit,  // "ส่งอนุมติ": status 4, after the question
    Save,    // "บันทึก", a submitted shop: status 4
};

void saveShop(ShopEditor& editor, SaveButton button);

}  // namespace orvani
