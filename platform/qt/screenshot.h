// The screen as the phone would show it, at the device's full pixel size: the canvas, the
// native fields (each widget rendered at its place, scaled from the window), the keyboard, the
// overlays and the open alerts (each alert box rendered where it stands over the dimmed screen, oldest
// first).
#pragma once

#include "keyboard_panel.h"
#include "letterbox.h"
#include "map_tiles.h"
#include "overlays.h"
#include "picture_cache.h"

#include "engine/display.h"

#include <QImage>
#include <QWidget>
#include <QWidget>

#include <optional>
#include <vector>

namespace qtplatform {

struct ScreenParts {
    const engine::Group* stage = nullptr;
    engine::Size content;
    MapTiles* tiles = nullptr;
    OverlayState overlays;
    double statusBarHeight = 0;
    QString clock;
    double spinnerTurn = 0;
    // The widgets as they are laid out in the window, and that window's letterbox.
    std::vector<QWidget*> fields;
    Letterbox window;
    // The phone's keyboard over the fields, while one is edited.
    std::optional<KeyboardLayout> keyboard;
    std::vector<QWidget*> alerts;
};

QImage renderScreen(const ScreenParts& parts, QSize pixels, PictureCache& pictures);

// Paints the display tree into `letterbox` (the canvas and the screen both).
void paintContent(QPainter& painter, const ScreenParts& parts, const Letterbox& letterbox, PictureCache& pictures);
// The status bar and the activity indicator, above everything else.
void paintOverlays(QPainter& painter, const ScreenParts& parts, const Letterbox& letterbox);

}  // namespace qtplatform
