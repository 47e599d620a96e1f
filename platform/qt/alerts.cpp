#include "alerts.h"

#include "text_layout.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace qtplatform {

void Alerts::show(engine::AlertSpec alert, std::function<void(int index)> chosen) {
    if (alert.buttons.empty()) alert.buttons.push_back("OK");
    for (const Open& same : open()) {
        if (same.alert->title == alert.title && same.alert->message == alert.message) {
            same.box->raise();
            same.box->activateWindow();
            return;
        }
    }
    auto* box = new QMessageBox(window_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setTextFormat(Qt::PlainText);
    box->setIcon(QMessageBox::NoIcon);
    box->setFont(QFont(systemFontFamily()));
    const QString title = QString::fromStdString(alert.title);
    const QString message = QString::fromStdString(alert.message);
    box->setWindowTitle(title);
    box->setText(title.isEmpty() ? message : title);
    if (!title.isEmpty()) {
        box->setInformativeText(message);
        if (auto* heading = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            QFont bold = heading->font();
            bold.setBold(true);
            heading->setFont(bold);
        }
    }

    // One role for all: the box then keeps the buttons in the order they were added.
    std::vector<QAbstractButton*> buttons;
    for (const std::string& label : alert.buttons)
        buttons.push_back(box->addButton(QString::fromStdString(label), QMessageBox::ActionRole));
    const size_t count = buttons.size();
    box->setEscapeButton(buttons[engine::alertCancelIndex(alert, count)]);
    auto* byDefault = static_cast<QPushButton*>(buttons[engine::alertDefaultIndex(alert, count)]);
    box->setDefaultButton(byDefault);
    QObject::connect(box, &QMessageBox::buttonClicked, box, [this, buttons, chosen](QAbstractButton* button) {
        const auto it = std::find(buttons.begin(), buttons.end(), button);
        if (it == buttons.end()) return;
        const int index = static_cast<int>(it - buttons.begin());
        driver_.deliver([chosen, index] {
            if (chosen) chosen(index);
        });
    });

    entries_.push_back(std::make_unique<Entry>(Entry{box, std::move(alert)}));
    box->show();
    box->raise();
    box->activateWindow();
    // Enter and Space act on the focused button; the default one has the focus at first.
    byDefault->setFocus(Qt::OtherFocusReason);
}

bool Alerts::cancelNewest() {
    const auto boxes = open();
    if (boxes.empty()) return false;
    if (QAbstractButton* cancel = boxes.back().box->escapeButton()) cancel->click();
    return true;
}

std::vector<Alerts::Open> Alerts::open() {
    std::erase_if(entries_, [](const auto& entry) { return !entry->box || !entry->box->isVisible(); });
    std::vector<Open> boxes;
    for (const auto& entry : entries_) boxes.push_back({entry->box.data(), &entry->alert});
    return boxes;
}

}  // namespace qtplatform
