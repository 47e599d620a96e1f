// The map view: tile numbers and addresses, the panel while tiles are missing (grid, pin and
// coordinates, never blank), tiles from the cache folder, tiles that arrive later, and tiles
// fetched over HTTPS with the service's certificate checks.
#include "platform/qt/canvas_painter.h"
#include "platform/qt/map_painter.h"
#include "platform/qt/network.h"

#include "test_server.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <vector>

namespace {

using qtplatform::MapTiles;
using qtplatform::TileKey;

// At zoom 16 this point lies in tile 51063, 30239, about 0.794 of the way across it and 0.330 of
// the way down. The HTTPS test looks for exactly that tile in the server's requests, so a change
// here has to be carried over there.
constexpr engine::GeoPoint kDemoArea{13.7563, 100.5018};
constexpr int kWidth = 320, kHeight = 200;
// The map of the location popup, 280 x 150, at (20, 20).
const QRect kMapBox(20, 20, 280, 150);
// For whole numbers QRect::center() rounds down: the box spans 20 to 299 and 20 to 169, so its
// centre comes out as (159, 94). Adding one gives (160, 95), the point popupMap() places the map
// on.
const QPoint kMarkerTip = kMapBox.center() + QPoint(1, 1);

TEST(MapTiles, TileNumbersAndAddresses) {
    struct Case {
        engine::GeoPoint point;
        int zoom;
        double x, y;  // in tiles
    };
    // At zoom z the world is 2^z tiles across and rows count from the north. Longitude -180 is
    // therefore column 0, and the equator at zoom 3 is row 8 / 2 = 4. Latitude -89 lies beyond the
    // projection's limit of about 85.05 degrees and is held at the bottom edge, row 4 at zoom 2.
    for (const Case& c : {Case{{0, 0}, 0, 0.5, 0.5}, Case{{0, -180}, 3, 0, 4}, Case{{85.0511, 180}, 2, 4, 0},
                          Case{{-89, 0}, 2, 2, 4}, Case{{51.5074, -0.1278}, 10, 511.636, 340.506},
                          Case{kDemoArea, 16, 51063.794, 30239.330}}) {
        const QPointF pixel = qtplatform::worldPixel(c.point, c.zoom);
        EXPECT_NEAR(pixel.x() / qtplatform::kTilePixels, c.x, 0.001) << c.point.latitude << "," << c.point.longitude;
        EXPECT_NEAR(pixel.y() / qtplatform::kTilePixels, c.y, 0.001) << c.point.latitude << "," << c.point.longitude;
    }
    EXPECT_EQ(qtplatform::tileUrl("https://localhost:8443/tiles/{z}/{x}/{y}.png", {16, 51063, 30239}),
              "https://localhost:8443/tiles/16/51063/30239.png");
    // A placeholder that occurs twice is filled in both places, and zeros are written out like
    // other numbers.
    EXPECT_EQ(qtplatform::tileUrl("https://t.example/{z}-{x}-{y}?z={z}", {0, 0, 0}), "https://t.example/0-0-0?z=0");
}

// A MapTiles whose downloads are held for the test to finish.
struct TilesUnderTest {
    // One recorded request. Nothing is fetched, so the tile counts as on its way until the test
    // calls end().
    struct Download {
        std::string url;
        std::filesystem::path target;
        std::function<void(const engine::DownloadEvent&)> listener;
        // Plays the network's part at the end of a download. It only reports the outcome, so for a
        // success the test must have put the file at `target` beforehand.
        void end(bool isError) const { listener({engine::DownloadEvent::Phase::Ended, isError, target.filename()}); }
    };

    // folder() reads `dir`, so `dir` has to be declared before `tiles`. The callbacks hold `this`,
    // which ties them to the object's address.
    TilesUnderTest()
        : tiles("https://tiles.test/{z}/{x}/{y}.png", folder(),
                [this](const std::string& url, const std::filesystem::path& target, auto listener) {
                    downloads.push_back({url, target, std::move(listener)});
                },
                [this] { return now; }) {}

    std::filesystem::path folder() const { return std::filesystem::path(dir.path().toStdString()) / "tiles"; }

