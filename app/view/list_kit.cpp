#include "list_kit.h"

#include "app/app.h"
#include "app/json_read.h"
#include "app/lib_util/avatar.h"

#include <algorithm>

namespace orvani {

namespace {

constexpr double kAvatarScale = 0.75;
constexpr double kMargin = 10;
constexpr double kTitleBoxHeight = 40;
constexpr double kLineHeight = 20;
constexpr double kRunGap = 4;

}  // namespace

std::shared_ptr<engine::Text> newTopLeftText(engine::Group& row, std::string text, double x, double y,
                                             engine::TextStyle style, engine::Color color) {
    auto label = engine::newText(row, std::move(text), x, y, std::move(style));
    label->anchorX = label->anchorY = 0;
    label->color = color;
    return label;
}

// The reply is tested before it is dereferenced, so an empty one gives no records.
json::Records replyList(const Reply& reply) { return reply ? json::records(json::field(*reply, "returnInfo")) : json::Records(); }

std::vector<json::Value> replyRecords(const Reply& reply) {
    const json::Records list = replyList(reply);
    std::vector<json::Value> records;
    records.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) records.push_back(list[i]);
    return records;
}

std::shared_ptr<engine::Text> showFaintMessage(App& app, engine::Group& group, const std::string& message,
                                               double fontSize) {
    const MyApp& my = app.myapp;
    auto text = engine::newText(group, message, my.centerX, my.centerY,
                                {engine::Font::system(), fontSize, my.width - 2 * kMargin, engine::Align::Center});
    text->color = engine::Color::black(0.3);
    return text;
}

void drawAvatarRow(App& app, engine::Group& row, double width, double height, const AvatarRow& look) {
    const double shown = look.avatarSize * kAvatarScale;
    auto avatar = lib_util::createAvatar(app.engine, look.pictureUrl, look.pictureName, kMargin + shown / 2,
                                         height / 2, look.avatarSize, look.avatarSize, look.avatarKind);
    avatar->xScale = avatar->yScale = kAvatarScale;
    row.insert(avatar);

    const double left = kMargin + shown + kMargin;
    const double textWidth = width - left - kMargin;
    const engine::TextStyle titleStyle{engine::Font::systemBold(), 16, textWidth, engine::Align::Left, 2};
    // Two lines of the title always fit its box, in a font whose lines are taller than a fifth
    // of the box too.
    const double titleBox =
        std::max(kTitleBoxHeight, engine::Text::make("ก\nก", {titleStyle.font, titleStyle.size})->contentSize().height);
    const double top = (height - titleBox - kLineHeight * static_cast<double>(look.lines.size())) / 2;
    newTopLeftText(row, look.title, left, top, titleStyle, engine::Color::black());

    double lineTop = top + titleBox;
    for (const auto& line : look.lines) {
        double x = left;
        for (const LineRun& run : line) {
            auto text = newTopLeftText(row, run.text, x, lineTop,
                                       {run.bold ? engine::Font::systemBold() : engine::Font::system(), 14}, run.color);
            x += text->contentSize().width + kRunGap;
        }
        lineTop += kLineHeight;
    }
}

}  // namespace orvani
