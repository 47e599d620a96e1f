// orvani-assetgen OUTDIR: draws every picture of the app with QPainter and writes
// each one twice, at its size in points and as an "@2x" variant. Regenerate with
//   build/default/tools/orvani-assetgen assets        (from the repository root)

#include "draw.h"
#include "quick_png.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QString>

#include <cstdio>
#include <string>
#include <vector>

namespace assetgen {
namespace {

// Chooses three things for an asset: the image format and start colour it is drawn on, the pixel
// format it is converted to (both in render) and the writer that main uses.
enum class Kind {
    Alpha,  // PNG with alpha, transparent start
    FirstFrame,  // the same, written to be read quickly (quick_png.h): a picture of the first frame
    Grey,   // 8-bit greyscale PNG without alpha, black start
    Jpeg,   // opaque JPEG, white start
};

// One picture. The size is in points, and the draw function sees the same numbers at both scales.
// The name must carry its extension, because variantName inserts the scale before it.
struct Asset {
    const char* name;
    int w;
    int h;
    Kind kind;
    DrawFn draw;
};

// Many draw functions use fixed coordinates made for the size given here (drawRing's radii need
// its 104 points), so a size cannot simply be changed in this table. The lambdas supply the extra
// piece or colour that DrawFn has no parameter for.
std::vector<Asset> assets()
{
    using namespace colour;
    return {
        {"logo.png", 200, 200, Kind::FirstFrame, drawLogo},
        {"login-user.png", 25, 25, Kind::Alpha, drawLoginUser},
        {"login-password.png", 25, 25, Kind::Alpha, drawLoginPassword},
        {"arrow_left.png", 35, 35, Kind::Alpha, drawArrowLeft},
        {"ring.png", 104, 104, Kind::Alpha, drawRing},
        {"circlemask.png", 200, 200, Kind::Grey, drawCircleMask},
        {"mask104.png", 104, 104, Kind::Grey, drawRoundedMask},
        {"mask116.png", 116, 116, Kind::Grey, drawRoundedMask},
        {"mask120.png", 120, 120, Kind::Grey, drawRoundedMask},
        {"avatar-sample.jpg", 100, 100, Kind::Jpeg, drawAvatarSample},
        {"shop-icon.png", 100, 100, Kind::Alpha, drawShopIcon},
        {"tabBarBg7_2.png", 320, 49, Kind::Alpha, drawHomeTabBarBg},
        {"tabBar_tabSelectedLeft7_2.png", 10, 49, Kind::Alpha, [](Canvas& c) { drawHomeTabSelected(c, Piece::Left); }},
        {"tabBar_tabSelectedMiddle7_2.png", 10, 49, Kind::Alpha, [](Canvas& c) { drawHomeTabSelected(c, Piece::Middle); }},
        {"tabBar_tabSelectedRight7_2.png", 10, 49, Kind::Alpha, [](Canvas& c) { drawHomeTabSelected(c, Piece::Right); }},
        {"tabBarBg7_3.png", 320, 40, Kind::Alpha, drawRecoTabBarBg},
        {"tabBar_tabSelectedLeft7_3.png", 10, 40, Kind::Alpha, [](Canvas& c) { drawRecoTabSelected(c, Piece::Left); }},
        {"tabBar_tabSelectedMiddle7_3.png", 10, 40, Kind::Alpha, [](Canvas& c) { drawRecoTabSelected(c, Piece::Middle); }},
        {"tabBar_tabSelectedRight7_3.png", 10, 40, Kind::Alpha, [](Canvas& c) { drawRecoTabSelected(c, Piece::Right); }},
        {"bg_tabbar2.png", 104, 40, Kind::Alpha, drawRecoTabNormal},
        {"link_tabbar2.png", 104, 40, Kind::Alpha, drawRecoTabLink},
        {"menu_invite_def.png", 28, 28, Kind::Alpha, [](Canvas& c) { drawMenuInvite(c, idle); }},
        {"menu_invite_icon_act.png", 28, 28, Kind::Alpha, [](Canvas& c) { drawMenuInvite(c, brand); }},
        {"menu_more_def.png", 28, 28, Kind::Alpha, [](Canvas& c) { drawMenuMore(c, idle); }},
        {"menu_more_act.png", 28, 28, Kind::Alpha, [](Canvas& c) { drawMenuMore(c, brand); }},
        {"chgpassword_icon.png", 20, 20, Kind::Alpha, drawChangePassword},
        {"logout-icon.png", 20, 20, Kind::Alpha, drawLogout},
        {"inviteHome.png", 320, 400, Kind::Alpha, drawInviteHome},
        {"addIcon.png", 20, 20, Kind::Alpha, drawAdd},
        {"deleteIcon.png", 20, 20, Kind::Alpha, drawDelete},
        {"album_icon.png", 24, 24, Kind::Alpha, drawAlbum},
        {"clock_icon.png", 15, 15, Kind::Alpha, drawClock},
    };
}

// "logo.png" -> "logo@2x.png"
QString variantName(const QString& name, int scale)
{
    if (scale == 1)
        return name;
    // The last dot, so that other dots in the name stay in front of the scale.
    const qsizetype dot = name.lastIndexOf(u'.');
    return name.left(dot) + QStringLiteral("@%1x").arg(scale) + name.mid(dot);
}

// Makes the image at points times scale, lets the draw function paint it in points, then converts
// it for its file. At scale 2 a 25-point icon becomes 50 pixels wide and px is 0.5.
QImage render(const Asset& a, int scale)
{
    QImage img;
    switch (a.kind) {
    case Kind::Alpha:
    case Kind::FirstFrame:
        // Alpha is needed from the start: clearPath punches holes by making pixels transparent.
        img = QImage(a.w * scale, a.h * scale, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        break;
    case Kind::Grey:
        // Painted in 32-bit colour and reduced to 8-bit grey after drawing.
        img = QImage(a.w * scale, a.h * scale, QImage::Format_RGB32);
        img.fill(Qt::black);
        break;
    case Kind::Jpeg:
        img = QImage(a.w * scale, a.h * scale, QImage::Format_RGB32);
        img.fill(Qt::white);
        break;
    }
    {
        // The inner scope ends the painter before the image is converted or returned.
        QPainter p(&img);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                         QPainter::SmoothPixmapTransform);
        p.scale(scale, scale);
        Canvas c{p, double(a.w), double(a.h), 1.0 / scale};
        a.draw(c);
    }
    switch (a.kind) {
    case Kind::Alpha:
    // PNG stores colours without alpha multiplied in, so the premultiplied drawing format is
    // undone here.
    case Kind::FirstFrame: return img.convertToFormat(QImage::Format_ARGB32);
    case Kind::Grey: return img.convertToFormat(QImage::Format_Grayscale8);
    case Kind::Jpeg: return img;
    }
    return img;
}

// The web app's icons at the sizes its manifest names, drawn at each size (no scaling).
int writeWebIcons(const QDir& out)
{
    int failures = 0;
    for (const Asset& a : {Asset{"icon-192.png", 192, 192, Kind::Alpha, drawAppIcon},
                           Asset{"icon-512.png", 512, 512, Kind::Alpha, drawAppIcon},
                           Asset{"icon-maskable-512.png", 512, 512, Kind::Alpha, drawMaskableAppIcon}}) {
        const QString file = out.filePath(QString::fromLatin1(a.name));
        if (!render(a, 1).save(file, "PNG")) {
            std::fprintf(stderr, "failed to write %s\n", qPrintable(file));
            ++failures;
        }
    }
    std::printf("wrote the web app's icons into %s\n", qPrintable(out.path()));
    return failures == 0 ? 0 : 1;
}

}  // namespace
}  // namespace assetgen

