/*
 * Checks the display tree without running an engine: how positions, anchors and scales add up to
 * bounds, what removal and reparenting do to objects and weak handles, and how picture sizes are
 * read from files. The tree tests build detached groups, as none of this needs a stage.
 */
#include "engine/display.h"

#include "engine_fixture.h"

using namespace engine;

TEST(DisplayGeometry, BoundsFollowAnchorsAndEveryAncestorsPositionAndScale) {
    auto root = Group::make();
    auto inner = newGroup(*root);
    inner->x = 100;
    inner->y = 50;
    inner->xScale = inner->yScale = 0.5;
    auto rect = newRect(*inner, 20, 40, 80, 60);

    struct Case { double anchorX, anchorY; Bounds expected; };
    // With centred anchors the left edge is 20 - 80 / 2 = -20 in the group, so 100 - 20 * 0.5 = 90
    // outside it.
    for (auto [ax, ay, expected] : {Case{0.5, 0.5, {90, 55, 130, 85}}, Case{0, 1, {110, 40, 150, 70}},
                                    Case{1, 0, {70, 70, 110, 100}}}) {
        rect->anchorX = ax;
        rect->anchorY = ay;
        const Bounds b = rect->contentBounds();
        EXPECT_DOUBLE_EQ(b.xMin, expected.xMin) << ax << "," << ay;
        EXPECT_DOUBLE_EQ(b.yMin, expected.yMin) << ax << "," << ay;
        EXPECT_DOUBLE_EQ(b.xMax, expected.xMax) << ax << "," << ay;
        EXPECT_DOUBLE_EQ(b.yMax, expected.yMax) << ax << "," << ay;
    }
    // The group's own bounds enclose its children, in content coordinates.
    const Bounds group = inner->contentBounds();
    // The rect still has the last case's anchors, (1, 0), so these are that case's edges.
    EXPECT_DOUBLE_EQ(group.xMin, 70);
    EXPECT_DOUBLE_EQ(group.yMax, 100);
}

TEST(DisplayLifetime, RemovingAGroupRemovesItsSubtreeAndEveryWeakHandleLocksToNothing) {
    auto root = Group::make();
    auto screen = newGroup(*root);
    auto row = newGroup(*screen);
    auto label = newText(*row, "x", 0, 0, {});
    Weak<Text> weakLabel = weak(label);
    Weak<Group> weakRow = weak(row);
    ASSERT_TRUE(weakLabel.lock());

    screen->removeSelf();

    EXPECT_TRUE(label->removed());
    // The local pointer still keeps the text alive, so the handle must go by removal from the
    // tree, not by the number of owners.
    EXPECT_FALSE(weakLabel.lock());
    EXPECT_FALSE(weakRow.lock());
    EXPECT_EQ(root->numChildren(), 0u);
    // A removed object cannot come back into a tree.
    root->insert(label);
    EXPECT_EQ(root->numChildren(), 0u);
}

TEST(DisplayTree, InsertingMovesAnObjectFromItsOldParent) {
    auto a = Group::make();
    auto b = Group::make();
    auto rect = newRect(*a, 0, 0, 1, 1);
    b->insert(rect);
    EXPECT_EQ(a->numChildren(), 0u);
    EXPECT_EQ(rect->parent(), b.get());
}

TEST(PictureSize, ReadsPngAndJpegHeadersAndRefusesOtherFiles) {
    const std::filesystem::path assets = std::filesystem::path(ORVANI_SOURCE_DIR) / "assets";
    struct Case { const char* file; std::optional<Size> size; };
    for (const auto& c : {Case{"logo.png", Size{200, 200}}, Case{"logo@2x.png", Size{400, 400}},
                          Case{"avatar-sample.jpg", Size{100, 100}}, Case{"no-such-file.png", std::nullopt},
                          Case{"../CMakeLists.txt", std::nullopt}}) {
        const auto size = pictureSize(assets / c.file);
        // An ASSERT, because the lines below read both sizes after checking only one. A missing
        // file and a file that is no picture both give no size.
        ASSERT_EQ(size.has_value(), c.size.has_value()) << c.file;
        if (size) {
            EXPECT_EQ(size->width, c.size->width) << c.file;
            EXPECT_EQ(size->height, c.size->height) << c.file;
        }
    }
}
