#include "text_layout.h"

#include "warm_up.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QRawFont>
#include <QTextLine>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <list>
#include <map>
#include <tuple>
#include <utility>

namespace qtplatform {

namespace {

// Fonts are resolved for a device of 72 dots per inch, where a point is a pixel: the sizes
// then do not depend on the screen the window happens to be on.
QPaintDevice* pointDevice() {
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        const int dotsPerMeter = qRound(72 / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}

constexpr std::size_t kKeptLayouts = 512;

// The largest glyph, in device pixels, of which Qt's FreeType font engine makes a picture.
constexpr int kFontEngineGlyphPictures = 64;

struct LayoutKey {
    std::string text;
    engine::TextStyle style;

    bool operator<(const LayoutKey& other) const {
        const auto tie = [](const LayoutKey& k) {
            return std::tie(k.text, k.style.font.family, k.style.font.bold, k.style.size, k.style.wrapWidth, k.style.maxLines,
                            k.style.align);
        };
        return tie(*this) < tie(other);
    }
};

// Values by key, most recently used first, within a budget of what they cost (a count, bytes);
// the one most recently added stays whatever it costs.
template <class Key, class Value>
class RecentlyUsed {
public:
    explicit RecentlyUsed(std::size_t budget) : budget_(budget) {}

    const Value* find(const Key& key) {
        const auto found = index_.find(key);
        if (found == index_.end()) return nullptr;
        used_.splice(used_.begin(), used_, found->second);
        return &found->second->value;
    }

    const Value& add(Key key, Value value, std::size_t cost) {
        used_.push_front({key, std::move(value), cost});
        index_[std::move(key)] = used_.begin();
        spent_ += cost;
        while (spent_ > budget_ && used_.size() > 1) {
            spent_ -= used_.back().cost;
            index_.erase(used_.back().key);
            used_.pop_back();
        }
        return used_.front().value;
    }

    void clear() {
        index_.clear();
        used_.clear();
        spent_ = 0;
    }

private:
    struct Entry {
        Key key;
        Value value;
        std::size_t cost;
    };
    std::size_t budget_;
    std::size_t spent_ = 0;
    std::list<Entry> used_;
    std::map<Key, typename std::list<Entry>::iterator> index_;
};

double alignFactor(engine::Align align) {
    switch (align) {
        case engine::Align::Left: return 0;
        case engine::Align::Center: return 0.5;
        case engine::Align::Right: return 1;
    }
    return 0;
}

}  // namespace

QString systemFontFamily() {
    static const QString family = [] {
        const QStringList installed = QFontDatabase::families();
        for (const char* candidate : {"Noto Sans Thai", "Loma", "Garuda", "Sarabun"})
            if (installed.contains(QString::fromLatin1(candidate))) return QString::fromLatin1(candidate);
        return QFont().family();
    }();
    return family;
}

QFont contentFont(const engine::Font& font, double size) {
    QFont qfont;
    if (font.family.empty())
        qfont.setFamily(systemFontFamily());
    else
        qfont.setFamilies({QString::fromStdString(font.family), systemFontFamily()});
    qfont.setPointSizeF(std::max(size, 0.5));
    qfont.setBold(font.bold);
    // Glyphs are drawn scaled up to the window; unhinted advances scale without drift.
    qfont.setHintingPreference(QFont::PreferNoHinting);
    return qfont;
}

void keepGlyphPicturesWithinFontEngine() {
    if (qEnvironmentVariableIntValue("QT_MAX_CACHED_GLYPH_SIZE") > kFontEngineGlyphPictures)
        qputenv("QT_MAX_CACHED_GLYPH_SIZE", QByteArray::number(kFontEngineGlyphPictures));
}

namespace {

// Lays the lines out left-aligned from the top; gives the height and the widest line.
std::pair<double, double> layOutLines(QTextLayout& layout, double lineWidth) {
    double height = 0;
    double widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lineWidth);
        line.setPosition({0, height});
        height += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return {height, widest};
}

// The text as shown in at most `maxLines` lines: the lines before the last as they broke,
// then the last line cut to the width with "…" at its end. A last line that fits but has more
// lines of text after it gets "…" all the same.
QString cutToLines(const QTextLayout& layout, int maxLines, double width) {
    const QString& text = layout.text();
    const int lastStart = layout.lineAt(maxLines - 1).textStart();
    const QString rest = text.mid(lastStart);
    const QFontMetricsF metrics(layout.font(), pointDevice());
    const qsizetype lineEnd = rest.indexOf(QChar::LineSeparator);
    if (lineEnd < 0) return text.left(lastStart) + metrics.elidedText(rest, Qt::ElideRight, width);
    const QChar ellipsis(0x2026);
    const QString kept =
        metrics.elidedText(rest.left(lineEnd), Qt::ElideRight, width - metrics.horizontalAdvance(ellipsis));
    return text.left(lastStart) + (kept.endsWith(ellipsis) ? kept : kept + ellipsis);
}

}  // namespace

LaidOutText layOutText(const std::string& text, const engine::TextStyle& style) {
    // Thai letters are U+0E00 to U+0E7F: E0 B8 80 to E0 B9 BF in UTF-8.
    if (text.find("\xE0\xB8") != std::string::npos || text.find("\xE0\xB9") != std::string::npos)
        WarmUp::awaitThaiBreaks();
    QString qtext = QString::fromStdString(text);
    qtext.replace(QLatin1Char('\n'), QChar::LineSeparator);
    auto layout = std::make_unique<QTextLayout>(qtext, contentFont(style.font, style.size), pointDevice());
    const bool wraps = style.wrapWidth > 0;
    QTextOption option;
    option.setWrapMode(wraps ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout->setTextOption(option);

    // Lines are laid out left-aligned, then moved inside the box by `align`.
    const double lineWidth = wraps ? style.wrapWidth : 1e6;
    auto [height, widest] = layOutLines(*layout, lineWidth);
    if (wraps && style.maxLines > 0 && layout->lineCount() > style.maxLines) {
        // The cut text is laid out anew; should its last line still break in two (a break
        // that moved), it is cut shorter.
        for (double room = style.wrapWidth; layout->lineCount() > style.maxLines && room > 0; room -= style.size) {
            const QString cut = cutToLines(*layout, style.maxLines, room);
            auto shorter = std::make_unique<QTextLayout>(cut, layout->font(), pointDevice());
            shorter->setTextOption(option);
            std::tie(height, widest) = layOutLines(*shorter, lineWidth);
            if (shorter->lineCount() <= style.maxLines || room <= style.size) layout = std::move(shorter);
        }
    }

    const double width = wraps ? style.wrapWidth : widest;
    const double factor = alignFactor(style.align);
    for (int i = 0; i < layout->lineCount(); ++i) {
        QTextLine line = layout->lineAt(i);
        line.setPosition({(width - line.naturalTextWidth()) * factor, line.position().y()});
    }
    static std::atomic<std::uint64_t> serials{0};
    return {std::move(layout), QSizeF(width, height), ++serials};
}

const LaidOutText& cachedLayout(const std::string& text, const engine::TextStyle& style) {
    // Texts are laid out and painted on the event thread only. The layouts go with the
    // application object, before Qt's fonts do.
    using Layouts = RecentlyUsed<LayoutKey, LaidOutText>;
    static Layouts* cache = [] {
        qAddPostRoutine([] { cache->clear(); });
        return new Layouts(kKeptLayouts);
    }();
    LayoutKey key{text, style};
    if (const LaidOutText* found = cache->find(key)) return *found;
    return cache->add(std::move(key), layOutText(text, style), 1);
}

namespace {

// Qt's painter draws glyphs of this size from its pictures, when the font engine makes them.
// A little below the font engine's own limit, so that no size falls between the two.
bool tooLargeForGlyphPictures(const QRawFont& font, const QTransform& toDevice) {
    const double pixels = font.pixelSize();
    const double largest = kFontEngineGlyphPictures - 2;
    return pixels * pixels * std::abs(toDevice.determinant()) > largest * largest;
}

struct PictureKey {
    std::uint64_t serial;
    QRgb colour;
    double scaleX, scaleY;
    bool operator<(const PictureKey& other) const {
        return std::tie(serial, colour, scaleX, scaleY) < std::tie(other.serial, other.colour, other.scaleX, other.scaleY);
    }
};

constexpr std::size_t kPictureBytes = 32 << 20;

RecentlyUsed<PictureKey, QImage>& textPictures() {
    // Texts are painted on the event thread only; the pictures go with the application.
    using Pictures = RecentlyUsed<PictureKey, QImage>;
    static Pictures* pictures = [] {
        qAddPostRoutine([] { pictures->clear(); });
        return new Pictures(kPictureBytes);
    }();
    return *pictures;
}

const std::vector<QPainterPath>& outlinesOf(const LaidOutText& text) {
    if (text.outlines.empty()) {
        for (const QGlyphRun& run : *text.runs) {
            QPainterPath path;
            path.setFillRule(Qt::WindingFill);
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype i = 0; i < glyphs.size(); ++i)
                path.addPath(run.rawFont().pathForGlyph(glyphs[i]).translated(positions[i]));
            text.outlines.push_back(std::move(path));
        }
    }
    return text.outlines;
}

bool anyTooLarge(const LaidOutText& text, const QTransform& toDevice) {
    if (!text.runs) text.runs = text.layout->glyphRuns();
    return std::any_of(text.runs->begin(), text.runs->end(),
                       [&](const QGlyphRun& run) { return tooLargeForGlyphPictures(run.rawFont(), toDevice); });
}

}  // namespace

std::optional<LargeText> largeText(const QPainter& painter, const LaidOutText& text) {
    const QTransform toDevice = painter.deviceTransform();
    const QBrush& brush = painter.pen().brush();
    if (toDevice.type() > QTransform::TxScale || brush.style() != Qt::SolidPattern || !anyTooLarge(text, toDevice))
        return std::nullopt;
    const QTransform scale = QTransform::fromScale(toDevice.m11(), toDevice.m22());
    if (!text.pictureArea || text.pictureArea->scale != QSizeF(scale.m11(), scale.m22())) {
        QRectF ink;
        for (const QPainterPath& path : outlinesOf(text)) ink |= scale.map(path).boundingRect();
        text.pictureArea = LaidOutText::PictureArea{QSizeF(scale.m11(), scale.m22()),
                                                    ink.toAlignedRect().adjusted(-1, -1, 1, 1)};
    }
    const QRect area = text.pictureArea->pixels;
    const QColor colour = brush.color();
    // Copies of their own: a painter fills a path through caches kept in the path's shared data,
    // which two threads filling one path at once would both write.
    std::vector<QPainterPath> outlines;
    for (const QPainterPath& path : text.outlines) {
        QPainterPath own;
        own.setFillRule(path.fillRule());
        own.addPath(path);
        outlines.push_back(std::move(own));
    }
    return LargeText{text.serial, colour.rgba(), toDevice.m11(), toDevice.m22(), area.topLeft(),
                     [outlines = std::move(outlines), colour, scale, area] {
                         QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
                         image.fill(Qt::transparent);
                         QPainter p(&image);
                         p.setRenderHint(QPainter::Antialiasing);
                         p.setTransform(scale * QTransform::fromTranslate(-area.left(), -area.top()));
                         for (const QPainterPath& path : outlines) p.fillPath(path, colour);
                         return image;
                     }};
}

void drawLargeText(QPainter& painter, const QImage& picture, const LargeText& large, QPointF at) {
    const QTransform toDevice = painter.deviceTransform();
    const QPointF origin = toDevice.map(at);
    const QPoint target = QPoint(qRound(origin.x()), qRound(origin.y())) + large.offset;
    painter.save();
    // One picture pixel on one device pixel: the world transform that makes the device's own.
    painter.setWorldTransform((painter.worldTransform().inverted() * toDevice).inverted());
    painter.drawImage(target, picture);
    painter.restore();
}

void drawLaidOut(QPainter& painter, const LaidOutText& text, QPointF at) {
    const std::optional<LargeText> large = largeText(painter, text);
    if (!large) {
        if (anyTooLarge(text, painter.deviceTransform())) {
            // Turned or patterned: filled where it stands.
            for (const QPainterPath& path : outlinesOf(text)) painter.fillPath(path.translated(at), painter.pen().brush());
            return;
        }
        text.layout->draw(&painter, at);
        return;
    }
    const PictureKey key{large->serial, large->colour, large->scaleX, large->scaleY};
    auto& pictures = textPictures();
    const QImage* picture = pictures.find(key);
    if (!picture) {
        QImage made = large->make();
        const auto bytes = static_cast<std::size_t>(made.sizeInBytes());
        picture = &pictures.add(key, std::move(made), bytes);
    }
    drawLargeText(painter, *picture, *large, at);
}

QRectF inkBounds(const LaidOutText& text) {
    if (!text.runs) text.runs = text.layout->glyphRuns();
    QRectF ink;
    for (const QGlyphRun& run : *text.runs) ink |= run.boundingRect();
    return ink;
}

engine::Size measureText(const std::string& text, const engine::TextStyle& style) {
    const QSizeF size = cachedLayout(text, style).size;
    return {size.width(), size.height()};
}

}  // namespace qtplatform
