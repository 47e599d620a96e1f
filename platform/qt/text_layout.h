// Texts in content points: the font of a TextStyle (a Thai-capable family for the system
// font) and the one layout that both measuring and painting use, so a text's box and its
// pixels always agree. Qt shapes Thai vowels and tone marks and breaks Thai lines, which have
// no spaces between words.
#pragma once

#include "engine/display.h"

#include <QFont>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <optional>
#include <vector>

namespace qtplatform {

// The family of the system font: the first installed of the Thai families we know, else Qt's.
QString systemFontFamily();

// Before the application object: Qt's raster painter keeps pictures of glyphs only up to 64
// device pixels and fills the outlines of larger ones at every paint. On a phone-sized screen
// every title and large amount is larger (20 points are 67 pixels at 1080 across), and
// filling them cost tens of milliseconds a frame whenever a screen came or faded in. Glyphs up
// to 256 pixels are kept as pictures instead; a value set in QT_MAX_CACHED_GLYPH_SIZE stays.
void keepLargeGlyphs();

// One pixel of the returned font is one content point.
QFont contentFont(const engine::Font& font, double size);

struct LaidOutText {
    std::unique_ptr<QTextLayout> layout;  // lines placed in the box, from (0, 0)
    QSizeF size;
    // The glyphs' outlines placed from `outlinesAt`, made the first time the text is drawn too
    // large for Qt's cache of glyph pictures (see drawLaidOut).
    mutable std::optional<QList<QGlyphRun>> runs;
    mutable std::vector<QPainterPath> outlines;
    mutable std::optional<QPointF> outlinesAt;
};

LaidOutText layOutText(const std::string& text, const engine::TextStyle& style);
// The same layout, kept for the next paint or measurement of that text in that style: laying
// out Thai text costs about as much as drawing it, and a screen paints the same texts frame
// after frame. The few hundred most recently used are kept; the reference is good until the
// next call.
const LaidOutText& cachedLayout(const std::string& text, const engine::TextStyle& style);
// Draws the text with its box's top left corner at `at`, in the painter's pen colour. Glyphs
// too large for Qt's cache of glyph pictures are filled as outlines, which Qt would otherwise
// fetch from the font and build again at every paint: they are built once and kept.
void drawLaidOut(QPainter& painter, const LaidOutText& text, QPointF at);
// Where the glyphs' ink lies, in the layout's coordinates: vowels and tone marks may stand out
// of the lines' box.
QRectF inkBounds(const LaidOutText& text);
engine::Size measureText(const std::string& text, const engine::TextStyle& style);

}  // namespace qtplatform
