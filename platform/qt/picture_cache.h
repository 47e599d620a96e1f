// Pictures as the canvas draws them: the "@2x" variant on screens of at least two pixels per
// content point, read once and kept while the file stays the same (downloads may replace a
// cached file during a run, so each paint checks the size and time of each file it draws, once).
//
// Also the pictures as drawn: scaled to their size in device pixels and cut by their mask, made
// once and then copied to the screen frame after frame, since scaling and masking every frame
// costs several times what all the rest of a frame does.
//
// A cache for the window reads and makes its pictures in the background, on threads: a
// paint never waits for a file, a decoder or a scaling, it draws what lies under a picture that
// is not at hand yet. Each result comes back as an event on the event thread, the owner hears of
// it, and its next frame takes it in and paints it. A cache for a screenshot does it all at once, inside
// the paint, so that the picture is whole.
#pragma once

#include "engine/geometry.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qtplatform {

class ReadyMade;

// The file to draw for `file`: name + "@2x" before the extension when that file exists and
// pixelsPerPoint >= 2, otherwise `file` itself.
std::filesystem::path pictureVariant(const std::filesystem::path& file, double pixelsPerPoint);

class PictureCache {
public:
    enum class Work { Now, Background };
    explicit PictureCache(double pixelsPerPoint, Work work = Work::Now);
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;
    ~PictureCache();

    // From now on, work as `work` says; what is under way goes on as it was started.
    void setWork(Work work);
    // Whether any picture or mask has been looked up yet.
    bool lookedUpAny() const;

    // A new paint: the files are checked again at their next look-up. Without any paint, every
    // look-up checks.
    void beginPaint();

    // A null image when the file is missing or unreadable; in the background, also while its
    // first read runs (a file replaced on disk shows its last picture until the new one is read).
    const QImage& picture(const std::filesystem::path& file);
    // Starts reading the pictures among `files` that are new or changed. At once, they are read
    // side by side on Qt's threads: a screen that comes with many new pictures waits for the
    // slowest, not for all. In the background, nothing waits.
    void preload(const std::vector<std::filesystem::path>& files);
    // The grey levels of a mask picture as an alpha channel (Format_Alpha8).
    const QImage& mask(const std::filesystem::path& file);
    // The size in points of a mask picture: that of the file itself (not of its "@2x" variant),
    // as engine::pictureSize reads it; nothing for a missing or unreadable file.
    std::optional<engine::Size> maskNaturalSize(const std::filesystem::path& file);
    // Whether a mask's first read runs still: a picture drawn with it waits for it.
    bool maskReading(const std::filesystem::path& file) const;

    // A picture (QImage::cacheKey) scaled to `size` device pixels, cut by a mask picture
    // (0: none) drawn at `maskRect` in those pixels.
    struct DrawnKey {
        qint64 picture = 0;
        qint64 mask = 0;
        QSize size;
        QRectF maskRect;
    };
    // That picture, made by `compose` the first time and kept while it is among the most recently
    // drawn (32 MB of them); one too large to keep (over a quarter of that) is made every time.
    // Always made at once.
    QImage drawn(const DrawnKey& key, const std::function<QImage()>& compose);
    // The same, made as the cache works: in the background, `compose` runs on a worker (it holds
    // its pictures by value) and the result is null until it has come back.
    QImage drawnWhenReady(const DrawnKey& key, std::function<QImage()> compose);

    // A large text's picture (see largeText in text_layout.h), made as the cache works: at once,
    // or on a worker with the result null until it has come back. Kept with the pictures as drawn.
    struct TextKey {
        std::uint64_t serial = 0;
        QRgb colour = 0;
        double scaleX = 1, scaleY = 1;
    };
    QImage textWhenReady(const TextKey& key, std::function<QImage()> make);

    // Where the pictures as drawn in a paint at once are kept from one launch to the next
    // (ready_made.h): the window's first paint finds its plain pictures there, without reading
    // or scaling them. None by default.
    void keepReadyMade(std::shared_ptr<const ReadyMade> store);
    // A plain picture (no mask) as drawn at `size` device pixels, when it is at hand ready-made:
    // taken from the store in a paint at once, and kept from then on while its file stays the
    // same. Null when there is none: no store, or nothing kept for this file, size and build.
    QImage readyMade(const std::filesystem::path& file, QSize size);
    // The picture just made for readyMade's `file` and `size`, which had none: in a paint at
    // once, kept for the later paints and, unless the store had it, to be written there.
    void madeReady(const std::filesystem::path& file, QSize size, const QImage& drawn);
    // Whether madeReady left pictures to write; writeReadyMade hands them to a worker.
    bool readyMadeToWrite() const;
    void writeReadyMade();

    // Results that have come back wait until a frame takes them in, so that the paints between
    // two frames all see the same pictures.
    void takeNews();
    bool hasNews() const;
    // Called on the event thread once results have come back (once for those that come together).
    void setOnArrival(std::function<void()> onArrival);
    // Reads and pictures being made on workers whose results have not come back yet.
    std::size_t working() const;
    // Blocks until the workers of every cache are idle; their results are then on their way
    // back as events (tests).
    static void waitForWorkers();

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace qtplatform
