// Native alerts: message boxes over the window, the newest on top. A button press closes its
// box and delivers the button's index to the app through the engine driver. The title is the
// box's heading (and window title), the message its text below; the buttons keep the app's
// order.
//
// As on a phone, an open alert takes every touch and key meant for the window behind it (the
// box is modal to the window, yet the event loop runs on). Escape chooses the alert's cancel
// button, Enter its default button. An alert with the title and message of one still open is
// not shown again: the open one stays, and the second one's choice never comes.
#pragma once

#include "engine_driver.h"

#include "engine/platform.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace qtplatform {

class Alerts {
public:
    explicit Alerts(EngineDriver& driver) : driver_(driver) {}

    void setWindow(QWidget* window) { window_ = window; }
    void show(engine::AlertSpec alert, std::function<void(int index)> chosen);
    // The back key with an alert open: the newest alert's cancel button. False when none is open.
    bool cancelNewest();

    struct Open {
        QMessageBox* box;
        const engine::AlertSpec* alert;
    };
    // The boxes still open, oldest first.
    std::vector<Open> open();

private:
    struct Entry {
        QPointer<QMessageBox> box;
        engine::AlertSpec alert;
    };

    EngineDriver& driver_;
    QPointer<QWidget> window_;
    std::vector<std::unique_ptr<Entry>> entries_;
};

}  // namespace qtplatform
