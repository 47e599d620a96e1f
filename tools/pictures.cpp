// Larger pictures: the logo, the placeholders and the "recommend a shop" poster.

#include "draw.h"

#include <QFont>
#include <QLinearGradient>
#include <QRadialGradient>

#include <cmath>

namespace assetgen {
namespace {

// A four-pointed sparkle with concave sides; the control points sit a little
// off the centre so the arms have some body.
QPainterPath fullSparkle(const QPointF& c, double r)
{
    // Offset of the control points from the centre, 2.4 for r = 15. A larger factor gives fatter
    // arms, while the four tips stay at distance r.
    const double k = r * 0.16;
    QPainterPath path;
    path.moveTo(c.x(), c.y() - r);
    path.quadTo(QPointF(c.x() + k, c.y() - k), QPointF(c.x() + r, c.y()));
    path.quadTo(QPointF(c.x() + k, c.y() + k), QPointF(c.x(), c.y() + r));
    path.quadTo(QPointF(c.x() - k, c.y() + k), QPointF(c.x() - r, c.y()));
    path.quadTo(QPointF(c.x() - k, c.y() - k), QPointF(c.x(), c.y() - r));
    path.closeSubpath();
    return path;
}

// Three puffs on a rounded base, placed around the given point. Offsets and radii grow with s, so
// the cloud is 72 points wide at s = 1 and about 40 at 0.55.
void cloud(QPainter& p, const QPointF& at, double s)
{
    QPainterPath path;
    path.addEllipse(at + QPointF(-22, 2) * s, 14 * s, 12 * s);
    path.addEllipse(at + QPointF(0, -6) * s, 18 * s, 17 * s);
    path.addEllipse(at + QPointF(21, 3) * s, 13 * s, 11 * s);
    path.addRoundedRect(QRectF(at.x() - 36 * s, at.y() + 2 * s, 72 * s, 13 * s), 6.5 * s, 6.5 * s);
    // Winding fill unites the overlapping shapes; with the odd-even rule some overlaps would be
    // holes. Painting the shapes one by one would instead make the translucent white denser where
    // they overlap.
    path.setFillRule(Qt::WindingFill);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawPath(path.simplified());
}

// A points coin: orange disc, lighter rim, small white shine.
void coin(QPainter& p, const QPointF& at, double r)
{
    QLinearGradient g(at - QPointF(r, r), at + QPointF(r, r));
    g.setColorAt(0, QColor(255, 150, 70));
    g.setColorAt(1, colour::accent);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(at, r, r);
    p.setPen(QPen(QColor(255, 225, 200, 220), r * 0.14));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(at, r * 0.66, r * 0.66);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawPath(fullSparkle(at + QPointF(r * 0.02, 0), r * 0.34));
}

// One building: left edge, width and height in points. It has no y because skyline stands it on
// the ground line.
struct Block {
    double x, w, h;
};

void skyline(QPainter& p, double ground, const QColor& col, std::initializer_list<Block> blocks)
{
    for (const Block& b : blocks) {
        const QRectF r(b.x, ground - b.h, b.w, b.h);
        p.fillRect(r, col);
        // Rows of small windows.
        const QColor win(255, 255, 255, 60);
        // Rows are 13 apart and columns 10, and the lowest 20 points stay free. A block 46 wide
        // and 166 high on ground 318 has its top at 152 and gets 11 rows (y 160 to 290) of 4
        // windows.
        for (double y = r.top() + 8; y + 6 < ground - 20; y += 13)
            for (double x = r.left() + 6; x + 5 <= r.right() - 5; x += 10)
                p.fillRect(QRectF(x, y, 5, 6), win);
    }
}

// Fills the frame, lays the gradient pane 2 points inside it and returns the pane's rectangle, so
// the caller can put goods or a shine on exactly that area.
QRectF glass(QPainter& p, const QRectF& r, const QColor& frame)
{
    p.fillRect(r, frame);
    const QRectF inner = r.adjusted(2, 2, -2, -2);
    QLinearGradient g(inner.topLeft(), inner.bottomLeft());
    g.setColorAt(0, QColor(196, 232, 250));
    g.setColorAt(1, QColor(142, 202, 236));
    p.fillRect(inner, g);
    return inner;
}

// Lays a translucent band, 12 points wide, over a pane. It shifts left by the pane's height on the
// way down, a 45-degree slope, so its lower end can leave the pane: at 22 by 22 it ends 16.5 to
// 4.5 points left of the edge. The clip cuts that off, and restore lifts the clip again.
void shine(QPainter& p, const QRectF& inner)
{
    p.save();
    p.setClipRect(inner);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 90));
    QPainterPath band;
    const double x = inner.left() + inner.width() * 0.25;
    band.moveTo(x, inner.top());
    band.lineTo(x + 12, inner.top());
    band.lineTo(x + 12 - inner.height(), inner.bottom());
    band.lineTo(x - inner.height(), inner.bottom());
    band.closeSubpath();
    p.drawPath(band);
    p.restore();
}

