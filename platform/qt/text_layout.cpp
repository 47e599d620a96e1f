#include "text_layout.h"

#include "warm_up.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QImage>
#include <QRawFont>
#include <QTextLine>

#include <algorithm>
#include <cmath>
#include <list>
#include <map>
#include <tuple>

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

struct LayoutKey {
    std::string text;
    engine::TextStyle style;

    bool operator<(const LayoutKey& other) const {
        const auto tie = [](const LayoutKey& k) {
            return std::tie(k.text, k.style.font.family, k.style.font.bold, k.style.size, k.style.wrapWidth,
                            k.style.align);
        };
        return tie(*this) < tie(other);
    }
};

// Most recently used first.
class LayoutCache {
public:
    const LaidOutText& get(const std::string& text, const engine::TextStyle& style) {
        LayoutKey key{text, style};
        if (const auto found = index_.find(key); found != index_.end()) {
            used_.splice(used_.begin(), used_, found->second);
            return found->second->second;
        }
        used_.emplace_front(key, layOutText(text, style));
        index_.emplace(std::move(key), used_.begin());
        if (used_.size() > kKeptLayouts) {
            index_.erase(used_.back().first);
            used_.pop_back();
        }
        return used_.front().second;
    }
    void clear() {
        index_.clear();
        used_.clear();
    }

private:
    using Entry = std::pair<LayoutKey, LaidOutText>;
    std::list<Entry> used_;
    std::map<LayoutKey, std::list<Entry>::iterator> index_;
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

void keepLargeGlyphs() {
    if (!qEnvironmentVariableIsSet("QT_MAX_CACHED_GLYPH_SIZE")) qputenv("QT_MAX_CACHED_GLYPH_SIZE", "256");
}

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
    double height = 0;
    double widest = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(wraps ? style.wrapWidth : 1e6);
        line.setPosition({0, height});
        height += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout->endLayout();

    const double width = wraps ? style.wrapWidth : widest;
    const double factor = alignFactor(style.align);
    for (int i = 0; i < layout->lineCount(); ++i) {
        QTextLine line = layout->lineAt(i);
        line.setPosition({(width - line.naturalTextWidth()) * factor, line.position().y()});
    }
    return {std::move(layout), QSizeF(width, height)};
}

const LaidOutText& cachedLayout(const std::string& text, const engine::TextStyle& style) {
    // Texts are laid out and painted on the event thread only. The layouts go with the
    // application object, before Qt's fonts do.
    static LayoutCache* cache = [] {
        qAddPostRoutine([] { cache->clear(); });
        return new LayoutCache;
    }();
    return cache->get(text, style);
}

namespace {

// Qt's raster painter keeps pictures of glyphs up to this size in device pixels (its default,
// which QT_MAX_CACHED_GLYPH_SIZE changes) and fills the outlines of larger ones.
bool drawnAsOutlines(const QRawFont& font, const QTransform& toDevice) {
    static const int largest = [] {
        const int set = qEnvironmentVariableIntValue("QT_MAX_CACHED_GLYPH_SIZE");
        return set > 0 ? set : 64;
    }();
    const double pixels = font.pixelSize();
    return pixels * pixels * std::abs(toDevice.determinant()) > static_cast<double>(largest) * largest;
}

}  // namespace

void drawLaidOut(QPainter& painter, const LaidOutText& text, QPointF at) {
    if (!text.runs) text.runs = text.layout->glyphRuns();
    const QList<QGlyphRun>& runs = *text.runs;
    const bool outlined = !runs.isEmpty() && std::all_of(runs.begin(), runs.end(), [&](const QGlyphRun& run) {
        return drawnAsOutlines(run.rawFont(), painter.deviceTransform());
    });
    if (!outlined) {
        text.layout->draw(&painter, at);
        return;
    }
    // Where Qt places the glyphs: in 1/64 pixels from the drawing point.
    const QPointF from(std::trunc(at.x() * 64) / 64, std::trunc(at.y() * 64) / 64);
    if (text.outlinesAt != from) {
        text.outlines.clear();
        for (const QGlyphRun& run : runs) {
            QPainterPath path;
            path.setFillRule(Qt::WindingFill);
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype i = 0; i < glyphs.size(); ++i)
                path.addPath(run.rawFont().pathForGlyph(glyphs[i]).translated(positions[i] + from));
            text.outlines.push_back(std::move(path));
        }
        text.outlinesAt = from;
    }
    for (const QPainterPath& path : text.outlines) painter.fillPath(path, painter.pen().brush());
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
