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

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace qtplatform {

// The family of the system font: the first installed of the Thai families we know, else Qt's.
QString systemFontFamily();

// Before the application object. Qt's FreeType font engine makes pictures of glyphs up to 64
// device pixels only, whatever QT_MAX_CACHED_GLYPH_SIZE says; the raster painter reads that
// variable, asks the font engine for larger pictures than it makes, and draws nothing for
// them. A larger value in the environment is brought down to 64, so that Qt fills the outlines
// of larger glyphs (in native fields and alerts); the canvas's own large texts are drawn from
// pictures of their own (see drawLaidOut).
void keepGlyphPicturesWithinFontEngine();

// One pixel of the returned font is one content point.
QFont contentFont(const engine::Font& font, double size);

struct LaidOutText {
    std::unique_ptr<QTextLayout> layout;  // lines placed in the box, from (0, 0)
    QSizeF size;
    // Names this layout among all made by the process (never reused): the key of its pictures.
    std::uint64_t serial = 0;
    // The glyphs' outlines placed from (0, 0), made the first time the text is drawn too large
    // for Qt's glyph pictures (see drawLaidOut).
    mutable std::optional<QList<QGlyphRun>> runs;
    mutable std::vector<QPainterPath> outlines;
};

LaidOutText layOutText(const std::string& text, const engine::TextStyle& style);
// The same layout, kept for the next paint or measurement of that text in that style: laying
// out Thai text costs about as much as drawing it, and a screen paints the same texts frame
// after frame. The few hundred most recently used are kept; the reference is good until the
// next call.
const LaidOutText& cachedLayout(const std::string& text, const engine::TextStyle& style);
// Draws the text with its box's top left corner at `at`, in the painter's pen colour. Glyphs up
// to 64 device pixels Qt draws from its own glyph pictures. A larger text (a title, a key of
// the keypad, an amount; every text from 4.5 device pixels a point) would have its outlines
// filled at every paint, which costs milliseconds a text: it is filled once, in its colour and
// at its scale, into a picture of its own that later paints copy, at the nearest whole device
// pixel. The pictures of the most recently drawn texts are kept, up to 32 MB.
void drawLaidOut(QPainter& painter, const LaidOutText& text, QPointF at);
// Where the glyphs' ink lies, in the layout's coordinates: vowels and tone marks may stand out
// of the lines' box.
QRectF inkBounds(const LaidOutText& text);
engine::Size measureText(const std::string& text, const engine::TextStyle& style);

}  // namespace qtplatform
