#include "alerts.h"

#include "text_layout.h"

#include "engine/touch.h"

#include <QBoxLayout>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstring>

namespace qtplatform {

namespace {

// A phone's alert, in points.
constexpr double kWidthShare = 0.75;  // of the screen's width
constexpr double kMaxWidth = 270;
constexpr double kCorner = 13;
constexpr double kTitleSize = 17;
constexpr double kMessageSize = 13;
constexpr double kButtonSize = 17;
constexpr double kButtonHeight = 44;
constexpr double kPadding = 16;
const QColor kBox(248, 248, 248);
const QColor kLine(200, 200, 204);
const QColor kButtonInk(0, 122, 255);
const QColor kVeil(0, 0, 0, 100);
// How long after a click another one at the same place is the second click of a double click.
constexpr int kDoubleClickMs = static_cast<int>(engine::kDoubleTapMs);

QFont fontOf(double points, double scale, bool bold) {
    QFont font(systemFontFamily());
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * scale))));
    font.setBold(bold);
    return font;
}

// A button of the alert: its label in the phone's blue, the cancel button's bold... as phones
// draw the default one; the lines between buttons are the box's.
class AlertButton : public QPushButton {
public:
    AlertButton(const QString& label, QWidget* parent) : QPushButton(label, parent) {
        setFlat(true);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        shown_.start();
    }

protected:
    // An alert that a tap has just brought up may lie under the finger (a warning over the
    // button that asked for it): the second click of that double click is no answer, and the
    // agent gets to read the alert. As on a phone, whose alert takes no touch while it appears.
    void mousePressEvent(QMouseEvent* event) override {
        if (shown_.elapsed() < kDoubleClickMs) return event->accept();
        QPushButton::mousePressEvent(event);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (isDown()) p.fillRect(rect(), QColor(0, 0, 0, 25));
        if (hasFocus()) p.fillRect(rect(), QColor(0, 122, 255, 20));
        p.setPen(kButtonInk);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }

private:
    QElapsedTimer shown_;
};

}  // namespace

namespace {

// Where an answered alert's box was, for a moment: the second click of a double click on its
// button would else reach the screen behind (a field, a chooser, a row). Draws nothing.
class AnswerCatcher : public QWidget {
public:
    AnswerCatcher(QWidget& parent, const QRect& box) : QWidget(&parent) {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TranslucentBackground);
        setGeometry(box);
        show();
        raise();
        QTimer::singleShot(kDoubleClickMs, this, [this] { deleteLater(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {}
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
};

}  // namespace

// The dimmed screen behind the alerts: it takes every press meant for what lies under it.
class Alerts::Veil : public QWidget {
public:
    explicit Veil(QWidget& parent) : QWidget(&parent) {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    QRectF screen;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(screen, kVeil);
    }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
    void wheelEvent(QWheelEvent* event) override { event->accept(); }
};

QColor alertButtonInk() { return kButtonInk; }

AlertBox::AlertBox(QWidget& parent, const engine::AlertSpec& alert) : QWidget(&parent), alert_(alert) {
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QString title = QString::fromStdString(alert.title);
    const QString message = QString::fromStdString(alert.message);
    for (const auto& [text, name] : {std::pair{title, "title"}, std::pair{message, "message"}}) {
        if (text.isEmpty()) continue;
        auto* label = new QLabel(text, this);
        label->setObjectName(QString::fromLatin1(name));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        QPalette ink = label->palette();
        ink.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(ink);
        column->addWidget(label);
        (std::strcmp(name, "title") == 0 ? title_ : message_) = label;
    }
    stacked_ = alert.buttons.size() > 2;
    auto* row = new QBoxLayout(stacked_ ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    column->addLayout(row);
    for (const std::string& label : alert.buttons) {
        auto* button = new AlertButton(QString::fromStdString(label), this);
        buttons_.push_back(button);
        row->addWidget(button);
    }
    const engine::AlertSpec counted{.buttons = alert.buttons, .cancelButton = alert.cancelButton,
                                    .defaultButton = alert.defaultButton};
    cancel_ = engine::alertCancelIndex(counted, buttons_.size());
    default_ = engine::alertDefaultIndex(counted, buttons_.size());
    // Tab goes round the buttons in their order.
    for (size_t i = 1; i < buttons_.size(); ++i) setTabOrder(buttons_[i - 1], buttons_[i]);
}

void AlertBox::layOut(const Letterbox& screen, engine::Size content) {
    scale_ = screen.scale();
    const double width = std::min(kMaxWidth, content.width * kWidthShare);
    auto* column = static_cast<QVBoxLayout*>(layout());
    const int pad = static_cast<int>(std::lround(kPadding * scale_));
    for (QLabel* label : findChildren<QLabel*>()) {
        const bool title = label->objectName() == QStringLiteral("title");
        label->setFont(fontOf(title ? kTitleSize : kMessageSize, scale_, title));
        label->setContentsMargins(pad, title ? pad : pad / 4, pad, title && findChildren<QLabel*>().size() > 1 ? 0 : pad);
    }
    for (size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->setFont(fontOf(kButtonSize, scale_, i == cancel_ && buttons_.size() > 1));
        buttons_[i]->setFixedHeight(static_cast<int>(std::lround(kButtonHeight * scale_)));
    }
    if (!findChildren<QLabel*>().isEmpty()) findChildren<QLabel*>().back()->setContentsMargins(pad, pad / 4, pad, pad);
    column->activate();
    const int w = static_cast<int>(std::lround(width * scale_));
    const int h = column->heightForWidth(w) > 0 ? column->heightForWidth(w) : sizeHint().height();
    const QPointF centre = screen.toWindow(engine::Point{content.width / 2, content.height / 2});
    setGeometry(QRect(static_cast<int>(std::lround(centre.x() - w / 2.0)), static_cast<int>(std::lround(centre.y() - h / 2.0)),
                      w, h));
}

void AlertBox::keyPressEvent(QKeyEvent* event) {
    if (event->isAutoRepeat()) return event->accept();
    switch (event->key()) {
        case Qt::Key_Escape: escapeButton()->click(); return event->accept();
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            auto* focused = qobject_cast<QAbstractButton*>(focusWidget());
            const bool ours = focused && std::find(buttons_.begin(), buttons_.end(), focused) != buttons_.end();
            (ours ? focused : defaultButton())->click();
            return event->accept();
        }
        default: QWidget::keyPressEvent(event);
    }
}

void AlertBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double corner = kCorner * scale_;
    p.setPen(Qt::NoPen);
    p.setBrush(kBox);
    p.drawRoundedRect(QRectF(rect()), corner, corner);
    // The hairlines above the buttons and between them.
    p.setPen(QPen(kLine, std::max(1.0, scale_ * 0.5)));
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const QRect b = buttons_[i]->geometry();
        if (i == 0 || stacked_) p.drawLine(QPointF(0, b.top()), QPointF(width(), b.top()));
        if (i > 0 && !stacked_) p.drawLine(QPointF(b.left(), b.top()), QPointF(b.left(), b.bottom()));
    }
}

Alerts::~Alerts() = default;

void Alerts::setWindow(QWidget* window) {
    window_ = window;
    if (!window) return;
    // The window's size changes: the veil and the boxes follow it.
    class Watch : public QObject {
    public:
        explicit Watch(Alerts& alerts) : alerts_(alerts) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Resize) alerts_.layOut();
            return false;
        }

