#include "keychain.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <deque>
#include <future>
#include <mutex>

namespace qtplatform {

namespace {

// A keychain that asks the person to unlock it may never answer on a headless machine.
constexpr int kPatienceMs = 20000;

// Runs the job to its end on the calling thread; false when it did not finish in time.
bool runToEnd(QKeychain::Job& job) {
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(kPatienceMs, &loop, &QEventLoop::quit);
    job.start();
    if (!finished) loop.exec();
    return finished;
}

// The keychain's thread, which runs until the process ends, and the jobs waiting for it. A job
// waits for QtKeychain in a local event loop, where calls posted to the thread would run nested
// inside it (out of order, and past the end of a keychain that waits for its last job): so jobs
// wait in a queue of their own and run strictly one after another.
class JobQueue {
public:
    static JobQueue& instance() {
        static JobQueue* const queue = new JobQueue;
        return *queue;
    }

    void add(std::function<void()> job) {
        {
            const std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        QMetaObject::invokeMethod(&worker_, [this] { runJobs(); }, Qt::QueuedConnection);
    }

private:
    JobQueue() {
        thread_.setObjectName(QStringLiteral("keychain"));
        worker_.moveToThread(&thread_);
        thread_.start();
    }

    void runJobs() {
        // Nested in a job's wait: the outer run goes on with the queue once that job is done.
        if (running_) return;
        running_ = true;
        for (;;) {
            std::function<void()> job;
            {
                const std::lock_guard lock(mutex_);
                if (jobs_.empty()) break;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job();
        }
        running_ = false;
    }

    QThread thread_;
    QObject worker_;
    std::mutex mutex_;
    std::deque<std::function<void()>> jobs_;
    bool running_ = false;  // on the keychain's thread only
};

}  // namespace

Keychain::Keychain(QString service, Deliver deliver) : service_(std::move(service)), deliver_(std::move(deliver)) {
    receiver_.setObjectName(QStringLiteral("keychain"));
}

Keychain::~Keychain() {
    // Queued behind every job already asked for.
    std::promise<void> reached;
    JobQueue::instance().add([&reached] { reached.set_value(); });
    reached.get_future().wait();
}

// The app's callbacks move from the job to its completion, so that they are left, and let go,
// on the event thread only.
void Keychain::run(std::function<std::function<void()>()> job) {
    JobQueue::instance().add([this, job = std::move(job)] {
        auto completion = job();
        // The receiver outlives every job of this keychain, and takes what is still queued with it.
        QMetaObject::invokeMethod(
            &receiver_, [this, completion = std::move(completion)] { deliver_(completion); }, Qt::QueuedConnection);
    });
}

void Keychain::read(const std::string& key, std::function<void(const engine::SecretRead&)> done) {
    run([service = service_, key = QString::fromStdString(key), done = std::move(done)]() mutable {
        QKeychain::ReadPasswordJob job(service);
        job.setKey(key);
        engine::SecretRead read;
        if (!runToEnd(job))
            read = {false, {}};
        else if (job.error() == QKeychain::EntryNotFound)
            read = {true, {}};
        else if (job.error() != QKeychain::NoError)
            read = {false, {}};
        else
            read = {true, job.textData().toStdString()};
        return std::function<void()>([done = std::move(done), read] { done(read); });
    });
}

void Keychain::write(const std::string& key, const std::string& value, std::function<void(bool)> done) {
    run([service = service_, key = QString::fromStdString(key), value = QString::fromStdString(value),
         done = std::move(done)]() mutable {
        QKeychain::WritePasswordJob job(service);
        job.setKey(key);
        job.setTextData(value);
        const bool written = runToEnd(job) && job.error() == QKeychain::NoError;
        return std::function<void()>([done = std::move(done), written] { done(written); });
    });
}

void Keychain::remove(const std::string& key, std::function<void(bool)> done) {
    run([service = service_, key = QString::fromStdString(key), done = std::move(done)]() mutable {
        QKeychain::DeletePasswordJob job(service);
        job.setKey(key);
        const bool deleted =
            runToEnd(job) && (job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound);
        return std::function<void()>([done = std::move(done), deleted] { done(deleted); });
    });
}

}  // namespace qtplatform
