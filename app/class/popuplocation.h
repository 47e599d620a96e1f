// class.popuplocation: the panel over the shop editor that shows a small map centred on the
// phone's position and asks the agent to take that position for the shop ("ยืนยัน") or not
// ("ยกเลิก"). The map is a view only: "ยืนยัน" always takes the phone's latest reported position,
// which the editor keeps and the popup reads through `devicePosition` at that moment.
#pragma once

#include "engine/display.h"
#include "engine/json.h"

#include <functional>
#include <memory>
#include <string>

namespace orvani {

class App;

// A position as the editor holds it: texts with exactly four decimals.
struct PositionText {
    std::string latitude;
    std::string longitude;
};

struct PopupLocationHooks {
    // The phone's latest position, read when the popup opens (to centre the map) and again
    // when "ยืนยัน" is pressed.
    std::function<PositionText()> devicePosition;
    // "ยืนยัน": the position taken, before the popup closes.
    std::function<void(const PositionText&)> confirmed;
    // After the closing fade, when the popup's objects are gone (either button).
    std::function<void()> closed;
};

class PopupLocation {
public:
    static std::unique_ptr<PopupLocation> make(App& app, engine::Group& parent, PopupLocationHooks hooks);

    virtual ~PopupLocation() = default;
    // Builds and shows the popup; the parameters are not read. Returns the popup's group (the
    // same one while it is open; nothing once the parent is gone). The popup goes on working if
    // this object is dropped, and does nothing at all once its parent is removed.
    virtual std::shared_ptr<engine::Group> create(const engine::Json& params) = 0;
    // Closes it with its fade, as "ยกเลิก" does; nothing while it is closed or closing.
    virtual void destroy() = 0;
};

// The position rounded to four decimals, as text ("13.7500"): the shortest decimal form of the
// value rounded half away from zero (13.00025 gives "13.0003", -100.50005 "-100.5001"), without
// a sign when every digit is 0, and "0.0000" for a value that is no number.
std::string fourDecimals(double degrees);

}  // namespace orvani
