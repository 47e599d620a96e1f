// Texts in content points: the font of a TextStyle (a Thai-capable family for the system
// font) and the one layout that both measuring and painting use, so a text's box and its
// pixels always agree. Qt shapes Thai vowels and tone marks and breaks Thai lines, which have
// no spaces between words.
#pragma once

#include "engine/display.h"

#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QTextLayout>

#include <cstdint>
#include <functional>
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
    // Where the picture of a large text lies from its origin, in device pixels, at the scale it
    // was last drawn at.
    struct PictureArea {
        QSizeF scale;
        QRect pixels;
    };
    mutable std::optional<PictureArea> pictureArea;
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
// A text too large for Qt's glyph pictures, as drawLaidOut draws it for the painter as it is
// now: a picture made once by `make` (which holds the outlines by value and may run on any
// thread), in the pen's colour at the painter's scale, copied at `offset` device pixels from the
// text's origin. Nothing for a text that Qt draws from its glyph pictures, and for one turned or
// patterned, which drawLaidOut fills where it stands.
struct LargeText {
    std::uint64_t serial;
    QRgb colour;
    double scaleX, scaleY;
    QPoint offset;
    std::function<QImage()> make;
};
std::optional<LargeText> largeText(const QPainter& painter, const LaidOutText& text);
// Copies the picture that `large.make` made with its top left corner where it belongs for the
// text's box at `at`, at the nearest whole device pixel.
void drawLargeText(QPainter& painter, const QImage& picture, const LargeText& large, QPointF at);
// Where the glyphs' ink lies, in the layout's coordinates: vowels and tone marks may stand out
// of the lines' box.
QRectF inkBounds(const LaidOutText& text);
engine::Size measureText(const std::string& text, const engine::TextStyle& style);

}  // namespace qtplatform