// Look of one shop. The awning colour also fills the emblem's dot, and upperFloor adds a row of
// windows that pushes the rest down by 40 points.
struct ShopStyle {
    QColor facade;
    QColor awning;
    QColor sign;
    QColor door;
    bool upperFloor;
};

// Paints one front from top to bottom with y as the cursor; door and window take the height that
// remains. For a shop with top 170, height 148 and width 108, the sign starts at 185, the awning
// at 211 and the ground floor at 241.25.
void shop(QPainter& p, const QRectF& r, const ShopStyle& s)
{
    const QColor frame(74, 86, 108);
    p.setPen(Qt::NoPen);
    p.fillRect(r, s.facade);
    p.fillRect(QRectF(r.left(), r.top(), r.width(), 7), s.facade.darker(114));
    p.fillRect(QRectF(r.right() - 2, r.top(), 2, r.height()), s.facade.darker(110));

    double y = r.top() + 15;
    if (s.upperFloor) {
        const double ww = 26;
        // Equal gaps between and beside the three windows: a width of 106 leaves (106 - 78) / 4 =
        // 7.
        const double gap = (r.width() - 3 * ww) / 4;
        for (int i = 0; i < 3; ++i) {
            const QRectF w(r.left() + gap + i * (ww + gap), y, ww, 26);
            shine(p, glass(p, w, frame));
            p.fillRect(QRectF(w.left() - 2, w.bottom(), w.width() + 4, 3), s.facade.darker(125));
        }
        y += 40;
    }

    // Signboard (blank) with a round emblem.
    const QRectF sign(r.left() + 12, y, r.width() - 24, 18);
    p.setBrush(s.sign);
    p.drawRoundedRect(sign, 4, 4);
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawEllipse(QPointF(sign.center().x(), sign.center().y()), 5, 5);
    p.setBrush(s.awning);
    p.drawEllipse(QPointF(sign.center().x(), sign.center().y()), 2.2, 2.2);
    y = sign.bottom() + 8;

    // Striped awning with a scalloped edge and a soft shadow below.
    const int stripes = 8;
    const QRectF aw(r.left() + 4, y, r.width() - 8, 15);
    const double sw = aw.width() / stripes;
    // Painted before the stripes, so that the scallops cover its upper part and 5 points show
    // below their lowest reach.
    p.fillRect(QRectF(aw.left(), aw.bottom(), aw.width(), sw / 2 + 5), QColor(0, 0, 0, 22));
    for (int i = 0; i < stripes; ++i) {
        const QColor col = i % 2 == 0 ? s.awning : colour::white;
        const double x = aw.left() + i * sw;
        QPainterPath stripe;
        stripe.moveTo(x, aw.top());
        stripe.lineTo(x + sw, aw.top());
        stripe.lineTo(x + sw, aw.bottom());
        // Half circle hanging from the stripe's lower edge, drawn clockwise from right to left.
        // Its depth, sw / 2, is counted in the next y.
        stripe.arcTo(QRectF(x, aw.bottom() - sw / 2, sw, sw), 0, -180);
        stripe.closeSubpath();
        p.setBrush(col);
        p.drawPath(stripe);
    }
    p.fillRect(QRectF(aw.left() - 2, aw.top() - 3, aw.width() + 4, 4), s.awning.darker(125));
    y = aw.bottom() + sw / 2 + 9;

    // Door on the right, shop window on the left.
    const double bottom = r.bottom();
    const QRectF door(r.right() - 14 - 28, y + 2, 28, bottom - y - 2);
    p.fillRect(door, frame);
    const QRectF leaf = door.adjusted(2.5, 2.5, -2.5, 0);
    p.fillRect(leaf, s.door);
    const QRectF pane = glass(p, QRectF(leaf.left() + 4, leaf.top() + 4, leaf.width() - 8, leaf.height() * 0.45), s.door.darker(120));
    shine(p, pane);
    p.setBrush(QColor(255, 214, 120));
    p.drawEllipse(QPointF(leaf.right() - 4.5, leaf.top() + leaf.height() * 0.6), 1.8, 1.8);

    // The window gets the width left of the door, less margin and gap: 66 - 10 - 12 = 44 in a shop
    // 108 wide.
    const QRectF win(r.left() + 12, y + 2, door.left() - 10 - (r.left() + 12), (bottom - y) * 0.62);
    const QRectF inner = glass(p, win, frame);
    // Goods on a shelf behind the glass.
    const double shelf = inner.top() + inner.height() * 0.62;
    p.fillRect(QRectF(inner.left(), shelf, inner.width(), 2), QColor(110, 130, 156));
    const QColor goods[] = {colour::accent, colour::brand, QColor(255, 196, 64), QColor(110, 190, 120)};
    double gx = inner.left() + 4;
    int gi = 0;
    // Goods stop before they come within 2 points of the pane's right edge, so a 40-point pane
    // holds three. Heights repeat after three (8, 11, 14) and colours after four.
    while (gx + 7 < inner.right() - 2) {
        const double gh = 8 + (gi % 3) * 3;
        p.setBrush(goods[gi % 4]);
        p.drawRoundedRect(QRectF(gx, shelf - gh, 7, gh), 1.5, 1.5);
        gx += 10;
        ++gi;
    }
    // After the goods, so that the reflection lies over them.
    shine(p, inner);
    p.fillRect(QRectF(win.left() - 3, win.bottom(), win.width() + 6, 4), s.facade.darker(130));
}

