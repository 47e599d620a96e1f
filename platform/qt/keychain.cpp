#include "keychain.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QTimer>

namespace qtplatform {

namespace {

// A keychain that asks the person to unlock it may never answer on a headless machine.
constexpr int kPatienceMs = 20000;

// Runs the job to its end; false when it did not finish in time.
bool runToEnd(QKeychain::Job& job) {
    job.setAutoDelete(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(kPatienceMs, &loop, &QEventLoop::quit);
    job.start();
    if (!finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
    return finished;
}

}  // namespace

engine::SecretRead Keychain::read(const std::string& key) const {
    QKeychain::ReadPasswordJob job(service_);
    job.setInsecureFallback(false);
    job.setKey(QString::fromStdString(key));
    if (!runToEnd(job)) return {false, {}};
    if (job.error() == QKeychain::EntryNotFound) return {true, {}};
    if (job.error() != QKeychain::NoError) return {false, {}};
    return {true, job.textData().toStdString()};
}

bool Keychain::write(const std::string& key, const std::string& value) const {
    QKeychain::WritePasswordJob job(service_);
    job.setInsecureFallback(false);
    job.setKey(QString::fromStdString(key));
    job.setTextData(QString::fromStdString(value));
    return runToEnd(job) && job.error() == QKeychain::NoError;
}

bool Keychain::remove(const std::string& key) const {
    QKeychain::DeletePasswordJob job(service_);
    job.setInsecureFallback(false);
    job.setKey(QString::fromStdString(key));
    return runToEnd(job) && (job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound);
}

}  // namespace qtplatform
