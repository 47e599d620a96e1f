#include "picture_cache.h"

#include "ready_made.h"

#include "engine/display.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QObject>
#include <QString>
#include <QThread>
#include <QRunnable>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <latch>
#include <list>
#include <map>
#include <set>
#include <tuple>

#include <sys/resource.h>
#include <unistd.h>

namespace qtplatform {

namespace {

// Enough for every picture of a few screens at 1080 × 1920.
constexpr std::size_t kDrawnBudgetBytes = 32u << 20;

int sixtyFourths(double pixels) { return static_cast<int>(std::lround(pixels * 64)); }

QImage greyAsAlpha(const QImage& picture) {
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    QImage alpha(grey.size(), QImage::Format_Alpha8);
    for (int y = 0; y < grey.height(); ++y)
        std::copy_n(grey.constScanLine(y), grey.width(), alpha.scanLine(y));
    return alpha;
}

// What a file was when it was last looked at: anything else is another picture to read.
struct Stamp {
    std::filesystem::path chosen;
    QDateTime modified;
    qint64 size = -1;
    bool operator==(const Stamp&) const = default;
};

struct Read {
    QImage image;
    std::optional<engine::Size> natural;
};

// Safe on any thread: it touches nothing but the file.
Read readFile(const Stamp& stamp, const std::filesystem::path& file, bool asMask) {
    if (stamp.size < 0) return {};
    const QImage image(QString::fromStdString(stamp.chosen.string()));
    return {asMask && !image.isNull() ? greyAsAlpha(image) : image, engine::pictureSize(file)};
}

// Below the event thread: on a phone with a core to spare at most, a frame waits for no
// picture that a worker makes meanwhile; the worker gets the time the frames leave.
constexpr int kWorkerNiceness = 10;

void yieldToTheEventThread() {
    static thread_local const bool lowered = setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kWorkerNiceness) == 0;
    (void)lowered;
}

// Threads of their own: Qt's painter shares large fills out over its global pool and waits for
// them, which must not queue behind pictures being read. Gone with the application.
QThreadPool& workers() {
    static QThreadPool* const pool = [] {
        auto* threads = new QThreadPool(QCoreApplication::instance());
        threads->setMaxThreadCount(std::max(2, QThread::idealThreadCount() / 2));
        return threads;
    }();
    return *pool;
}

// What was drawn (a picture, a text) and a key of it: a DrawnKey with the mask's place in
// 1/64 pixels, so that equal places compare equal, or a TextKey with its scale in millionths.
enum class Drawing { Picture, Text };
using DrawnIndex = std::tuple<Drawing, qint64, qint64, int, int, int, int, int, int>;

DrawnIndex indexOf(const PictureCache::DrawnKey& key) {
    return {Drawing::Picture,
            key.picture,
            key.mask,
            key.size.width(),
            key.size.height(),
            sixtyFourths(key.maskRect.x()),
            sixtyFourths(key.maskRect.y()),
            sixtyFourths(key.maskRect.width()),
            sixtyFourths(key.maskRect.height())};
}

DrawnIndex indexOf(const PictureCache::TextKey& key) {
    return {Drawing::Text,
            static_cast<qint64>(key.serial),
            key.colour,
            static_cast<int>(std::lround(key.scaleX * 1e6)),
            static_cast<int>(std::lround(key.scaleY * 1e6)),
            0,
            0,
            0,
            0};
}

}  // namespace

// Held by the cache alone; a worker holds it weakly, so that a result that comes back after the
// cache (its window) is gone finds nothing and does nothing.
struct PictureCache::State : std::enable_shared_from_this<State> {
    struct Entry {
        Stamp stamp;
        QImage image;
        std::optional<engine::Size> natural;
        std::uint64_t checkedInPaint = 0;
        bool reading = false;  // a read of `stamp` runs on a worker
    };
    using Drawn = std::pair<DrawnIndex, QImage>;
    // A picture ready-made at a size: what readyMade found (or madeReady was given) for it.
    struct Ready {
        Stamp stamp;
        QImage image;
        std::uint64_t checkedInPaint = 0;
        bool checked = false;
        bool wanted = false;  // the store has none: the one made in this paint is to be written
    };
    using ReadyIndex = std::tuple<std::filesystem::path, int, int>;

    State(double pixelsPerPoint, Work work)
        : pixelsPerPoint(pixelsPerPoint),
          work(work),
          // Results are posted to it from the workers; it goes with the last of them.
          mailbox(new QObject, [](QObject* box) {
              if (box->thread() == QThread::currentThread())
                  delete box;
              else
                  box->deleteLater();
          }) {}

