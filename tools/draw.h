// Shared pieces of the picture generator: the drawing surface handed to every
// draw function, the palette, and the draw functions themselves.
#pragma once

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

#include <functional>

namespace assetgen {

// A draw function paints in points: (0,0)-(w,h). The painter is already scaled
// for the @2x variant, so the same code serves both sizes.
struct Canvas {
    QPainter& p;
    double w;   // width in points
    double h;   // height in points
    double px;  // size of one device pixel, in points (1 or 0.5)
};

using DrawFn = std::function<void(Canvas&)>;

namespace colour {
inline const QColor brand{0, 173, 239};
inline const QColor brandDark{0, 150, 210};
inline const QColor accent{252, 103, 26};
inline const QColor idle{150, 150, 150};
inline const QColor ink{59, 61, 73};
inline const QColor danger{220, 53, 69};
inline const QColor white{255, 255, 255};
}  // namespace colour

// Small helpers (icons.cpp).
QPen roundPen(const QColor& c, double width);
void clearPath(QPainter& p, const QPainterPath& path);  // punch a transparent hole
// A storefront (awning, walls, door) designed on a 24x24 grid, fitted into box.
void drawStorefront(QPainter& p, const QRectF& box, const QColor& c);

// icons.cpp
void drawLoginUser(Canvas& c);
void drawLoginPassword(Canvas& c);
void drawArrowLeft(Canvas& c);
void drawRing(Canvas& c);
void drawCircleMask(Canvas& c);
void drawRoundedMask(Canvas& c);
void drawMenuInvite(Canvas& c, const QColor& col);
void drawMenuMore(Canvas& c, const QColor& col);
void drawChangePassword(Canvas& c);
void drawLogout(Canvas& c);
void drawAdd(Canvas& c);
void drawDelete(Canvas& c);
void drawAlbum(Canvas& c);
void drawClock(Canvas& c);

// bars.cpp
void drawHomeTabBarBg(Canvas& c);
enum class Piece { Left, Middle, Right };
void drawHomeTabSelected(Canvas& c, Piece piece);
void drawRecoTabBarBg(Canvas& c);
void drawRecoTabSelected(Canvas& c, Piece piece);
void drawRecoTabNormal(Canvas& c);
void drawRecoTabLink(Canvas& c);

// pictures.cpp
void drawLogo(Canvas& c);
// The web app's icons: the logo's mark alone, and the same for launchers that cut a shape of
// their own (the whole square filled).
void drawAppIcon(Canvas& c);
void drawMaskableAppIcon(Canvas& c);
void drawAvatarSample(Canvas& c);
void drawShopIcon(Canvas& c);
void drawInviteHome(Canvas& c);

}  // namespace assetgen
