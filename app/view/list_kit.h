// What the list screens share: the records of a list reply, the faint message shown in place
// of a list the service has nothing for ("0010"), and the list row with a circular avatar at the
// left, a bold title beside it and lines of grey text under the title.
#pragma once

#include "app/api.h"
#include "engine/display.h"
#include "engine/json.h"

#include <memory>
#include <string>
#include <vector>

namespace orvani {

class App;

// The records of a reply's `returnInfo`, in the order received: the objects of a list (anything
// else in it is skipped), or a lone object as a list of one. None for any other value. Each is
// a handle on the reply, not a copy of the record.
std::vector<json::Value> replyRecords(const Reply& reply);
// The same records, reached by their place without a handle made per record: for a long list.
json::Records replyList(const Reply& reply);

// The message as faint text (black at 30 %) at the centre of the screen, inside `group`.
std::shared_ptr<engine::Text> showFaintMessage(App& app, engine::Group& group, const std::string& message,
                                               double fontSize = 16);

// One run of text on a row's line; the runs of a line follow each other from the left.
struct LineRun {
    std::string text;
    engine::Color color;
    bool bold = false;
};

struct AvatarRow {
    // The avatar: the picture's address and its name in the picture cache, its size before it is
    // drawn at 75 %, and its kind ("shop" for the shop placeholder).
    std::string pictureUrl;
    std::string pictureName;
    double avatarSize = 100;
    std::string avatarKind;
    // Bold, 16 points, in a box 40 points high beside the avatar (or two lines high, where the
    // font's lines are taller): two lines at most, with "…" where it is cut.
    std::string title;
    // Under the title, 14 points each.
    std::vector<std::vector<LineRun>> lines;
};

// The grey of a row's lines.
inline constexpr engine::Color kRowGrey = engine::Color::rgb255(128, 128, 128);

// Draws the row into the table view's row group, `width` × `height` points.
void drawAvatarRow(App& app, engine::Group& row, double width, double height, const AvatarRow& look);

// One line of text (or a box of `style.wrapWidth`) whose top-left corner is at (x, y).
std::shared_ptr<engine::Text> newTopLeftText(engine::Group& row, std::string text, double x, double y,
                                             engine::TextStyle style, engine::Color color);

}  // namespace orvani