int main(int argc, char** argv)
{
    using namespace assetgen;
    constexpr const char* kUsage =
        "usage: orvani-assetgen OUTDIR\n"
        "       orvani-assetgen --web-icons OUTDIR\n"
        "draws every picture of the app into OUTDIR, at its size and as its @2x variant; with\n"
        "--web-icons, the web app's icons instead (icon-192.png, icon-512.png, icon-maskable-512.png)\n";
    const std::string first = argc > 1 ? argv[1] : "";
    if (first == "--help" || first == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const bool web_icons = first == "--web-icons";
    const int folder_at = web_icons ? 2 : 1;
    const std::string folder = argc > folder_at ? argv[folder_at] : "";
    const std::string wrong = !web_icons && !first.empty() && first[0] == '-' ? first
                              : !folder.empty() && folder[0] == '-'           ? folder
                                                                               : "";
    if (!wrong.empty() || argc != folder_at + 1 || folder.empty()) {
        std::fprintf(stderr, "orvani-assetgen: %s\n%s",
                     wrong.empty() ? "give one output folder" : ("unknown option " + wrong).c_str(), kUsage);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QDir out(QString::fromStdString(folder));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot create %s\n", folder.c_str());
        return 1;
    }
    if (web_icons) return writeWebIcons(out);

    int failures = 0;
    int written = 0;
    for (const Asset& a : assets()) {
        for (int scale : {1, 2}) {
            const QString file = out.filePath(variantName(QString::fromLatin1(a.name), scale));
            const QImage img = render(a, scale);
            const bool ok = a.kind == Kind::Jpeg         ? img.save(file, "JPEG", 90)
                            : a.kind == Kind::FirstFrame ? saveQuickPng(img, file)
                                                         : img.save(file, "PNG");
            if (!ok) {
                std::fprintf(stderr, "failed to write %s\n", qPrintable(file));
                ++failures;
            } else {
                ++written;
            }
        }
    }
    std::printf("wrote %d files into %s\n", written, qPrintable(out.path()));
    return failures == 0 ? 0 : 1;
}
