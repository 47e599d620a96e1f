#include "text_layout.h"

#include <QFontDatabase>
#include <QImage>
#include <QTextLine>

#include <algorithm>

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

LaidOutText layOutText(const std::string& text, const engine::TextStyle& style) {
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

engine::Size measureText(const std::string& text, const engine::TextStyle& style) {
    const QSizeF size = layOutText(text, style).size;
    return {size.width(), size.height()};
}

}  // namespace qtplatform
