// Native alerts: non-modal message boxes over the window, the newest on top. A button press
// closes its box and delivers the button's index to the app through the engine driver. The
// title is the box's heading (and window title), the message its text below; the buttons keep
// the app's order.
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
