// The tour driver that every platform shares: it runs a script of agent actions and checks
// against the running app, and asks its platform (the Host) for what only the platform has:
// its event loop, its alerts and native inputs, the back key, the phone's devices and the
// screenshots. Commands (one per line; see script.h for the syntax):
//   wait MS                      let MS milliseconds of real time pass
//   tap "TEXT"                   tap the topmost shown text equal to TEXT, at its centre
//   tap icon NAME                tap the topmost shown picture of that file name (with or
//                                without its extension), at its centre: icons, icon tabs, arrows
//   tap field #N | "PLACEHOLDER" tap a shown field: it gets the keyboard focus and keeps it
//   tap key "LABEL"              tap a key of the phone keyboard drawn while a field is edited
//                                (a character, or space, delete, shift, return), where the
//                                platform draws one
//   tapat X Y                    tap at a content point
//   tapat "TEXT" DX DY           tap DX DY points away from the centre of the shown TEXT
//   drag X1 Y1 X2 Y2 [MS] [hold] a finger down at X1 Y1 moves to X2 Y2 over MS milliseconds
//                                (300 if not given), once a frame, and lifts there; with
//                                hold it rests there a quarter of a second first, so that
//                                what it dragged stops without gliding
//   drag X1 Y1 X2 Y2 [MS] until "TEXT"
//                                the same drag, holding, as often as it takes (none, 30 at
//                                most) until TEXT (a text or a shown field's placeholder) is
//                                shown whole: a list or a form brought to a place on every
//                                screen size
//   type "PLACEHOLDER" "TEXT"    type into the shown field with that placeholder ...
//   type #N "TEXT"               ... or into the N-th shown field in screen order (from 1);
//                                the field's editing ends after it
//   alert "LABEL"                press the button LABEL of the newest open alert
//   expect scene NAME            NAME is on screen and no scene change is running
//   expect text "TEXT"           TEXT is shown, on the canvas or as an open alert's title or message
//   expect alert "TEXT"          an open alert's title or message contains TEXT
//   back                         the hardware back key (with an alert open: its cancel button)
//   push "MESSAGE" [JSON]        a notification, with its additional data
//   shot NAME                    the screen as the platform shows it, named NAME, once no
//                                scene change runs and nothing moves
//   position LAT LON             the phone has a fix there from now on
//   position none                the phone reports no position at all
//   pick FILE                    the open photo-library pick, or else the next one, chooses FILE
//   pick cancel                  ... or is cancelled
//   typeotp "PLACEHOLDER" FILE   type into that field (or #N) the one-time password of the
//                                last OTP message in FILE, the stand-in's log; shown as its length
//   upload hold P%               uploads started from now on tell the app of their progress
//                                up to P % of their body and then nothing more (upload_hold.h)
//   upload held                  an upload is held there: the app has drawn that byte count
//   upload release               what the held uploads reported meanwhile reaches the app
// FILE: relative to the tour's folder; a leading $NAME is that environment variable's value.
// Steps that need a condition wait for it up to 10 s of real time while the app runs on (the
// service is real and its replies take time); taps and typing wait while an alert is open, as
// nothing behind an alert takes them. Each step is said as it starts; the first step that fails
// ends the tour with why, the end of the script ends it well.
#pragma once

#include "script.h"
#include "upload_hold.h"

#include "engine/engine.h"
#include "engine/map_view.h"
#include "engine/text_field.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tour {

class Host {
public:
    virtual ~Host() = default;

    virtual engine::Engine& engine() = 0;
    // Runs `work` on the platform's loop after `ms` of real time, outside any engine event.
    virtual void after(double ms, std::function<void()> work) = 0;
    // Runs `event` on the engine (with its unhandled-error sink), then a frame.
    virtual void deliver(std::function<void()> event) = 0;
    // True while an event or frame is running (inside a local event loop).
    virtual bool busy() const { return false; }
    // Why nothing on the screen can be touched now, besides the engine's own reasons.
    virtual std::optional<std::string> touchBlocked() const { return std::nullopt; }

