// The frame log (orvani-agent --frame-log FILE, or ORVANI_FRAME_LOG=FILE): one line per frame,
// where a frame is one stretch of work on the event thread between two waits for events, as
// long as the screen can show nothing new. A line holds
//
//   START_MS WALL_MS CPU_MS WHAT=MS ...
//
// START_MS since the log was opened, the frame's length, the CPU time the event thread spent
// in it, and what ran, each with its milliseconds: the engine's events by their cause (touch,
// key, typing, alert, reply, upload, download, position, photo, keychain, push, launch, tour;
// an event from elsewhere by the function that sent it), the engine's frame by what moved in it (timer,
// transition, tween, joined with "+"), sync (the window following the tree after a frame),
// paint, screenshot (a file was added to the watched folder) and other (any other Qt event; one
// of kNamedOtherMs or more as other:TYPE@RECEIVER, its type and its receiver's object name or
// class: other:MetaCall@network is a transfer's result on its way back from its thread).
// Lines starting with "#" are comments.
//
// Events separated by less than kGapMs belong to one frame: the loop did not really wait.
#pragma once

#include <QApplication>
#include <QEvent>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace qtplatform {

class FrameLog {
public:
    static constexpr double kGapMs = 0.25;
    static constexpr double kNamedOtherMs = 1.0;

    // The log writing to `file`; nothing, with `error` saying why, when it cannot be written.
    static std::unique_ptr<FrameLog> open(const std::filesystem::path& file, std::string& error);
    ~FrameLog();
    FrameLog(const FrameLog&) = delete;
    FrameLog& operator=(const FrameLog&) = delete;

    // A frame during which a file is added to `folder` (a tour's shots) wrote a screenshot.
    void watchScreenshots(std::filesystem::path folder);

    // Where a top-level event of the application begins and ends (LoggedApplication).
    void eventBegins(const QObject& receiver, const QEvent& event);
    void eventEnds();
    // Something that ran for `ms` inside the current event (the engine driver).
    void ran(std::string_view what, double ms);

    // The cause of an engine event, from the type of the function object that carries it: the
    // function that made it decides ("Network::answered" is a reply, "Tour::tap" a touch).
    const std::string& causeOf(const std::type_info& event);

    // Milliseconds of the monotonic clock, for timing what runs.
    static double nowMs();

private:
    explicit FrameLog(std::FILE* out);

    struct Part {
        std::string what;
        double ms;
    };

    void add(std::string_view what, double ms);
    void finishFrame();
    bool screenshotWritten();

    std::FILE* out_;
    double openedMs_;
    bool inFrame_ = false;
    double frameStartMs_ = 0, frameEndMs_ = 0;
    double frameCpuStartMs_ = 0, frameCpuEndMs_ = 0;
    double eventStartMs_ = 0, reportedMs_ = 0;
    bool eventPaints_ = false;
    std::string other_;  // what the current event is called when nothing inside it is named
    std::vector<Part> parts_;
    std::optional<std::filesystem::path> shots_;
    std::size_t shotsSeen_ = 0;
    std::unordered_map<std::type_index, std::string> causes_;
};

// The application object of orvani-agent: tells the frame log, when there is one, where each
// top-level event of the event thread begins and ends (events sent from inside another event
// belong to it). Qt also delivers events to objects of worker threads through notify, on those
// threads; they are no frames of the event thread, and the log is not theirs to touch.
class LoggedApplication : public QApplication {
public:
    LoggedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    // Set between events, never inside one; the log outlives the application or is unset first.
    void setFrameLog(FrameLog* log) { log_ = log; }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    FrameLog* log_ = nullptr;
    int depth_ = 0;
};

}  // namespace qtplatform