// The base point is the bottom centre of the pot and s scales around it; the top leaf reaches 33 *
// s above.
void plant(QPainter& p, const QPointF& base, double s)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(76, 168, 98));
    p.drawEllipse(base + QPointF(0, -22) * s, 9 * s, 11 * s);
    p.setBrush(QColor(98, 190, 112));
    p.drawEllipse(base + QPointF(-5, -16) * s, 6 * s, 7 * s);
    p.drawEllipse(base + QPointF(5, -17) * s, 6 * s, 7 * s);
    QPainterPath pot;
    pot.moveTo(base + QPointF(-7, -10) * s);
    pot.lineTo(base + QPointF(7, -10) * s);
    pot.lineTo(base + QPointF(5, 0) * s);
    pot.lineTo(base + QPointF(-5, 0) * s);
    pot.closeSubpath();
    p.setBrush(QColor(196, 108, 62));
    p.drawPath(pot);
}

void lamp(QPainter& p, double x, double ground)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(64, 74, 92));
    p.drawRect(QRectF(x - 1.5, ground - 112, 3, 112));
    p.drawRoundedRect(QRectF(x - 4, ground - 8, 8, 8), 1.5, 1.5);
    p.drawRoundedRect(QRectF(x - 7, ground - 118, 14, 7), 3, 3);
    // The glow reaches zero alpha at radius 16, the same as the ellipse it fills, so no edge
    // shows.
    QRadialGradient glow(QPointF(x, ground - 108), 16);
    glow.setColorAt(0, QColor(255, 226, 140, 150));
    glow.setColorAt(1, QColor(255, 226, 140, 0));
    p.setBrush(glow);
    p.drawEllipse(QPointF(x, ground - 108), 16, 16);
    p.setBrush(QColor(255, 226, 140));
    p.drawEllipse(QPointF(x, ground - 109), 3.5, 3.5);
}

}  // namespace