    // The alerts open now, the oldest first; pressAlert presses a button of the newest.
    virtual std::vector<engine::AlertSpec> openAlerts() const = 0;
    virtual void pressAlert(size_t button) = 0;

    // The native input of a shown field: whether it is there yet, its focus, and typing into it
    // as the agent would (the editing begins, the text replaces what was there, it ends).
    virtual bool hasInput(const engine::TextField& field) const = 0;
    virtual void focusField(const engine::TextField& field) = 0;
    virtual void typeInto(const engine::TextField& field, const std::string& text) = 0;
    // The key labelled `label` of a keyboard that the platform draws: why it cannot be pressed
    // when it cannot, else nothing and pressKey presses it.
    virtual std::optional<std::string> findKey(const std::string& label) = 0;
    virtual void pressKey() = 0;
    virtual void pressBack() = 0;

    virtual bool hasNotificationHandler() const = 0;
    virtual void notify(const std::string& message, const std::optional<engine::Json>& data) = 0;

    // The phone's devices. `done(error)`: empty when it went well. File words are as written in
    // the tour; the host resolves them.
    virtual void setPosition(std::optional<engine::GeoPoint> at, std::function<void(std::string)> done) = 0;
    virtual void choosePhoto(std::optional<std::string> file, std::function<void(std::string)> done) = 0;
    virtual void readFile(const std::string& file, std::function<void(std::optional<std::string> text)> done) = 0;
    // From the start of the tour, every upload the platform starts passes its callbacks
    // through `hold` (UploadHold::wrap).
    virtual void holdUploadsWith(UploadHold hold) = 0;

    // The screenshot of a `shot` line; `done(error)`.
    virtual void shot(const std::string& name, const TourLine& line, std::function<void(std::string)> done) = 0;
    // The tour ended: after its last line (ok), or at the first line that failed.
    virtual void finish(bool ok, const std::string& message) = 0;
    virtual void say(const std::string& line) = 0;
};

// Checks a line's command and arguments before the tour starts: empty when it can run.
// `checkFiles`: a file word's $NAME must be set in this process's environment.
std::string checkTourLine(const TourLine& line, bool checkFiles = true);

class Runner {
public:
    Runner(ParsedTour script, Host& host, bool checkFiles = true);
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // Checks every line, then plays them (from the host's loop, never inside this call).
    void start();

private:
    // Not ready yet: why, for the message when the wait runs out.
    using Ready = std::function<std::optional<std::string>()>;

    void next();
    void run(const TourLine& line);
    bool runDevice(const TourLine& line);
    void when(Ready ready, std::function<void()> act);
    void poll();
    void afterEvents();
    void goOn();
    void fail(const std::string& why);
    // `done` for the host's asynchronous steps: on to the next line, or the failure.
    std::function<void(std::string)> thenGoOn();
    std::optional<std::string> canTouch() const;
    void tap(engine::Point at);
    // Lifts after MS (and a rest when holding), then `lifted` inside an event.
    void drag(engine::Point from, engine::Point to, double ms, bool hold, std::function<void()> lifted);
    void dragUntil(engine::Point from, engine::Point to, double ms, std::string text, int left);
    bool shownWhole(const std::string& text) const;
    std::optional<std::string> shownField(const std::string& which, std::shared_ptr<engine::TextField>& field) const;
    void tapNamed(const std::string& kind, const std::string& name);
    // Taps `offset` points away from the centre of the topmost shown `text`.
    void tapText(const std::string& text, engine::Point offset);

    ParsedTour script_;
    Host& host_;
    UploadHold uploads_;
    bool checkFiles_;
    engine::Engine& engine_;
    size_t index_ = 0;
    const TourLine* current_ = nullptr;
    Ready ready_;
    std::function<void()> act_;
    double waitedMs_ = 0;
    bool ended_ = false;
    // Lets the host's late callbacks know the runner is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tour
