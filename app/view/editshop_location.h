// The shop's position in the editor: the phone's position reports while the editor is shown,
// and the location popup behind "รับพิกัด", which takes the phone's latest position for the
// shop when the agent confirms.
#pragma once

namespace orvani {

struct ShopEditor;

// Starts the position reports of this visit; the scene stops them when the visit ends.
void watchPosition(ShopEditor& editor);
// "รับพิกัด" released.
void askForPosition(ShopEditor& editor);

}  // namespace orvani
