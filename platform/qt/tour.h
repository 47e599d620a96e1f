// The tour driver: runs a script of agent actions and checks against the running app, and
// writes screenshots. Commands (one per line; see tour_script.h for the syntax):
//   wait MS                      let MS milliseconds of real time pass
//   tap "TEXT"                   tap the topmost shown text equal to TEXT, at its centre
//   tap icon NAME                tap the topmost shown picture of that file name (with or
//                                without its extension), at its centre: icons, icon tabs, arrows
//   tap field #N | "PLACEHOLDER" tap a shown field: it gets the keyboard focus and keeps it
//   tap key "LABEL"              tap a key of the phone keyboard drawn while a field is edited
//                                (a character, or space, delete, shift, return)
//   tapat X Y                    tap at a content point
//   drag X1 Y1 X2 Y2 [MS] [hold] a finger down at X1 Y1 moves to X2 Y2 over MS milliseconds
//                                (300 if not given), once a frame, and lifts there; with
//                                hold it rests there a quarter of a second first, so that
//                                what it dragged stops without gliding
//   type "PLACEHOLDER" "TEXT"    type into the shown field with that placeholder ...
//   type #N "TEXT"               ... or into the N-th shown field in screen order (from 1);
//                                the field's editing ends after it
//   alert "LABEL"                press the button LABEL of the newest open alert
//   expect scene NAME            NAME is on screen and no scene change is running
//   expect text "TEXT"           TEXT is shown, on the canvas or as an open alert's title or message
//   expect alert "TEXT"          an open alert's title or message contains TEXT
//   back                         the hardware back key (with an alert open: its cancel button)
//   push "MESSAGE" [JSON]        a notification, with its additional data
//   shot NAME                    the screen, at the device's pixel size, into SHOTS/NAME.png,
//                                and onto the contact sheet SHOTS/index.html
//   position LAT LON             the phone has a fix there from now on (reported at once to a
//                                listening app, then every few seconds)
//   position none                the phone reports no position at all
//   pick FILE                    the open photo-library pick, or else the next one, chooses FILE
//   pick cancel                  ... or is cancelled
//   typeotp "PLACEHOLDER" FILE   type into that field (or #N) the one-time password of the
//                                last OTP message in FILE, the stand-in's log; shown as its length
// FILE: relative to the tour's folder; a leading $NAME is that environment variable's value.
// Steps that need a condition wait for it up to 10 s of real time while the app runs on (the
// service is real and its replies take time); taps and typing wait while an alert is open, as
// nothing behind an alert takes them. Each step is printed as it starts; the first
// step that fails prints why and ends the app with status 1; the end of the script, with 0.
#pragma once

#include "contact_sheet.h"
#include "phone_window.h"
#include "qt_platform.h"
#include "tour_script.h"

#include <QElapsedTimer>
#include <QObject>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace qtplatform {

class Tour : public QObject {
public:
    Tour(ParsedTour script, std::filesystem::path shots, EngineDriver& driver, QtPlatform& platform,
         PhoneWindow& window);

    // The folder that relative file names in the tour start from.
    void setFolder(std::filesystem::path folder) { folder_ = std::move(folder); }

    void start();

private:
    // Not ready yet: why, for the message when the wait runs out.
    using Ready = std::function<std::optional<std::string>()>;

    void next();
    void run(const TourLine& line);
    // Polls `ready` until it gives nothing, then runs `act`.
    void when(Ready ready, std::function<void()> act);
    void poll();
    // Goes on once the engine has run every event queued so far, and a frame.
    void afterEvents();
    void goOn();
    void fail(const std::string& why);
    std::optional<std::string> canTouch() const;
    void tap(engine::Point at);
    void drag(engine::Point from, engine::Point to, double ms, bool hold);
    // Finds the shown field that `which` names ("#N" or a placeholder); why not when none.
    std::optional<std::string> shownField(const std::string& which, std::shared_ptr<engine::TextField>& field) const;
    // The commands for the phone's position, photo library and SMS (tour_device.cpp); false
    // for any other command.
    bool runDevice(const TourLine& line);
    void tapNamed(const std::string& kind, const std::string& name);

    ParsedTour script_;
    std::filesystem::path shots_;
    ContactSheet sheet_;
    std::filesystem::path folder_ = ".";
    EngineDriver& driver_;
    QtPlatform& platform_;
    PhoneWindow& window_;
    engine::Engine& engine_;
    size_t index_ = 0;
    const TourLine* current_ = nullptr;
    Ready ready_;
    std::function<void()> act_;
    QElapsedTimer waited_;
};

// Prints a line of the tour's to standard error, after "tour: ".
void say(const std::string& line);

// Checks a line's command and arguments before the tour starts: empty when it can run.
std::string checkTourLine(const TourLine& line);
// The same for the commands of runDevice; nothing for any other command.
std::optional<std::string> checkDeviceLine(const TourLine& line);

}  // namespace qtplatform
