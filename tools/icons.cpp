// Small flat glyphs, the avatar ring and the greyscale masks.

#include "draw.h"

#include <QRadialGradient>

#include <QtMath>

#include <cmath>

namespace assetgen {

QPen roundPen(const QColor& c, double width)
{
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Erases the shape's pixels to transparency, whatever was painted there. The Clear mode ignores
// the fill colour, and the save and restore keep that mode from leaking into the caller's next
// drawing.
void clearPath(QPainter& p, const QPainterPath& path)
{
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillPath(path, Qt::black);
    p.restore();
}

// Draws in grid units and lets the painter's scale fit them to the box, so line widths scale too:
// in the shop icon's 56-point box the 2-unit wall line comes out about 4.7 points wide. A box that
// is not square stretches the shape. The caller's transform, pen and brush come back at the end.
void drawStorefront(QPainter& p, const QRectF& box, const QColor& c)
{
    p.save();
    p.translate(box.topLeft());
    p.scale(box.width() / 24.0, box.height() / 24.0);

    // Awning: a trapezoid whose lower edge is four scallops.
    QPainterPath awning;
    awning.moveTo(4.5, 3);
    awning.lineTo(19.5, 3);
    awning.lineTo(22, 9);
    // Runs from right to left. Each arc starts at 3 o'clock and turns clockwise through the
    // bottom, so it begins where the previous piece ended: the first goes from x 22 to 17 at y 9,
    // the last from 7 to 2, and closing the path leads back to (4.5, 3).
    for (int i = 0; i < 4; ++i) {
        const double right = 22 - i * 5.0;
        awning.arcTo(QRectF(right - 5, 6.5, 5, 5), 0, -180);
    }
    awning.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(awning);

    // Walls, open at the top where the awning hides them.
    QPainterPath walls;
    walls.moveTo(4.5, 12.5);
    walls.lineTo(4.5, 20.5);
    walls.lineTo(19.5, 20.5);
    walls.lineTo(19.5, 12.5);
    p.setPen(roundPen(c, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(walls);

    // Door.
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(9.5, 14, 5, 7), 1, 1);
    p.restore();
}

void drawLoginUser(Canvas& c)
{
    QPainter& p = c.p;
    p.setPen(Qt::NoPen);
    p.setBrush(colour::white);
    p.drawEllipse(QPointF(12.5, 8), 4.6, 4.6);
    QPainterPath body;
    body.moveTo(3.5, 22);
    body.cubicTo(3.5, 16.5, 7.5, 14.2, 12.5, 14.2);
    body.cubicTo(17.5, 14.2, 21.5, 16.5, 21.5, 22);
    body.quadTo(21.5, 22.5, 21, 22.5);
    body.lineTo(4, 22.5);
    body.quadTo(3.5, 22.5, 3.5, 22);
    p.drawPath(body);
}

void drawLoginPassword(Canvas& c)
{
    QPainter& p = c.p;
    // Shackle.
    QPainterPath shackle;
    shackle.moveTo(8.5, 11.5);
    shackle.lineTo(8.5, 8);
    // Half a turn clockwise from 9 o'clock, over the top: it joins the left leg at (8.5, 8) to the
    // right one at (16.5, 8).
    shackle.arcTo(QRectF(8.5, 4, 8, 8), 180, -180);
    shackle.lineTo(16.5, 11.5);
    p.setPen(roundPen(colour::white, 2.2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shackle);
    // Body.
    p.setPen(Qt::NoPen);
    p.setBrush(colour::white);
    // Painted after the shackle, so that its top edge at y 11 covers the rounded line ends at
    // 11.5.
    p.drawRoundedRect(QRectF(5.5, 11, 14, 11), 2.2, 2.2);
    // Keyhole punched through.
    QPainterPath hole;
    hole.addEllipse(QPointF(12.5, 15.6), 1.7, 1.7);
    hole.addRoundedRect(QRectF(11.75, 15.6, 1.5, 3.6), 0.6, 0.6);
    // The circle and the slot overlap between y 15.6 and 17.3. Winding fill joins them; the
    // default odd-even rule would leave the overlap uncut.
    hole.setFillRule(Qt::WindingFill);
    clearPath(p, hole.simplified());
}

void drawArrowLeft(Canvas& c)
{
    QPainter& p = c.p;
    QPainterPath chevron;
    chevron.moveTo(21, 9);
    chevron.lineTo(12.5, 17.5);
    chevron.lineTo(21, 26);
    p.setPen(roundPen(colour::white, 3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(chevron);
}

void drawRing(Canvas& c)
{
    // The avatar (100 points) sits centred, covering radius 0..50. The white band
    // runs from radius 49.5 (overlapping the avatar's edge by half a point, which
    // hides its jaggies) to 51.2, then fades through light grey to nothing at 52.
    QPainter& p = c.p;
    const QPointF centre(c.w / 2, c.h / 2);
    const double outer = c.w / 2;  // 52
    QRadialGradient g(centre, outer);
    // Stops are fractions of the outer radius, for example 49.5 / 52 = 0.952. They have to stay
    // within 0..1, so the canvas must be at least 103 points wide.
    g.setColorAt(49.0 / outer, QColor(255, 255, 255, 0));
    g.setColorAt(49.5 / outer, QColor(255, 255, 255, 255));
    g.setColorAt(51.2 / outer, QColor(255, 255, 255, 255));
    g.setColorAt(51.5 / outer, QColor(205, 208, 214, 200));
    g.setColorAt(1.0, QColor(205, 208, 214, 0));
    QPainterPath band;
    band.addEllipse(centre, outer, outer);
    band.addEllipse(centre, 49.0, 49.0);  // odd-even fill leaves the inside empty
    p.fillPath(band, g);
}

void drawCircleMask(Canvas& c)
{
    QPainter& p = c.p;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(0, 0, c.w, c.h));
}

void drawRoundedMask(Canvas& c)
{
    QPainter& p = c.p;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // A one-point black margin stays on each side, and the corner radius is 8 points at whatever
    // size the mask is drawn.
    p.drawRoundedRect(QRectF(1, 1, c.w - 2, c.h - 2), 8, 8);
}

void drawMenuInvite(Canvas& c, const QColor& col)
{
    QPainter& p = c.p;
    drawStorefront(p, QRectF(0.5, 1, 23, 23), col);
    // "Plus" badge at the bottom right, with a transparent gap around it.
    const QPointF badge(21.5, 21);
    QPainterPath gap;
    gap.addEllipse(badge, 6.8, 6.8);
    // Has to come after the storefront and before the badge: it cuts a disc of radius 6.8 out of
    // the first, and the badge of radius 5.4 then leaves a clear ring of 1.4 points.
    clearPath(p, gap);
    p.setPen(Qt::NoPen);
    p.setBrush(col);
    p.drawEllipse(badge, 5.4, 5.4);
    QPainterPath plus;
    plus.addRoundedRect(QRectF(badge.x() - 0.9, badge.y() - 3.1, 1.8, 6.2), 0.9, 0.9);
    plus.addRoundedRect(QRectF(badge.x() - 3.1, badge.y() - 0.9, 6.2, 1.8), 0.9, 0.9);
    // Without winding fill, the square where the two bars cross would stay uncut.
    plus.setFillRule(Qt::WindingFill);
    clearPath(p, plus.simplified());
}

void drawMenuMore(Canvas& c, const QColor& col)
{
    QPainter& p = c.p;
    p.setPen(QPen(col, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(14, 14), 11, 11);
    p.setPen(Qt::NoPen);
    p.setBrush(col);
    for (double x : {8.5, 14.0, 19.5})
        p.drawEllipse(QPointF(x, 14), 2.1, 2.1);
}

void drawChangePassword(Canvas& c)
{
    QPainter& p = c.p;
    const QColor col = colour::ink;
    // Circular "refresh" arrow around the padlock.
    const QRectF circle(2, 2, 16, 16);
    p.setPen(roundPen(col, 1.6));
    p.setBrush(Qt::NoBrush);
    // Qt counts arcs in sixteenths of a degree, counter-clockwise from 3 o'clock: 300 degrees from
    // 70 end at 370, that is 10, which leaves a 60-degree gap for the arrow head.
    p.drawArc(circle, 70 * 16, 300 * 16);
    // Arrow head at the arc's end (angle 10 degrees), pointing along the turn.
    const double a = qDegreesToRadians(10.0);
    const QPointF centre = circle.center();
    // The y parts are negated because y grows downwards. The two unit vectors are perpendicular,
    // and the arc's end lands at about (17.9, 8.6).
    const QPointF radial(std::cos(a), -std::sin(a));    // outwards
    const QPointF ahead(-std::sin(a), -std::cos(a));    // counter-clockwise
    const QPointF end = centre + 8 * radial;
    QPainterPath head;
    head.moveTo(end + 2.8 * ahead);
    head.lineTo(end + 2.6 * radial - 0.6 * ahead);
    head.lineTo(end - 2.6 * radial - 0.6 * ahead);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(col);
    p.drawPath(head);
    // Padlock.
    p.setPen(roundPen(col, 1.4));
    QPainterPath shackle;
    shackle.moveTo(8.2, 9.5);
    shackle.lineTo(8.2, 8.2);
    shackle.arcTo(QRectF(8.2, 6.4, 3.6, 3.6), 180, -180);
    shackle.lineTo(11.8, 9.5);
    p.setBrush(Qt::NoBrush);
    p.drawPath(shackle);
    p.setPen(Qt::NoPen);
    p.setBrush(col);
    p.drawRoundedRect(QRectF(6.6, 9.2, 6.8, 5.2), 1, 1);
}

void drawLogout(Canvas& c)
{
    QPainter& p = c.p;
    const QColor col = colour::ink;
    // Door frame, open on the right.
    QPainterPath door;
    door.moveTo(11, 3);
    door.lineTo(5, 3);
    door.quadTo(3.5, 3, 3.5, 4.5);
    door.lineTo(3.5, 15.5);
    door.quadTo(3.5, 17, 5, 17);
    door.lineTo(11, 17);
    p.setPen(roundPen(col, 1.7));
    p.setBrush(Qt::NoBrush);
    p.drawPath(door);
    // Outgoing arrow.
    p.drawLine(QPointF(8, 10), QPointF(17, 10));
    QPainterPath head;
    // Shares its tip with the arrow's shaft. The brush is still off, so the head stays an open
    // angle.
    head.moveTo(13.8, 6.8);
    head.lineTo(17, 10);
    head.lineTo(13.8, 13.2);
    p.drawPath(head);
}

void drawAdd(Canvas& c)
{
    QPainter& p = c.p;
    p.setPen(QPen(colour::white, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(10, 10), 9.1, 9.1);
    p.setPen(roundPen(colour::white, 1.6));
    p.drawLine(QPointF(10, 5.6), QPointF(10, 14.4));
    p.drawLine(QPointF(5.6, 10), QPointF(14.4, 10));
}

void drawDelete(Canvas& c)
{
    QPainter& p = c.p;
    p.setPen(Qt::NoPen);
    p.setBrush(colour::danger);
    p.drawEllipse(QPointF(10, 10), 9.6, 9.6);
    p.setPen(roundPen(colour::white, 1.8));
    p.drawLine(QPointF(6.6, 6.6), QPointF(13.4, 13.4));
    p.drawLine(QPointF(13.4, 6.6), QPointF(6.6, 13.4));
}

void drawAlbum(Canvas& c)
{
    QPainter& p = c.p;
    const QColor col = colour::brand;
    // A second photo peeking from behind.
    QPainterPath back;
    // Just the top and right edges are drawn: the front photo is not filled, so lines behind it
    // would show through.
    back.moveTo(5.8, 3.2);
    back.lineTo(19.6, 3.2);
    back.quadTo(21.8, 3.2, 21.8, 5.4);
    back.lineTo(21.8, 16.4);
    p.setPen(roundPen(col, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(back);
    // Front photo.
    const QRectF photo(2.4, 6.6, 16.6, 14);
    p.setPen(QPen(col, 1.6));
    p.drawRoundedRect(photo, 2.2, 2.2);
    p.setPen(Qt::NoPen);
    p.setBrush(col);
    QPainterPath hills;
    hills.moveTo(4.6, 18.6);
    hills.lineTo(9.2, 12.6);
    hills.lineTo(12.4, 16.2);
    hills.lineTo(14.3, 14.2);
    hills.lineTo(16.9, 18.6);
    hills.closeSubpath();
    p.drawPath(hills);
    p.drawEllipse(QPointF(14.6, 10.4), 1.6, 1.6);
}

void drawClock(Canvas& c)
{
    QPainter& p = c.p;
    const QColor col = colour::idle;
    p.setPen(QPen(col, 1.3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(7.5, 7.5), 6.3, 6.3);
    p.setPen(roundPen(col, 1.3));
    QPainterPath hands;
    // One path for both hands, so they meet in a round join. The shorter hand goes 2.6 right and
    // 1.6 down, which points near 4 o'clock.
    hands.moveTo(7.5, 3.9);
    hands.lineTo(7.5, 7.5);
    hands.lineTo(10.1, 9.1);
    p.drawPath(hands);
}

}  // namespace assetgen