    Stamp stampOf(const std::filesystem::path& file) const;
    Entry& load(std::map<std::filesystem::path, Entry>& cache, const std::filesystem::path& file, bool asMask);
    // Checks the file behind `entry` in this paint: whether it is to be read again.
    bool changed(Entry& entry, const std::filesystem::path& file);
    void startRead(Entry& entry, const std::filesystem::path& file, bool asMask);
    void readArrived(const std::filesystem::path& file, bool asMask, const Stamp& stamp, Read read);
    const QImage* find(const DrawnIndex& index);
    // The picture as drawn, made by `compose` if it is not at hand (and kept unless too large).
    QImage madeNow(const DrawnIndex& index, const std::function<QImage()>& compose);
    // The picture as drawn when it is at hand; otherwise null, with `compose` started on a worker
    // unless it runs already.
    QImage whenReady(const DrawnIndex& index, std::function<QImage()> compose);
    void keep(const DrawnIndex& index, const QImage& image);
    // The result of `job`, run on a worker, comes back to the event thread (if this state is
    // still there) and waits among the news until a frame hands it to `arrive`.
    template <class Job, class Arrive>
    void post(Job job, Arrive arrive);
    void announce();

    double pixelsPerPoint;
    Work work;
    std::shared_ptr<QObject> mailbox;
    std::uint64_t paint = 0;
    std::map<std::filesystem::path, Entry> pictures;
    std::map<std::filesystem::path, Entry> masks;
    std::list<Drawn> drawn;  // most recently used first
    std::map<DrawnIndex, std::list<Drawn>::iterator> drawnIndex;
    std::size_t drawnBytes = 0;
    std::set<DrawnIndex> composing;
    std::shared_ptr<const ReadyMade> store;
    std::map<ReadyIndex, Ready> ready;
    std::vector<std::pair<ReadyMade::Key, QImage>> toWrite;
    std::size_t inFlight = 0;
    std::vector<std::function<void()>> news;
    std::function<void()> onArrival;
    bool announced = false;
};

template <class Job, class Arrive>
void PictureCache::State::post(Job job, Arrive arrive) {
    ++inFlight;
    workers().start(
        [weak = weak_from_this(), box = mailbox, job = std::move(job), arrive = std::move(arrive)]() mutable {
            yieldToTheEventThread();
            auto result = job();
            QMetaObject::invokeMethod(
                box.get(),
                [weak, arrive = std::move(arrive), result = std::move(result)]() mutable {
                    const auto state = weak.lock();
                    if (!state) return;
                    --state->inFlight;
                    State* kept = state.get();
                    state->news.push_back([kept, arrive = std::move(arrive), result = std::move(result)]() mutable {
                        arrive(*kept, std::move(result));
                    });
                    state->announce();
                },
                Qt::QueuedConnection);
        });
}

void PictureCache::State::announce() {
    if (!onArrival || announced) return;
    announced = true;
    // Once for all the results that came back together.
    QMetaObject::invokeMethod(
        mailbox.get(),
        [weak = weak_from_this()] {
            const auto state = weak.lock();
            if (!state) return;
            state->announced = false;
            if (state->onArrival) state->onArrival();
        },
        Qt::QueuedConnection);
}

Stamp PictureCache::State::stampOf(const std::filesystem::path& file) const {
    const std::filesystem::path chosen = pictureVariant(file, pixelsPerPoint);
    const QFileInfo info(QString::fromStdString(chosen.string()));
    return {chosen, info.exists() ? info.lastModified() : QDateTime(), info.exists() ? info.size() : -1};
}

bool PictureCache::State::changed(Entry& entry, const std::filesystem::path& file) {
    entry.checkedInPaint = paint;
    Stamp now = stampOf(file);
    if (entry.stamp == now) return false;
    entry.stamp = std::move(now);
    return true;
}

void PictureCache::State::startRead(Entry& entry, const std::filesystem::path& file, bool asMask) {
    if (entry.stamp.size < 0) {
        // Gone from disk: nothing to wait for.
        entry.image = QImage();
        entry.natural.reset();
        entry.reading = false;
        return;
    }
    entry.reading = true;
    post([stamp = entry.stamp, file, asMask] { return readFile(stamp, file, asMask); },
         [stamp = entry.stamp, file, asMask](State& state, Read read) {
             state.readArrived(file, asMask, stamp, std::move(read));
         });
}

void PictureCache::State::readArrived(const std::filesystem::path& file, bool asMask, const Stamp& stamp, Read read) {
    auto& cache = asMask ? masks : pictures;
    const auto found = cache.find(file);
    // The file changed while it was read: the read of the new one is under way.
    if (found == cache.end() || !(found->second.stamp == stamp)) return;
    Entry& entry = found->second;
    entry.image = std::move(read.image);
    entry.natural = read.natural;
    entry.reading = false;
}

