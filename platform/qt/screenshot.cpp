#include "screenshot.h"

#include "canvas_painter.h"

#include <algorithm>

namespace qtplatform {

void paintContent(QPainter& p, const ScreenParts& parts, const Letterbox& letterbox, PictureCache& pictures) {
    p.save();
    p.setClipRect(letterbox.toWindow(engine::Bounds{0, 0, parts.content.width, parts.content.height}));
    p.setTransform(letterbox.transform());
    if (parts.stage)
        paintTree(p, *parts.stage, pictures, parts.tiles, paintedFields(*parts.stage, parts.content));
    p.restore();
}

void paintOverlays(QPainter& p, const ScreenParts& parts, const Letterbox& letterbox) {
    p.save();
    p.setTransform(letterbox.transform());
    if (parts.overlays.statusBarTranslucent)
        paintStatusBar(p, parts.content.width, parts.statusBarHeight, parts.clock);
    if (parts.overlays.activityIndicator) paintActivityIndicator(p, parts.content, parts.spinnerTurn);
    p.restore();
}

QImage renderScreen(const ScreenParts& parts, QSize pixels, PictureCache& pictures) {
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    const Letterbox screen = Letterbox::fit(pixels, parts.content);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    paintContent(p, parts, screen, pictures);

    // A widget's window pixels become screen pixels at this ratio.
    const double ratioX = screen.scaleX / parts.window.scaleX;
    const double ratioY = screen.scaleY / parts.window.scaleY;
    for (QWidget* field : parts.fields) {
        const QPointF at = screen.toWindow(parts.window.toContent(field->geometry().topLeft()));
        p.save();
        p.setTransform(QTransform::fromScale(ratioX, ratioY) * QTransform::fromTranslate(at.x(), at.y()));
        field->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
        p.restore();
    }
    if (parts.keyboard) {
        p.save();
        p.setTransform(screen.transform());
        paintKeyboard(p, *parts.keyboard);
        p.restore();
    }
    paintOverlays(p, parts, screen);

    if (!parts.alerts.empty()) p.fillRect(image.rect(), QColor(0, 0, 0, 90));
    for (QMessageBox* box : parts.alerts) {
        const QSizeF size = box->size();
        const double scale = std::min({screen.scale(), 0.92 * pixels.width() / size.width(),
                                       0.9 * pixels.height() / size.height()});
        const QPointF at((pixels.width() - size.width() * scale) / 2, (pixels.height() - size.height() * scale) / 2);
        p.save();
        p.setTransform(QTransform::fromScale(scale, scale) * QTransform::fromTranslate(at.x(), at.y()));
        box->render(&p, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        p.restore();
    }
    return image;
}

}  // namespace qtplatform
