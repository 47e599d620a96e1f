// The editor's five choosers: category, province, sub-province, district and discount. A
// chooser opens when no other is (nor the location popup) and its address mark allows it; it
// holds the form while its list is fetched and its picker is open, and applies the choice on
// "ทำเสร็จ". A list that is refused, fails or holds nothing releases the form again.
#pragma once

#include "shop_form.h"

namespace orvani {

struct ShopEditor;

// The chooser texts as loaded: each choice's name, or its placeholder faint.
void showLoadedChoices(ShopEditor& editor);
// The agent lifted a finger on the chooser of that section.
void openChooser(ShopEditor& editor, Section chooser);

}  // namespace orvani