PictureCache::State::Entry& PictureCache::State::load(std::map<std::filesystem::path, Entry>& cache,
                                                      const std::filesystem::path& file, bool asMask) {
    Entry& entry = cache[file];
    if (paint > 0 && entry.checkedInPaint == paint) return entry;
    if (changed(entry, file)) {
        if (work == Work::Background) {
            startRead(entry, file, asMask);
        } else {
            Read read = readFile(entry.stamp, file, asMask);
            entry.image = std::move(read.image);
            entry.natural = read.natural;
        }
    }
    return entry;
}

const QImage* PictureCache::State::find(const DrawnIndex& index) {
    const auto found = drawnIndex.find(index);
    if (found == drawnIndex.end()) return nullptr;
    drawn.splice(drawn.begin(), drawn, found->second);
    return &found->second->second;
}

void PictureCache::State::keep(const DrawnIndex& index, const QImage& image) {
    if (drawnIndex.count(index)) return;
    drawn.emplace_front(index, image);
    drawnIndex.emplace(index, drawn.begin());
    drawnBytes += static_cast<std::size_t>(image.sizeInBytes());
    // The newest stays whatever its size: it is in view.
    while (drawnBytes > kDrawnBudgetBytes && drawn.size() > 1) {
        drawnBytes -= static_cast<std::size_t>(drawn.back().second.sizeInBytes());
        drawnIndex.erase(drawn.back().first);
        drawn.pop_back();
    }
}

std::filesystem::path pictureVariant(const std::filesystem::path& file, double pixelsPerPoint) {
    if (pixelsPerPoint < 2) return file;
    std::filesystem::path doubled = file;
    doubled.replace_filename(file.stem().string() + "@2x" + file.extension().string());
    std::error_code error;
    return std::filesystem::is_regular_file(doubled, error) ? doubled : file;
}

PictureCache::PictureCache(double pixelsPerPoint, Work work)
    : state_(std::make_shared<State>(pixelsPerPoint, work)) {}

void PictureCache::setWork(Work work) { state_->work = work; }

bool PictureCache::lookedUpAny() const {
    return !state_->pictures.empty() || !state_->masks.empty() || !state_->ready.empty();
}

PictureCache::~PictureCache() = default;

void PictureCache::beginPaint() { ++state_->paint; }

const QImage& PictureCache::picture(const std::filesystem::path& file) {
    return state_->load(state_->pictures, file, false).image;
}

const QImage& PictureCache::mask(const std::filesystem::path& file) {
    return state_->load(state_->masks, file, true).image;
}

std::optional<engine::Size> PictureCache::maskNaturalSize(const std::filesystem::path& file) {
    return state_->load(state_->masks, file, true).natural;
}

bool PictureCache::maskReading(const std::filesystem::path& file) const {
    const auto found = state_->masks.find(file);
    return found != state_->masks.end() && found->second.reading && found->second.image.isNull();
}

QImage PictureCache::drawn(const DrawnKey& key, const std::function<QImage()>& compose) {
    return state_->madeNow(indexOf(key), compose);
}

QImage PictureCache::drawnWhenReady(const DrawnKey& key, std::function<QImage()> compose) {
    if (state_->work == Work::Now) return drawn(key, compose);
    return state_->whenReady(indexOf(key), std::move(compose));
}

QImage PictureCache::textWhenReady(const TextKey& key, std::function<QImage()> make) {
    if (state_->work == Work::Now) return state_->madeNow(indexOf(key), make);
    return state_->whenReady(indexOf(key), std::move(make));
}

QImage PictureCache::State::madeNow(const DrawnIndex& index, const std::function<QImage()>& compose) {
    if (const QImage* found = find(index)) return *found;
    QImage image = compose();
    if (static_cast<std::size_t>(image.sizeInBytes()) <= kDrawnBudgetBytes / 4) keep(index, image);
    return image;
}

QImage PictureCache::State::whenReady(const DrawnIndex& index, std::function<QImage()> compose) {
    State& state = *this;
    if (const QImage* found = state.find(index)) return *found;
    // Kept whatever its size once made: made again at every paint, it would never be seen.
    if (state.composing.insert(index).second)
        state.post(std::move(compose), [index](State& s, QImage image) {
            s.composing.erase(index);
            s.keep(index, image);
        });
    return {};
}