    QTemporaryDir dir;
    std::vector<Download> downloads;
    // The clock that MapTiles reads. It starts at the real time, so files a test writes count as
    // new until the test moves the clock forward; half a minute or a week then passes without
    // waiting.
    QDateTime now = QDateTime::currentDateTimeUtc();
    MapTiles tiles;
};

// Passing nullopt leaves the pin out, which the tests need when they compare the pixel in the
// middle of the map with a tile's colour.
std::shared_ptr<engine::Group> popupMap(std::optional<engine::GeoPoint> marker = kDemoArea) {
    auto root = engine::Group::make();
    // Placed by its centre, as display objects are.
    auto map = engine::newMapView(*root, 160, 95, kMapBox.width(), kMapBox.height());
    map->centre = kDemoArea;
    map->marker = marker;
    return root;
}

// Painting is also what makes MapTiles ask for missing tiles, so tests call this for its effect on
// the downloads as well. The image starts transparent, which lets a test tell pixels the map never
// touched. `tiles` may be null.
QImage paint(const engine::Group& root, MapTiles* tiles) {
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    qtplatform::PictureCache pictures(1);
    qtplatform::paintTree(p, root, pictures, tiles);
    return image;
}

// Dark pixels of text in the strip at the bottom of the map.
int darkPixelsInLabel(const QImage& image) {
    // The strip is the lowest 25 rows, 60 pixels in from either side, well below the pin. Pure
    // green has a qGray of 255 * 16 / 32 = 127, above the limit of 120, so green tiles add nothing
    // to the count.
    int dark = 0;
    for (int y = kMapBox.bottom() - 24; y <= kMapBox.bottom(); ++y)
        for (int x = kMapBox.left() + 60; x <= kMapBox.right() - 60; ++x)
            if (qGray(image.pixel(x, y)) < 120) ++dark;
    return dark;
}

// PNG loses no colour, so a drawn tile can be compared with the exact value it was filled with.
QByteArray solidTile(QColor colour) {
    QImage tile(qtplatform::kTilePixels, qtplatform::kTilePixels, QImage::Format_RGB32);
    tile.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    tile.save(&buffer, "PNG");
    return png;
}

void writeTile(const std::filesystem::path& file, QColor colour) {
    std::filesystem::create_directories(file.parent_path());
    QFile out(QString::fromStdString(file.string()));
    // A failed ASSERT leaves only this helper, not the test that called it; the test goes on
    // without the file.
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(solidTile(colour));
}

bool isRedPin(QRgb pixel) { return qRed(pixel) > 180 && qGreen(pixel) < 90 && qBlue(pixel) < 90; }

TEST(MapView, WithoutTilesTheMapShowsItsGridThePinAndTheCoordinates) {
    TilesUnderTest t;
    const auto root = popupMap();
    const QImage image = paint(*root, &t.tiles);

    // Opaque over its whole box, and nothing outside it.
    for (const QPoint at : {kMapBox.topLeft(), kMapBox.topRight(), kMapBox.bottomLeft(), kMapBox.bottomRight()})
        EXPECT_EQ(qAlpha(image.pixel(at)), 255) << at.x() << "," << at.y();
    // QRect's right and bottom are the last pixels inside the box. Two pixels out leaves one
    // unchecked at the border, and beyond that the transparent fill from paint() must still show.
    EXPECT_EQ(qAlpha(image.pixel(kMapBox.left() - 2, kMapBox.top())), 0);
    EXPECT_EQ(qAlpha(image.pixel(kMapBox.left(), kMapBox.bottom() + 2)), 0);
    // The pin stands on the marker.
    EXPECT_TRUE(isRedPin(image.pixel(kMarkerTip - QPoint(0, 8))));
    // The pin rises from its tip: 8 pixels above it is red, and so is a point 6 to the left and 22
    // up, while 6 pixels below it there is no red.
    EXPECT_TRUE(isRedPin(image.pixel(kMarkerTip - QPoint(6, 22))));
    EXPECT_FALSE(isRedPin(image.pixel(kMarkerTip + QPoint(0, 6))));
    EXPECT_GT(darkPixelsInLabel(image), 30) << "the coordinates are written";

    // The tiles in view are on their way, each once, into the tiles folder.
    ASSERT_FALSE(t.downloads.empty());
    // Dividing by the tile size turns world pixels into tiles, and int() then drops the fraction,
    // so 51063.794 becomes tile 51063.
    const QPointF centre = qtplatform::worldPixel(kDemoArea, 16) / qtplatform::kTilePixels;
    const std::string centreUrl = "https://tiles.test/16/" + std::to_string(int(centre.x())) + "/" +
                                  std::to_string(int(centre.y())) + ".png";
    std::vector<std::string> urls;
    for (const auto& d : t.downloads) {
        urls.push_back(d.url);
        EXPECT_EQ(d.target.parent_path(), t.folder());
    }
    EXPECT_NE(std::find(urls.begin(), urls.end(), centreUrl), urls.end()) << testing::PrintToString(urls);
    // None of the downloads has ended, so a second paint finds the same tiles missing and still
    // must not add to the list.
    const size_t asked = t.downloads.size();
    paint(*root, &t.tiles);
    EXPECT_EQ(t.downloads.size(), asked) << "a tile on its way is not asked for again";

    // Without any tiles at all (a screenshot's own painter), it is the same panel.
    const QImage alone = paint(*root, nullptr);
    EXPECT_GT(darkPixelsInLabel(alone), 30);
    EXPECT_TRUE(isRedPin(alone.pixel(kMarkerTip - QPoint(0, 8))));
}

TEST(MapView, CachedTilesAreDrawnAndArrivingTilesToo) {
    // Which tiles the map needs, and then a map with all of them but the first in its cache.
    TilesUnderTest needed;
    const auto root = popupMap(std::nullopt);
    paint(*root, &needed.tiles);
    // With a single tile there would be none left to put in the cache once the first is held back.
    ASSERT_GT(needed.downloads.size(), 1u);
    TilesUnderTest t;
    // The file names found with one folder are reused in the other, which works because a tile's
    // name does not depend on the folder.
    for (size_t i = 1; i < needed.downloads.size(); ++i)
        writeTile(t.folder() / needed.downloads[i].target.filename(), Qt::green);

    QImage image = paint(*root, &t.tiles);
    ASSERT_EQ(t.downloads.size(), 1u) << "only the missing tile is fetched";
    EXPECT_EQ(t.downloads[0].url, needed.downloads[0].url);
    EXPECT_GT(darkPixelsInLabel(image), 30) << "a tile is missing: the coordinates are still written";

    // The missing tile arrives: the whole map is tiles, without the coordinates.
    writeTile(t.downloads[0].target, Qt::green);
    // The file is written before the end is reported, since the report tells MapTiles that the
    // tile is there to be read.
    t.downloads[0].end(false);
    image = paint(*root, &t.tiles);
    for (const QPoint at : {kMapBox.topLeft(), kMapBox.bottomRight(), kMapBox.center()})
        EXPECT_EQ(image.pixel(at), qRgb(0, 255, 0)) << at.x() << "," << at.y();
    EXPECT_EQ(darkPixelsInLabel(image), 0);
}

// In the window a tile is scaled on a worker: the paint before it comes shows the land there,
// the paint after shows the tile as a paint at once does.
TEST(MapView, InTheWindowATileIsScaledOnAWorkerAndPaintedOnceItHasCome) {
    TilesUnderTest needed;
    const auto root = popupMap(std::nullopt);
    paint(*root, &needed.tiles);
    TilesUnderTest t;
    for (const auto& d : needed.downloads) writeTile(t.folder() / d.target.filename(), Qt::green);

    qtplatform::PictureCache pictures(1, qtplatform::PictureCache::Work::Background);
    const auto paintWindow = [&] {
        QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        pictures.takeNews();
        qtplatform::paintTree(p, *root, pictures, &t.tiles);
        return image;
    };
    QImage image = paintWindow();
    EXPECT_GT(pictures.working(), 0u);
    EXPECT_NE(image.pixel(kMapBox.center()), qRgb(0, 255, 0)) << "the tile is not there yet";
    EXPECT_EQ(darkPixelsInLabel(image), 0) << "every tile is at hand: no coordinates";

    while (pictures.working() > 0) {
        qtplatform::PictureCache::waitForWorkers();
        QCoreApplication::processEvents();
    }
    image = paintWindow();
    for (const QPoint at : {kMapBox.topLeft(), kMapBox.bottomRight(), kMapBox.center()})
        EXPECT_EQ(image.pixel(at), qRgb(0, 255, 0)) << at.x() << "," << at.y();
    EXPECT_EQ(image, paint(*root, &t.tiles));
}

TEST(MapView, AFailedTileRestsHalfAMinuteAndABrokenOneIsFetchedAgain) {
    TilesUnderTest t;
    const auto root = popupMap();
    paint(*root, &t.tiles);
    // A copy, because the later paints append to t.downloads and the count is compared with this
    // first round.
    const auto first = t.downloads;
    ASSERT_FALSE(first.empty());
    for (const auto& d : first) d.end(true);
    paint(*root, &t.tiles);
    EXPECT_EQ(t.downloads.size(), first.size()) << "failed tiles are not fetched again at once";

    // One second past the half minute. Each failed tile is then asked for once more, which doubles
    // the count.
    t.now = t.now.addSecs(31);
    paint(*root, &t.tiles);
    ASSERT_EQ(t.downloads.size(), 2 * first.size());

    // A tile whose bytes are no picture is dropped from the cache, and counts as a failure.
    std::filesystem::create_directories(t.folder());
    QFile broken(QString::fromStdString(t.downloads.back().target.string()));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("<html>not found</html>");
    broken.close();
    // The transfer itself succeeds, so only reading the file can show that it is no picture. The
    // check follows without another paint: the file has to be gone by the time the listener
    // returns.
    t.downloads.back().end(false);
    EXPECT_FALSE(std::filesystem::exists(t.downloads.back().target));
}

TEST(MapView, AStaleTileIsDrawnAndFetchedAgain) {
    TilesUnderTest t;
    const auto root = popupMap();
    paint(*root, &t.tiles);
    for (const auto& d : t.downloads) writeTile(d.target, Qt::green);
    TilesUnderTest later;
    // The tiles below are written with the present time, so to this clock they are eight days old.
    // They are still drawn, and each is requested again.
    later.now = later.now.addDays(8);
    for (const auto& d : t.downloads) writeTile(later.folder() / d.target.filename(), Qt::green);
    const QImage image = paint(*root, &later.tiles);
    // A corner is checked because this map has its marker, and the pin covers the middle.
    EXPECT_EQ(image.pixel(kMapBox.topLeft()), qRgb(0, 255, 0));
    EXPECT_EQ(later.downloads.size(), t.downloads.size());
}

TEST(MapView, TilesComeOverHttpsWithTheServicesCertificateChecks) {
    const TestCertificates certificates = TestCertificates::make();
    QTemporaryDir dir;
    const QString ca = dir.filePath("ca.pem");
    {
        QFile file(ca);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(certificates.caPem);
    }
    TestServer server({200, solidTile(Qt::green)}, certificates);
    for (const bool trusted : {true, false}) {
        QTemporaryDir caches;
        std::vector<std::string> log;
        // Events wait for the next turn of the event loop, so none arrives while paint() is still
        // asking for tiles; they run inside qWaitFor below.
        qtplatform::Network network([](std::function<void()> event) { QTimer::singleShot(0, [event] { event(); }); },
                                    [&log](std::string_view line) { log.emplace_back(line); },
                                    trusted ? ca : QString());
        int asked = 0, ended = 0;
        MapTiles tiles(server.url().toString().toStdString() + "tiles/{z}/{x}/{y}.png",
                       std::filesystem::path(caches.path().toStdString()) / "tiles",
                       [&](const std::string& url, const std::filesystem::path& target, auto listener) {
                           ++asked;
                           // The end is counted and passed on in the same call, so once `ended`
                           // equals `asked` MapTiles has heard of every download and none is left
                           // to call back into these locals.
                           network.download(url, target, [&ended, listener](const engine::DownloadEvent& event) {
                               if (event.phase == engine::DownloadEvent::Phase::Ended) ++ended;
                               listener(event);
                           });
                       });
        const auto root = popupMap(std::nullopt);
        paint(*root, &tiles);
        ASSERT_GT(asked, 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended == asked; }, 10000)) << trusted;
        const QImage image = paint(*root, &tiles);
        // Comparing with `trusted` checks both directions: green with the certificate authority's
        // file, and anything but green without it. The coordinates go the opposite way, as they
        // show only while tiles are missing.
        EXPECT_EQ(image.pixel(kMapBox.center()) == qRgb(0, 255, 0), trusted) << testing::PrintToString(log);
        EXPECT_EQ(darkPixelsInLabel(image) > 30, !trusted);
    }
    EXPECT_TRUE(server.received().contains("GET /tiles/16/51063/30239.png ")) << server.received().left(300).toStdString();
}

}  // namespace
