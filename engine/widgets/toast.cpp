#include "toast.h"

#include <map>

namespace engine {

namespace {

constexpr double kGapBelowStatusBar = 10;
constexpr double kSideMargin = 20;
constexpr double kPaddingX = 12;
constexpr double kPaddingY = 8;
constexpr double kTextSize = 14;
constexpr double kCornerRadius = 8;

// The toast shown in each overlay. The engine holds no widget state of its own, so the one
// toast per overlay is remembered here, weakly.
Weak<Group>& shownToast(const Group& overlay) {
    static std::map<const Group*, Weak<Group>> shown;
    std::erase_if(shown, [](const auto& entry) { return entry.second.expired(); });
    return shown[&overlay];
}

}  // namespace

void showToast(Engine& engine, std::string text) {
    Group& overlay = engine.overlay();
    Weak<Group>& shown = shownToast(overlay);
    // The parent check guards against an overlay of an engine gone before, at the same address.
    if (auto old = shown.lock(); old && old->parent() == &overlay) old->removeSelf();

    const Size content = engine.content();
    const double top = engine.platform().device().statusBarHeight + kGapBelowStatusBar;
    const double widest = content.width - 2 * (kSideMargin + kPaddingX);

    auto toast = newGroup(overlay);
    toast->x = content.width / 2;
    toast->y = top;
    auto box = newRect(*toast, 0, 0, 0, 0);
    box->anchorY = 0;
    // Opaque, so that nothing under the toast (a field's text) shows through it.
    box->fill = kToastFill;
    box->cornerRadius = kCornerRadius;
    auto label = newText(*toast, std::move(text), 0, 0, {Font::system(), kTextSize});
    label->color = Color::white();
    if (label->contentSize().width > widest) label->setStyle({Font::system(), kTextSize, widest, Align::Center});
    const Size size = label->contentSize();
    box->width = size.width + 2 * kPaddingX;
    box->height = size.height + 2 * kPaddingY;
    label->y = kPaddingY + size.height / 2;

    shown = weak(toast);
    engine.tweens().to(toast, {.time = kToastFadeMs,
                               .delay = kToastShowMs,
                               .alpha = 0,
                               .onComplete = [toast = weak(toast)] {
                                   if (auto t = toast.lock()) t->removeSelf();
                               }});
}

}  // namespace engine
