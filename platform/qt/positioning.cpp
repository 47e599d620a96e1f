/*
 * Runs one position source at a time and hands its reports to one listener. Both start and
 * setSource call end before begin, so the old source is torn down before a new one is set up. A
 * fixed position is driven by a timer, while the NMEA log and the system's positioning share one
 * Qt source object and its signals. Both ways meet in report, which holds the listener only
 * weakly: once it is dropped or replaced, reports not yet run do nothing.
 */
#include "positioning.h"

#include <QFile>
#include <QGeoPositionInfoSource>
#include <QNmeaPositionInfoSource>

namespace qtplatform {

namespace {

std::string errorText(QGeoPositionInfoSource::Error error) {
    switch (error) {
        case QGeoPositionInfoSource::AccessError: return "access to positioning was refused";
        case QGeoPositionInfoSource::ClosedError: return "the positioning source closed";
        case QGeoPositionInfoSource::UpdateTimeoutError: return "no position came in time";
        case QGeoPositionInfoSource::UnknownSourceError: return "the positioning source failed";
        case QGeoPositionInfoSource::NoError: break;
    }
    return "no error";
}

// An invalid fix still gives a report, with both coordinates left at their defaults.
engine::PositionReport reportOf(const QGeoPositionInfo& info) {
    engine::PositionReport report;
    if (info.isValid() && info.coordinate().isValid()) {
        report.latitude = info.coordinate().latitude();
        report.longitude = info.coordinate().longitude();
    }
    return report;
}

}  // namespace

Positioning::Positioning(Deliver deliver, Log log, int fixedIntervalMs)
    : deliver_(std::move(deliver)), log_(std::move(log)), fixedIntervalMs_(fixedIntervalMs) {
    connect(&fixedTimer_, &QTimer::timeout, this, [this] {
        report({source_.fixed.latitude, source_.fixed.longitude});
    });
}

// end() frees the Qt source before the file it reads from; plain member destruction would take
// them the other way round.
Positioning::~Positioning() { end(); }

void Positioning::setSource(PositionSource source) {
    end();
    source_ = std::move(source);
    if (!listener_) return;
    // Reports of the old source still on their way are dropped with the old handle.
    listener_ = std::make_shared<Listener>(*listener_);
    begin();
}

void Positioning::start(Listener listener) {
    end();
    listener_ = std::make_shared<Listener>(std::move(listener));
    begin();
}

void Positioning::stop() {
    end();
    listener_.reset();
}

void Positioning::begin() {
    switch (source_.kind) {
        case PositionSource::Kind::None: return;
        case PositionSource::Kind::Fixed:
            // The first report goes out now and the next after a full interval: at 0, 3000 and
            // 6000 ms by default.
            report({source_.fixed.latitude, source_.fixed.longitude});
            fixedTimer_.start(fixedIntervalMs_);
            return;
        case PositionSource::Kind::Nmea: {
            nmeaFile_ = std::make_unique<QFile>(QString::fromStdString(source_.nmeaLog.string()));
            if (!nmeaFile_->open(QIODevice::ReadOnly)) {
                log_("position: cannot read the NMEA log " + source_.nmeaLog.string());
                nmeaFile_.reset();
                return;
            }
            auto nmea = std::make_unique<QNmeaPositionInfoSource>(QNmeaPositionInfoSource::SimulationMode);
            nmea->setDevice(nmeaFile_.get());
            running_ = std::move(nmea);
            break;
        }
        case PositionSource::Kind::System:
            running_.reset(QGeoPositionInfoSource::createDefaultSource(nullptr));
            if (!running_) {
                log_("position: this system has no positioning");
                return;
            }
            log_("position: from the system's " + running_->sourceName().toStdString() + " source");
            break;
    }
    // Only the NMEA and system sources get here. The signals are connected before updates start,
    // so that nothing sent at once is missed.
    connect(running_.get(), &QGeoPositionInfoSource::positionUpdated, this,
            [this](const QGeoPositionInfo& info) { report(reportOf(info)); });
    connect(running_.get(), &QGeoPositionInfoSource::errorOccurred, this,
            [this](QGeoPositionInfoSource::Error error) { log_("position: " + errorText(error)); });
    running_->startUpdates();
}

void Positioning::end() {
    fixedTimer_.stop();
    if (running_) {
        // Cut first, so that nothing the source emits while stopping is reported or logged.
        running_->disconnect(this);
        running_->stopUpdates();
        running_.reset();
    }
    nmeaFile_.reset();
}

void Positioning::report(const engine::PositionReport& report) {
    deliver_([listener = std::weak_ptr<Listener>(listener_), report] {
        // The lock keeps the listener alive through its own call, even when that call stops the
        // updates.
        if (const auto current = listener.lock()) (*current)(report);
    });
}

}  // namespace qtplatform