// The coin with its spark on the blue tile: the logo's mark and the app's icon. `tile` is the
// tile's square; the coin and the spark scale with it (drawn for a tile of 112 points), times
// `coin`.
void drawLogoMark(QPainter& p, const QRectF& tile, double corner, double coin = 1)
{
    const double k = tile.width() / 112 * coin;
    p.setPen(Qt::NoPen);
    QLinearGradient g(tile.topLeft(), tile.bottomRight());
    g.setColorAt(0, QColor(40, 196, 250));
    g.setColorAt(1, QColor(0, 158, 224));
    p.setBrush(g);
    p.drawRoundedRect(tile, corner, corner);

    // Points coin: a bold white "O", with a paler copy just below it for the
    // coin's edge.
    const QPointF centre = tile.center() + QPointF(-2 * k, 0);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 95), 12 * k));
    p.drawEllipse(centre + QPointF(0, 6 * k), 30 * k, 30 * k);
    p.setPen(QPen(colour::white, 12 * k));
    p.drawEllipse(centre, 30 * k, 30 * k);
    // Orange spark on the coin's shoulder, outlined in white to stand clear.
    const QPointF sparkAt = centre + QPointF(27 * k, -27 * k);
    const QPainterPath spark = fullSparkle(sparkAt, 15 * k);
    p.setPen(QPen(colour::white, 3.5 * k, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(colour::accent);
    p.drawPath(spark);
    p.setPen(Qt::NoPen);
    p.drawPath(spark);
}

void drawLogo(Canvas& c)
{
    QPainter& p = c.p;
    const QRectF tile(44, 10, 112, 112);
    p.setPen(Qt::NoPen);
    // Soft shadow: a few widening, faint layers.
    for (int i = 4; i >= 1; --i) {
        p.setBrush(QColor(0, 120, 180, 10));
        p.drawRoundedRect(tile.adjusted(-i, 3 - i + 2, i, i + 3), 30 + i, 30 + i);
    }
    drawLogoMark(p, tile, 30);

    // Word mark.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(32);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    f.setHintingPreference(QFont::PreferNoHinting);
    p.setFont(f);
    p.setPen(colour::brand);
    p.drawText(QRectF(0, 134, c.w, 56), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Orvani"));
}

void drawAppIcon(Canvas& c)
{
    // The tile fills the icon, with the corners a phone's launcher would give it.
    drawLogoMark(c.p, QRectF(0, 0, c.w, c.h), c.w * 30 / 112);
}

void drawMaskableAppIcon(Canvas& c)
{
    // The launcher cuts its own shape out of the whole square: the blue runs to every edge and
    // the coin with its spark stays inside the middle circle of 80 %, which every shape keeps.
    drawLogoMark(c.p, QRectF(0, 0, c.w, c.h), 0, 0.8);
}

void drawAvatarSample(Canvas& c)
{
    QPainter& p = c.p;
    p.fillRect(QRectF(0, 0, c.w, c.h), QColor(214, 224, 235));
    const QColor figure(160, 174, 192);
    p.setPen(Qt::NoPen);
    p.setBrush(figure);
    p.drawEllipse(QPointF(50, 39), 17, 17);
    QPainterPath shoulders;
    // Starts and ends at y 101, a point below the canvas, so the figure's lower edge does not
    // show.
    shoulders.moveTo(12, 101);
    shoulders.cubicTo(12, 75, 30, 62, 50, 62);
    shoulders.cubicTo(70, 62, 88, 75, 88, 101);
    shoulders.closeSubpath();
    p.drawPath(shoulders);
}

void drawShopIcon(Canvas& c)
{
    QPainter& p = c.p;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 246, 253));
    p.drawEllipse(QRectF(0, 0, c.w, c.h));
    drawStorefront(p, QRectF(22, 20, 56, 56), colour::brand);
}

