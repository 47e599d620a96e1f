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

    // The alerts as the window draws them, at the device's scale: the veil over the screen, and
    // each box where it stands over the screen's centre.
    if (!parts.alerts.empty()) p.fillRect(screen.toWindow(engine::Bounds{0, 0, parts.content.width, parts.content.height}), QColor(0, 0, 0, 100));
    for (QWidget* box : parts.alerts) {
        const QPointF at = screen.toWindow(parts.window.toContent(box->geometry().topLeft()));
        p.save();
        p.setTransform(QTransform::fromScale(ratioX, ratioY) * QTransform::fromTranslate(at.x(), at.y()));
        box->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
        p.restore();
    }
    return image;
}

}  // namespace qtplatform
