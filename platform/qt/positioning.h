// Position reports of the desktop "phone". The source is one of: the system's own positioning
// (QtPositioning's default source, where the system has one), a fixed position (reported when
// updates start and then every few seconds, as a phone with a steady fix does), a recorded NMEA
// log replayed from its start at every start of updates, or none (a phone with positioning off:
// nothing is reported at all).
//
// Every report reaches the listener through `deliver` (the engine driver). A report still on
// its way when updates stop, or when a new start replaces the listener, is dropped.
#pragma once

#include "engine/map_view.h"
#include "engine/platform.h"
#include "services.h"

#include <QObject>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

class QGeoPositionInfoSource;
class QFile;

namespace qtplatform {

struct PositionSource {
    enum class Kind { None, System, Fixed, Nmea };
    Kind kind = Kind::None;
    engine::GeoPoint fixed;         // Kind::Fixed
    std::filesystem::path nmeaLog;  // Kind::Nmea
};

class Positioning final : public QObject, public PositionReports {
public:

    static constexpr int kFixedIntervalMs = 3000;

    Positioning(Deliver deliver, Log log, int fixedIntervalMs = kFixedIntervalMs);
    ~Positioning() override;

    // A running subscription goes on with the new source at once.
    void setSource(PositionSource source) override;
    const PositionSource& source() const { return source_; }

    void start(Listener listener) override;
    void stop() override;

private:
    void begin();
    void end();
    void report(const engine::PositionReport& report);

    Deliver deliver_;
    Log log_;
    int fixedIntervalMs_;
    PositionSource source_;
    std::shared_ptr<Listener> listener_;
    QTimer fixedTimer_;
    std::unique_ptr<QGeoPositionInfoSource> running_;
    std::unique_ptr<QFile> nmeaFile_;
};

}  // namespace qtplatform