// Painted back to front, since later shapes cover earlier ones: sky, sun, clouds, coins, two rows
// of buildings, shops, street, then plants and lamp. Buildings and shops stand on the ground line
// at 318.
void drawInviteHome(Canvas& c)
{
    QPainter& p = c.p;
    const double W = c.w;
    const double ground = 318;
    p.setPen(Qt::NoPen);

    QLinearGradient sky(0, 0, 0, ground);
    sky.setColorAt(0, QColor(58, 166, 234));
    sky.setColorAt(0.6, QColor(148, 212, 246));
    sky.setColorAt(1, QColor(224, 244, 253));
    p.fillRect(QRectF(0, 0, W, ground), sky);

    // Sun with a glow.
    const QPointF sun(66, 58);
    QRadialGradient glow(sun, 58);
    glow.setColorAt(0, QColor(255, 238, 170, 190));
    glow.setColorAt(1, QColor(255, 238, 170, 0));
    p.setBrush(glow);
    p.drawEllipse(sun, 58, 58);
    p.setBrush(QColor(255, 212, 96));
    p.drawEllipse(sun, 22, 22);

    cloud(p, QPointF(206, 66), 1.0);
    cloud(p, QPointF(30, 112), 0.55);
    cloud(p, QPointF(300, 100), 0.6);

    coin(p, QPointF(138, 44), 10);
    coin(p, QPointF(284, 34), 13);
    coin(p, QPointF(112, 98), 7);

    skyline(p, ground, QColor(186, 222, 242),
            {{0, 46, 166}, {40, 34, 196}, {70, 50, 156}, {116, 38, 210},
             {150, 56, 174}, {202, 30, 204}, {228, 48, 164}, {272, 48, 190}});
    skyline(p, ground, QColor(164, 206, 232),
            {{0, 30, 160}, {24, 40, 150}, {60, 36, 170}, {88, 30, 156},
             {196, 36, 176}, {226, 40, 152}, {262, 30, 166}, {288, 32, 150}});

    // The three shops fill the width without gaps (108 + 106 + 106 = 320), and the middle one is
    // taller to make room for its upper floor.
    shop(p, QRectF(0, 170, 108, ground - 170),
         {QColor(255, 246, 230), colour::brand, QColor(36, 64, 104), QColor(0, 140, 196), false});
    shop(p, QRectF(108, 132, 106, ground - 132),
         {QColor(238, 244, 250), colour::accent, colour::brand, QColor(214, 86, 20), true});
    shop(p, QRectF(214, 178, 106, ground - 178),
         {QColor(255, 236, 222), colour::brand, colour::accent, QColor(0, 140, 196), false});

    // Pavement, kerb and road.
    p.fillRect(QRectF(0, ground, W, 24), QColor(224, 226, 232));
    for (double x = 16; x < W; x += 32)
        p.fillRect(QRectF(x, ground, 1, 24), QColor(206, 209, 218));
    p.fillRect(QRectF(0, ground + 24, W, 5), QColor(186, 190, 202));
    // The road takes what is left below the pavement (318 to 342) and the kerb (to 347): 53 points
    // on a 400-point canvas.
    p.fillRect(QRectF(0, ground + 29, W, c.h - ground - 29), QColor(74, 82, 98));
    for (double x = 6; x < W; x += 44)
        p.fillRect(QRectF(x, ground + 53, 24, 4), QColor(255, 255, 255, 200));

    // Plants and lamp have their feet below the ground line, on the pavement, so they must be
    // painted after it.
    plant(p, QPointF(10, ground + 6), 0.9);
    plant(p, QPointF(200, ground + 6), 0.9);
    plant(p, QPointF(306, ground + 6), 0.9);
    lamp(p, 108, ground + 10);
}

}  // namespace assetgen
