#include "overlays.h"

#include "text_layout.h"

#include <QPainterPath>

namespace qtplatform {

void paintStatusBar(QPainter& p, double width, double height, const QString& clock) {
    if (height <= 0) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(0, 0, width, height), QColor(0, 0, 0, 64));
    const QColor ink(255, 255, 255, 230);
    const LaidOutText& time = cachedLayout(clock.toStdString(), {engine::Font::systemBold(), height * 0.6});
    p.setPen(ink);
    drawLaidOut(p, time, QPointF(8, (height - time.size.height()) / 2));

    // Battery and signal, drawn small at the right.
    const double h = height * 0.45;
    const QRectF battery(width - 8 - h * 2, (height - h) / 2, h * 2 - 2, h);
    p.setPen(QPen(ink, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(battery, 1.5, 1.5);
    p.fillRect(QRectF(battery.right(), battery.top() + h * 0.3, 1.5, h * 0.4), ink);
    p.fillRect(battery.adjusted(1.5, 1.5, -battery.width() * 0.25, -1.5), ink);
    for (int bar = 0; bar < 4; ++bar) {
        const double barHeight = h * (bar + 1) / 4;
        p.fillRect(QRectF(battery.left() - 20 + bar * 4, battery.bottom() - barHeight, 2.5, barHeight), ink);
    }
    p.restore();
}

QRectF activityIndicatorBox(engine::Size content) {
    constexpr double kSide = 64, kClearOfMiddle = 4;
    return {content.width / 2 - kSide / 2, content.height / 2 - kClearOfMiddle - kSide, kSide, kSide};
}

void paintActivityIndicator(QPainter& p, engine::Size content, double turn) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF backdrop = activityIndicatorBox(content);
    const QPointF centre = backdrop.center();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 150));
    p.drawRoundedRect(backdrop, 10, 10);

    QRectF ring(0, 0, 34, 34);
    ring.moveCenter(centre);
    QPen pen(QColor(255, 255, 255), 4);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const int start = static_cast<int>(-turn * 360 * 16);
    p.drawArc(ring, start, 270 * 16);
    p.restore();
}

}  // namespace qtplatform
