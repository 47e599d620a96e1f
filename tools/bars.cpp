// Tab bar backgrounds and the pieces of the selected-tab frames. The app
// stretches the middle piece; left and right pieces keep their width.

#include "draw.h"

#include <algorithm>

namespace assetgen {
namespace {

// A rectangle whose left and/or right side is rounded with the given radius.
QPainterPath sideRounded(const QRectF& r, double radius, bool left, bool right)
{
    QPainterPath path;
    const double rl = left ? radius : 0;
    const double rr = right ? radius : 0;
    path.moveTo(r.left() + rl, r.top());
    path.lineTo(r.right() - rr, r.top());
    if (rr > 0)
        path.quadTo(r.right(), r.top(), r.right(), r.top() + rr);
    path.lineTo(r.right(), r.bottom() - rr);
    if (rr > 0)
        path.quadTo(r.right(), r.bottom(), r.right() - rr, r.bottom());
    path.lineTo(r.left() + rl, r.bottom());
    if (rl > 0)
        path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - rl);
    path.lineTo(r.left(), r.top() + rl);
    if (rl > 0)
        path.quadTo(r.left(), r.top(), r.left() + rl, r.top());
    path.closeSubpath();
    return path;
}

}  // namespace

void drawHomeTabBarBg(Canvas& c)
{
    QPainter& p = c.p;
    p.fillRect(QRectF(0, 0, c.w, c.h), colour::white);
    // Hairline: one device pixel, but never thinner than half a point.
    p.fillRect(QRectF(0, 0, c.w, std::max(c.px, 0.5)), QColor(221, 223, 228));
}

void drawHomeTabSelected(Canvas& c, Piece piece)
{
    QPainter& p = c.p;
    const QPainterPath shape = sideRounded(QRectF(0, 0, c.w, c.h), 6,
                                           piece == Piece::Left, piece == Piece::Right);
    p.setClipPath(shape);
    p.fillRect(QRectF(0, 0, c.w, c.h), QColor(0, 173, 239, 26));  // light blue tint
    p.fillRect(QRectF(0, 0, c.w, 3), colour::brand);
}

void drawRecoTabBarBg(Canvas& c)
{
    c.p.fillRect(QRectF(0, 0, c.w, c.h), colour::brandDark);
}

void drawRecoTabSelected(Canvas& c, Piece piece)
{
    QPainter& p = c.p;
    p.fillRect(QRectF(0, 0, c.w, c.h), colour::brand);
    // White underline; its outer ends are inset a little and rounded.
    const double inset = 2;
    const double left = piece == Piece::Left ? inset : -4;
    const double right = piece == Piece::Right ? c.w - inset : c.w + 4;
    p.setPen(Qt::NoPen);
    p.setBrush(colour::white);
    p.drawRoundedRect(QRectF(left, c.h - 3, right - left, 3), 1.5, 1.5);
}

void drawRecoTabNormal(Canvas& c)
{
    c.p.fillRect(QRectF(0, 0, c.w, c.h), colour::brandDark);
}

void drawRecoTabLink(Canvas& c)
{
    QPainter& p = c.p;
    p.fillRect(QRectF(0, 0, c.w, c.h), colour::brand);
    p.fillRect(QRectF(0, c.h - 3, c.w, 3), colour::white);
}

}  // namespace assetgen
