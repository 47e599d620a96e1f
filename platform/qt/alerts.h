// Native alerts, drawn as a phone draws them: inside the phone's window, centred over its
// screen at the phone's scale, the screen behind dimmed; the bold title, the message under it
// and the buttons across the bottom (side by side when there are two, one under the other for
// more), the newest on top. A button press closes its alert and delivers the button's index to
// the app through the engine driver; the buttons keep the app's order.
//
// As on a phone, an open alert takes every touch and key meant for the screen behind it: the
// dimmed veil covers the screen, its fields and the keyboard. Escape chooses the alert's cancel
// button, Enter its default button (Enter and Space act on a button that has the focus),
// wherever the focus is in the window. An alert with the title and message of one still open is
// not shown again: the open one stays, and the second one's choice never comes.
#pragma once

#include "engine_driver.h"
#include "letterbox.h"

#include "engine/platform.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace qtplatform {

// One alert's box.
class AlertBox : public QWidget {
public:
    AlertBox(QWidget& parent, const engine::AlertSpec& alert);

    // What the app asked the alert to say, and the labels that say its title and message
    // (nothing for an empty one).
    const engine::AlertSpec& alert() const { return alert_; }
    const QLabel* title() const { return title_; }
    const QLabel* message() const { return message_; }
    const std::vector<QAbstractButton*>& buttons() const { return buttons_; }
    QAbstractButton* escapeButton() const { return buttons_.at(cancel_); }
    QAbstractButton* defaultButton() const { return buttons_.at(default_); }
    // Sizes and places the box for the phone's screen as the window shows it now.
    void layOut(const Letterbox& screen, engine::Size content);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    engine::AlertSpec alert_;
    QLabel* title_ = nullptr;
    QLabel* message_ = nullptr;
    std::vector<QAbstractButton*> buttons_;
    size_t cancel_ = 0;
    size_t default_ = 0;
    bool stacked_ = false;
    double scale_ = 1;
};

// The ink of the buttons' labels.
QColor alertButtonInk();

class Alerts {
public:
    explicit Alerts(EngineDriver& driver) : driver_(driver) {}
    ~Alerts();

    // The window whose whole area shows the phone's screen, letterboxed.
    void setWindow(QWidget* window);
    void show(engine::AlertSpec alert, std::function<void(int index)> chosen);
    // The back key with an alert open: the newest alert's cancel button. False when none is open.
    bool cancelNewest();
    // Places the veil and the boxes anew (the window changed its size).
    void layOut();

    struct Open {
        AlertBox* box;
        const engine::AlertSpec* alert;
    };
    // The boxes still open, oldest first.
    std::vector<Open> open();

private:
    struct Entry {
        QPointer<AlertBox> box;
        engine::AlertSpec alert;
    };
    class Veil;

    EngineDriver& driver_;
    QPointer<QWidget> window_;
    QPointer<QWidget> veil_;
    std::vector<std::unique_ptr<Entry>> entries_;
    std::unique_ptr<QObject> resizeWatch_;
};

}  // namespace qtplatform
