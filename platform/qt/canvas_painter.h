// Paints the display tree with QPainter. The painter comes with the content → device
// transform (the letterbox); each object adds its own position and scale, as the engine's
// contentBounds() does. A native field is a widget while engine::nativeTextFields names it;
// any other shown field is painted here as its widget would show it: its text (or placeholder),
// cut by its clip and under what is drawn above it. Map views are painted with the tiles at
// hand (map_painter.h).
#pragma once

#include "map_tiles.h"
#include "picture_cache.h"

#include "engine/display.h"
#include "engine/text_field.h"

#include <QPainter>

#include <optional>
#include <unordered_set>
#include <vector>

namespace qtplatform {

// One object to paint, as the walk down the tree leaves it.
struct PaintItem {
    const engine::DisplayObject* object = nullptr;
    QTransform transform;  // its own coordinates → the painter's device
    double opacity = 1;
    // In device pixels: what the clipping groups around it leave open; nothing when none does.
    std::optional<QRectF> window;
    // The group directly inside the innermost clipping group around it (a scrolled list's
    // content), and whether the object moves with that group's window alone: no window opens
    // between them.
    const engine::Group* carrier = nullptr;
    bool movesWithCarrier = false;
};

// The fields that the canvas paints itself: shown, but with no native input over them.
using PaintedFields = std::unordered_set<const engine::TextField*>;
PaintedFields paintedFields(const engine::Group& root, engine::Size content);

// The objects of the tree that paint something, bottom first, seen through `toDevice`, the
// fields among them only when in `fields`. With `snapScrolled`, the content of a clipping
// group lands on whole device pixels inside it.
std::vector<PaintItem> listItems(const engine::Group& root, const QTransform& toDevice, const QRectF& area,
                                 bool snapScrolled, const PaintedFields& fields = {});
// Paints one object: transform and opacity set here, the clip left as the caller set it. False
// when a picture of it is still being made in the background and was left out.
bool paintItem(QPainter& painter, const PaintItem& item, PictureCache& pictures, MapTiles* tiles);
void setRenderHints(QPainter& painter);
// The device pixels of a plain picture's box: its edges rounded to the nearest pixel boundary,
// so that pictures side by side meet without a seam.
QRect plainDevicePixels(const QRectF& device);
// A plain picture (no mask) as drawn through `toDevice`, right way up, when the cache has it
// ready-made (PictureCache::readyMade), with the device pixels it covers in `pixels`; a null
// image otherwise, and then the picture is made from its file.
QImage readyPicture(const engine::Image& image, const QTransform& toDevice, PictureCache& pictures,
                    QRect* pixels = nullptr);

void paintTree(QPainter& painter, const engine::Group& root, PictureCache& pictures, MapTiles* tiles = nullptr,
               const PaintedFields& fields = {});

}  // namespace qtplatform