    private:
        Alerts& alerts_;
    };
    resizeWatch_ = std::make_unique<Watch>(*this);
    window->installEventFilter(resizeWatch_.get());
}

void Alerts::show(engine::AlertSpec alert, std::function<void(int index)> chosen) {
    if (alert.buttons.empty()) alert.buttons.push_back("OK");
    for (const Open& same : open()) {
        if (same.alert->title == alert.title && same.alert->message == alert.message) {
            same.box->raise();
            same.box->defaultButton()->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    if (!window_) return;
    if (!veil_) veil_ = new Veil(*window_);
    auto* box = new AlertBox(*window_, alert);
    box->setAttribute(Qt::WA_DeleteOnClose);
    const std::vector<QAbstractButton*> buttons = box->buttons();
    for (size_t i = 0; i < buttons.size(); ++i) {
        QObject::connect(buttons[i], &QAbstractButton::clicked, box, [this, box, chosen, index = static_cast<int>(i)] {
            // Hiding the focused button would hand the focus to the next widget in the window, a
            // field behind the alert, which would open its keyboard: the focus goes nowhere, and
            // the keys are the window's again.
            if (QWidget* focused = box->focusWidget(); focused && focused->hasFocus()) focused->clearFocus();
            if (window_) new AnswerCatcher(*window_, box->geometry());
            box->close();
            layOut();
            driver_.deliver([chosen, index] {
                if (chosen) chosen(index);
            });
        });
    }
    entries_.push_back(std::make_unique<Entry>(Entry{box, std::move(alert)}));
    box->show();
    layOut();
    // Enter and Space act on the focused button; the default one has the focus at first.
    box->defaultButton()->setFocus(Qt::OtherFocusReason);
}

void Alerts::layOut() {
    const auto boxes = open();
    if (!veil_ || !window_) return;
    veil_->setVisible(!boxes.empty());
    if (boxes.empty()) return;
    const engine::Size content = driver_.engine().content();
    const Letterbox screen = Letterbox::fit(window_->size(), content);
    veil_->setGeometry(window_->rect());
    static_cast<Veil*>(veil_.data())->screen = screen.toWindow(engine::Bounds{0, 0, content.width, content.height});
    veil_->raise();
    veil_->update();
    for (const Open& entry : boxes) {
        entry.box->layOut(screen, content);
        entry.box->raise();
    }
}

bool Alerts::cancelNewest() {
    const auto boxes = open();
    if (boxes.empty()) return false;
    boxes.back().box->escapeButton()->click();
    return true;
}

std::vector<Alerts::Open> Alerts::open() {
    std::erase_if(entries_, [](const auto& entry) { return !entry->box || entry->box->isHidden(); });
    std::vector<Open> boxes;
    for (const auto& entry : entries_) boxes.push_back({entry->box.data(), &entry->alert});
    return boxes;
}

}  // namespace qtplatform