namespace {

// `read` for every one of `items`, on Qt's threads and this one, returning once all are done:
// each thread takes the next item nobody has taken yet. A thread of Qt's that starts after the
// last item was taken finds nothing to do and touches only what it shares.
template <typename Item, typename Read>
void readSideBySide(std::vector<Item>& items, const Read& read) {
    struct Shared {
        explicit Shared(std::size_t count) : count(count), done(static_cast<std::ptrdiff_t>(count)) {}
        const std::size_t count;
        std::atomic<std::size_t> next{0};
        std::latch done;
    };
    const auto shared = std::make_shared<Shared>(items.size());
    const auto work = [shared, &items, &read] {
        for (std::size_t i; (i = shared->next++) < shared->count;) {
            read(items[i]);
            shared->done.count_down();
        }
    };
    QThreadPool& pool = *QThreadPool::globalInstance();
    const std::size_t helpers = std::min<std::size_t>(items.size() - 1, std::max(1, pool.maxThreadCount()));
    // As runnables: a function given to the global pool on the event thread runs right there
    // (event_thread_fills.cpp), which would read them all one after another.
    for (std::size_t i = 0; i < helpers; ++i) pool.start(QRunnable::create(work));
    work();
    shared->done.wait();
}

}  // namespace

void PictureCache::preload(const std::vector<std::filesystem::path>& files) {
    State& state = *state_;
    struct Reading {
        State::Entry* entry;
        std::filesystem::path file;
        Read read;
    };
    std::vector<Reading> readings;
    for (const std::filesystem::path& file : files) {
        State::Entry& entry = state.pictures[file];
        if ((state.paint != 0 && entry.checkedInPaint == state.paint) || !state.changed(entry, file)) continue;
        if (state.work == Work::Background)
            state.startRead(entry, file, false);
        else
            readings.push_back({&entry, file, {}});
    }
    const auto read = [](Reading& r) { r.read = readFile(r.entry->stamp, r.file, false); };
    // Even with nothing to read, handing over wakes Qt's threads.
    if (readings.empty()) return;
    // One picture (a row coming into view) is read here: handing it over costs more than it saves.
    if (readings.size() == 1)
        read(readings.front());
    else
        readSideBySide(readings, read);
    for (Reading& r : readings) {
        r.entry->image = std::move(r.read.image);
        r.entry->natural = r.read.natural;
    }
}

void PictureCache::keepReadyMade(std::shared_ptr<const ReadyMade> store) { state_->store = std::move(store); }

namespace {

ReadyMade::Key readyKey(const Stamp& stamp, QSize size) { return {stamp.chosen, stamp.size, stamp.modified, size}; }

}  // namespace

QImage PictureCache::readyMade(const std::filesystem::path& file, QSize size) {
    State& state = *state_;
    if (!state.store) return {};
    const State::ReadyIndex index{file, size.width(), size.height()};
    // Later paints look only at what the first one found or made: a picture that it did not
    // draw is not checked again and again.
    if (state.work != Work::Now && !state.ready.count(index)) return {};
    State::Ready& ready = state.ready[index];
    if (state.paint > 0 && ready.checkedInPaint == state.paint) return ready.image;
    ready.checkedInPaint = state.paint;
    Stamp now = state.stampOf(file);
    if (ready.checked && ready.stamp == now) return ready.image;
    ready.checked = true;
    ready.stamp = std::move(now);
    ready.image = QImage();
    ready.wanted = false;
    // Only a paint at once looks on disk: the window's first. Later ones make a changed file's
    // picture as any other, in the background.
    if (state.work == Work::Now && ready.stamp.size >= 0) {
        ready.image = state.store->read(readyKey(ready.stamp, size));
        ready.wanted = ready.image.isNull();
    }
    return ready.image;
}

void PictureCache::madeReady(const std::filesystem::path& file, QSize size, const QImage& drawn) {
    State& state = *state_;
    if (!state.store || state.work != Work::Now || drawn.isNull()) return;
    const auto found = state.ready.find({file, size.width(), size.height()});
    if (found == state.ready.end() || !found->second.image.isNull()) return;
    State::Ready& ready = found->second;
    ready.image = drawn;
    if (ready.wanted) state.toWrite.emplace_back(readyKey(ready.stamp, size), drawn);
    ready.wanted = false;
}

bool PictureCache::readyMadeToWrite() const { return !state_->toWrite.empty(); }

void PictureCache::writeReadyMade() {
    State& state = *state_;
    for (auto& [key, picture] : state.toWrite)
        workers().start([store = state.store, key = std::move(key), picture = std::move(picture)] {
            yieldToTheEventThread();
            store->write(key, picture);
        });
    state.toWrite.clear();
}

void PictureCache::setOnArrival(std::function<void()> onArrival) { state_->onArrival = std::move(onArrival); }

std::size_t PictureCache::working() const { return state_->inFlight; }

void PictureCache::waitForWorkers() { workers().waitForDone(); }

bool PictureCache::hasNews() const { return !state_->news.empty(); }

void PictureCache::takeNews() {
    std::vector<std::function<void()>> news;
    news.swap(state_->news);
    for (auto& arrive : news) arrive();
}

}  // namespace qtplatform
