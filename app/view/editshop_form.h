// The editor's form: one scroll view over the whole screen with the navigation bar and every
// section of the shop, built from the visit's values once the record has been loaded.
#pragma once

namespace orvani {

struct ShopEditor;

void buildForm(ShopEditor& editor);
// After a load that failed: the navigation bar with its back control alone, so that the agent
// can leave.
void buildBarOnly(ShopEditor& editor);

}  // namespace orvani
