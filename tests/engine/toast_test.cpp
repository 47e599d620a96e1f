/*
 * Checks toasts from the outside: showToast() puts a group with a text and a rectangle on the
 * engine's overlay, and the tests find that text by its wording, measure the box beside it and
 * step time through the show and fade periods. The overlay lies apart from the scenes, so a toast
 * outlives a scene change. A second call replaces the toast on show and starts its time afresh.
 */
#include "engine/widgets/toast.h"

#include "engine/query.h"

#include "engine_fixture.h"

using namespace engine;

namespace {

struct ToastFixture : EngineFixture {
    std::vector<std::shared_ptr<Text>> shown(const std::string& text) {
        return findShownTexts(engine.stage(), text, engine.content());
    }
    // The toast's box: the rectangle drawn with the text.
    Bounds boxOf(const Text& text) {
        // The text and its box share a parent, so the search goes through the text's siblings and
        // takes the first rectangle.
        for (const auto& child : text.parent()->children()) {
            if (child->kind() == Kind::Rect) return child->contentBounds();
        }
        // ADD_FAILURE marks the test as failed without stopping it, so a default Bounds still has
        // to be returned.
        ADD_FAILURE() << "no box";
        return {};
    }
};

}  // namespace

TEST_F(ToastFixture, ShowsAtTheTopCentreAboveEverySceneAndFadesAwayAfterItsTime) {
    engine.scenes().registerScene("screen", [] { return std::make_unique<Scene>(); });
    engine.scenes().gotoScene("screen");
    advance(20);
    showToast(engine, "เปลี่ยนรหัสผ่านใหม่สำเร็จ");
    auto text = shown("เปลี่ยนรหัสผ่านใหม่สำเร็จ");
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0]->parent()->parent(), &engine.overlay());
    EXPECT_EQ(text[0]->color, Color::white());
    const Bounds box = boxOf(*text[0]);
    const Bounds t = text[0]->contentBounds();
    EXPECT_DOUBLE_EQ((box.xMin + box.xMax) / 2, 160) << "centred";
    EXPECT_GE(box.yMin, platform.device().statusBarHeight) << "below the status bar";
    EXPECT_LT(box.yMin, platform.device().statusBarHeight + 20) << "at the top";
    EXPECT_TRUE(box.xMin < t.xMin && t.xMax < box.xMax && box.yMin < t.yMin && t.yMax < box.yMax);

    // A new scene comes in under it.
    engine.scenes().registerScene("next", [] { return std::make_unique<Scene>(); });
    engine.scenes().gotoScene("next", {.effect = Effect::SlideLeft, .time = 200});
    advance(kToastShowMs);
    ASSERT_EQ(shown("เปลี่ยนรหัสผ่านใหม่สำเร็จ").size(), 1u);
    EXPECT_DOUBLE_EQ(text[0]->effectiveAlpha(), 1) << "full strength until the fade begins";
    // Half way through the fade the alpha is only required to lie strictly between 0 and 1, which
    // holds for an eased curve as well as a straight one.
    advance(kToastFadeMs / 2);
    EXPECT_GT(text[0]->effectiveAlpha(), 0);
    EXPECT_LT(text[0]->effectiveAlpha(), 1);
    advance(kToastFadeMs / 2);
    // The test's shared_ptr keeps the text alive, so removed() can be asked after the toast has
    // left the overlay.
    EXPECT_TRUE(text[0]->removed());
    EXPECT_EQ(engine.overlay().numChildren(), 0u);
}

TEST_F(ToastFixture, ANewToastReplacesTheOneShownAndLastsItsOwnTime) {
    showToast(engine, "first");
    advance(1000);
    showToast(engine, "second");
    EXPECT_TRUE(shown("first").empty());
    ASSERT_EQ(shown("second").size(), 1u);
    EXPECT_EQ(engine.overlay().numChildren(), 1u);

    advance(1000);  // the first one's fade would be under way
    ASSERT_EQ(shown("second").size(), 1u);
    EXPECT_DOUBLE_EQ(shown("second")[0]->effectiveAlpha(), 1);
    // The second toast is already 1000 old, so what remains of its life is the show and fade time
    // less 1000. The full-strength check above needs kToastShowMs to be at least 1000.
    advance(kToastShowMs + kToastFadeMs - 1000);
    EXPECT_TRUE(shown("second").empty());
    EXPECT_EQ(engine.overlay().numChildren(), 0u);
}

TEST_F(ToastFixture, ALongTextWrapsWithinTheScreen) {
    // Has no spaces, so the wrap must break inside the word to stay within 320 points.
    const std::string text(200, 'x');
    showToast(engine, text);
    const auto shownText = shown(text);
    ASSERT_EQ(shownText.size(), 1u);
    const Bounds box = boxOf(*shownText[0]);
    EXPECT_GE(box.xMin, 0);
    EXPECT_LE(box.xMax, 320);
    // The bound is 33.6 points. At 1.2 times the size per line, a text of size 14 needs at least
    // three lines to pass it.
    EXPECT_GT(shownText[0]->contentSize().height, 2 * 1.2 * 14) << "on several lines";
}
