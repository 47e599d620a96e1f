#include "warm_up.h"

#include <QFontDatabase>
#include <QImageReader>
#include <QTextBoundaryFinder>

#include <fontconfig/fontconfig.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace qtplatform {

namespace {

std::atomic<bool> readingThaiBreaks{false};
std::mutex thaiMutex;
std::condition_variable thaiRead;

void readThaiBreaks() {
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, QStringLiteral("ร้านค้าของฉัน"));
    lines.toNextBoundary();
    {
        // Changed under the mutex, so a waiter between its test and its sleep cannot miss the
        // notification.
        const std::lock_guard lock(thaiMutex);
        readingThaiBreaks = false;
    }
    thaiRead.notify_all();
}

}  // namespace

// fontconfig keeps what it read as its current configuration, which Qt's font database uses.
FontConfiguration::FontConfiguration() : read_(std::async(std::launch::async, [] { FcInit(); })) {}

WarmUp::WarmUp(const FontConfiguration& fonts) {
    readingThaiBreaks = true;
    thread_ = std::thread([&fonts] {
        QImageReader::supportedImageFormats();
        // A second reader would not wait for the first: it would read it all again.
        fonts.wait();
        QFontDatabase::families();
        readThaiBreaks();
    });
}

WarmUp::~WarmUp() { thread_.join(); }

void WarmUp::awaitThaiBreaks() {
    if (!readingThaiBreaks) return;
    std::unique_lock lock(thaiMutex);
    thaiRead.wait(lock, [] { return !readingThaiBreaks; });
}

}  // namespace qtplatform
