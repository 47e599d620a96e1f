// A program of its own: it links the event thread's fills, which change how Qt's global thread
// pool takes work for the whole process.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace {

// Keeps every thread of Qt's global pool busy until released (or until `patience` is over,
// so that a paint that waits for the pool ends the test instead of hanging it).
class BusyPool {
public:
    explicit BusyPool(std::chrono::seconds patience) {
        QThreadPool& pool = *QThreadPool::globalInstance();
        pool.setMaxThreadCount(1);
        std::promise<void> started;
        auto running = started.get_future();
        // Handed over from a thread other than the event thread, as any worker would.
        std::thread([&] {
            pool.start([this, &started] {
                started.set_value();
                std::unique_lock lock(mutex_);
                released_.wait(lock, [this] { return free_; });
            });
        }).join();
        running.wait();
        watchdog_ = std::thread([this, patience] {
            std::unique_lock lock(mutex_);
            if (!released_.wait_for(lock, patience, [this] { return free_; })) {
                timedOut_ = true;
                free_ = true;
                released_.notify_all();
            }
        });
    }
    ~BusyPool() {
        release();
        watchdog_.join();
        QThreadPool::globalInstance()->waitForDone();
        QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
    }
    void release() {
        const std::lock_guard lock(mutex_);
        free_ = true;
        released_.notify_all();
    }
    bool timedOut() {
        const std::lock_guard lock(mutex_);
        return timedOut_;
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool free_ = false;
    bool timedOut_ = false;
    std::thread watchdog_;
};

TEST(EventThreadFills, LargeTranslucentFillsAndTextsArePaintedWhileQtsPoolIsBusy) {
    BusyPool busy(std::chrono::seconds(5));
    QImage frame(1080, 1920, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::white);
    {
        QPainter p(&frame);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        // Each of these Qt shares out over its pool when it may.
        p.fillRect(QRectF(0.5, 0.5, 1079, 1919), QColor(0, 0, 255, 128));
        p.setOpacity(0.5);
        QFont font;
        font.setPixelSize(48);
        p.setFont(font);
        p.setPen(Qt::black);
        for (int line = 0; line < 20; ++line) p.drawText(QPointF(20, 80 + line * 80), QStringLiteral("Painted here"));
    }
    EXPECT_FALSE(busy.timedOut()) << "the paint waited for Qt's pool";
    const QColor middle = frame.pixelColor(540, 10);
    EXPECT_NEAR(middle.blue(), 255, 1);
    EXPECT_NEAR(middle.red(), 127, 2);
}

TEST(EventThreadFills, WorkForTheGlobalPoolRunsAtOnceOnTheEventThreadAndOnThePoolFromElsewhere) {
    const QThread* eventThread = QThread::currentThread();
    std::atomic<const QThread*> ranOn{nullptr};
    QThreadPool::globalInstance()->start([&] { ranOn = QThread::currentThread(); });
    EXPECT_EQ(ranOn.load(), eventThread);

    ranOn = nullptr;
    std::thread([&] { QThreadPool::globalInstance()->start([&] { ranOn = QThread::currentThread(); }); }).join();
    QThreadPool::globalInstance()->waitForDone();
    ASSERT_NE(ranOn.load(), nullptr);
    EXPECT_NE(ranOn.load(), eventThread);

    // A pool of its own (the picture cache's workers) still works beside the event thread.
    QThreadPool own;
    ranOn = nullptr;
    own.start([&] { ranOn = QThread::currentThread(); });
    own.waitForDone();
    ASSERT_NE(ranOn.load(), nullptr);
    EXPECT_NE(ranOn.load(), eventThread);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
