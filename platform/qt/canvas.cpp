#include "canvas.h"

#include "ready_made.h"
#include "wheel.h"

#include "engine/query.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QTouchEvent>
#include <QTime>
#include <QWheelEvent>

namespace qtplatform {

namespace {

// The engine's frames while anything moves.
constexpr double kFrameMs = 16;

double pixelsPerPoint(const engine::DeviceInfo& device, engine::Size content) {
    return content.width > 0 ? device.pixelWidth / content.width : 1;
}

}  // namespace

class Canvas::OverlayLayer : public QWidget {
public:
    explicit OverlayLayer(Canvas& canvas) : QWidget(&canvas), canvas_(canvas) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintOverlays(p, canvas_.parts(), canvas_.letterbox());
    }

private:
    Canvas& canvas_;
};

Canvas::Canvas(EngineDriver& driver, QtPlatform& platform, QWidget* parent)
    : QWidget(parent),
      driver_(driver),
      platform_(platform),
      engine_(driver.engine()),
      fields_(*this, driver),
      pictures_(pixelsPerPoint(platform.device(), driver.engine().content()), PictureCache::Work::Now),
      keyboard_(new KeyboardPanel(*this, [this](const PanelKey& key) { pressKey(key); })),
      overlayLayer_(new OverlayLayer(*this)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (!platform.folders().readyMade.empty())
        pictures_.keepReadyMade(std::make_shared<ReadyMade>(platform.folders().readyMade));
    // Taps on the canvas leave the keyboard focus where it is, as on a phone: the app moves it.
    setFocusPolicy(Qt::NoFocus);
    // The pointer's place, for the keys that scroll the list under it.
    setMouseTracking(true);
    // A touchscreen's own touches, rather than the mouse presses Qt would make of them.
    setAttribute(Qt::WA_AcceptTouchEvents);
    clock_.start();
    connect(&animation_, &QTimer::timeout, overlayLayer_, [this] { overlayLayer_->update(); });
    // A picture read or made in the background is painted by the next frame: while the screen
    // moves, the one already due (another frame now would paint the screen twice); on a still
    // screen, one of its own.
    fields_.setKeyTaker([this]() -> QWidget* {
        const auto open = platform_.alerts().open();
        return open.empty() ? nullptr : open.back().box;
    });
    pictures_.setOnArrival([this] {
        const auto due = engine_.nextFrameDue();
        if (!due || *due - driver_.now() > kFrameMs) driver_.requestFrame();
    });
}

Letterbox Canvas::letterbox() const { return Letterbox::fit(size(), engine_.content()); }

void Canvas::afterFrame() {
    layOutInputs();
    const FramePainter::Plan plan =
        framePainter_.plan(engine_.stage(), engine_.content(), letterbox(), size(), pictures_);
    if (plan.move) {
        // Qt moves the pixels in the window's buffer, with what is still to be painted there.
        if (canMovePixels(plan.move->window))
            scroll(plan.move->shift.x(), plan.move->shift.y(), plan.move->window);
        else
            update(plan.move->window);
    }
    if (!plan.spoilt.isEmpty()) update(plan.spoilt);
}

// Only pixels of the canvas itself may move: not those of a native field or the keyboard over
// it, nor of the overlays; and only whole pixels of the window's buffer.
bool Canvas::canMovePixels(const QRect& window) const {
    if (devicePixelRatioF() != 1) return false;
    if (platform_.overlays().activityIndicator) return false;
    if (platform_.overlays().statusBarTranslucent &&
        window.intersects(letterbox().toWindow(engine::Bounds{0, 0, engine_.content().width,
                                                               platform_.device().statusBarHeight})
                              .toAlignedRect()))
        return false;
    for (const QObject* child : children()) {
        const auto* widget = qobject_cast<const QWidget*>(child);
        if (widget && widget != overlayLayer_ && widget->isVisible() && widget->geometry().intersects(window))
            return false;
    }
    return true;
}

void Canvas::layOutInputs() {
    fields_.sync(engine_.stage(), engine_.content(), letterbox());
    keyboard_->follow(fields_.keyboardInUse(), engine_.content(), letterbox());
    overlayLayer_->raise();
}

void Canvas::pressKey(const PanelKey& key) {
    switch (key.action) {
        case PanelKey::Action::Type: fields_.sendKey(Qt::Key_unknown, key.text); break;
        case PanelKey::Action::Backspace: fields_.sendKey(Qt::Key_Backspace, {}); break;
        case PanelKey::Action::Return: fields_.sendKey(Qt::Key_Return, QStringLiteral("\r")); break;
        case PanelKey::Action::Shift:
        case PanelKey::Action::Page: break;
    }
}

void Canvas::overlaysChanged() {
    const OverlayState& overlays = platform_.overlays();
    const int interval = overlays.activityIndicator ? 33 : overlays.statusBarTranslucent ? 10000 : 0;
    if (interval == 0)
        animation_.stop();
    else if (animation_.interval() != interval || !animation_.isActive())
        animation_.start(interval);
    overlayLayer_->update();
}

ScreenParts Canvas::parts() {
    ScreenParts parts;
    parts.stage = &engine_.stage();
    parts.content = engine_.content();
    parts.tiles = &platform_.mapTiles();
    parts.overlays = platform_.overlays();
    parts.statusBarHeight = platform_.device().statusBarHeight;
    parts.clock = fixedClock_.isEmpty() ? QTime::currentTime().toString("HH:mm") : fixedClock_;
    parts.spinnerTurn = stillSpinner_ ? *stillSpinner_ : static_cast<double>(clock_.elapsed() % 1000) / 1000;
    parts.fields = fields_.shownWidgets();
    parts.keyboard = keyboard_->layout();
    parts.window = letterbox();
    for (const Alerts::Open& open : platform_.alerts().open()) parts.alerts.push_back(open.box);
    return parts;
}

QImage Canvas::screenshot() {
    // The inputs as the tree has them now: an event since the last frame (a reply that showed a
    // toast over a field) may have changed which fields are widgets and which are painted.
    if (!driver_.busy()) layOutInputs();
    const engine::DeviceInfo device = platform_.device();
    // Its own cache, which reads at once: a screenshot shows every picture whole.
    PictureCache pictures(pixelsPerPoint(device, engine_.content()));
    return renderScreen(parts(), QSize(device.pixelWidth, device.pixelHeight), pictures);
}

void Canvas::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    framePainter_.paintArea(p, event->region(), engine_.stage(), engine_.content(), letterbox(), pictures_,
                            &platform_.mapTiles());
    // The window's first paint with pictures waits for them (the splash screen's logo): one that
    // came a frame later would show the screen without it first, and only delay the screen
    // whole. Every later paint leaves its pictures to the workers.
    if (pictures_.lookedUpAny()) pictures_.setWork(PictureCache::Work::Background);
    // Its pictures as drawn are kept for the next launch once this frame is up.
    if (pictures_.readyMadeToWrite()) QTimer::singleShot(0, this, [this] { pictures_.writeReadyMade(); });
    // A paint that still lacks pictures being read or made does not show the screen yet.
    if (afterPaint_ && pictures_.working() == 0 && !pictures_.hasNews() && !framePainter_.waiting()) afterPaint_();
}

void Canvas::resizeEvent(QResizeEvent*) {
    overlayLayer_->setGeometry(rect());
    if (!driver_.busy()) layOutInputs();
}

std::optional<QString> Canvas::touchBlocked() {
    if (!platform_.alerts().open().empty()) return QStringLiteral("an alert is open");
    if (platform_.overlays().activityIndicator) return QStringLiteral("the activity indicator is shown");
    return std::nullopt;
}

void Canvas::sendTouch(engine::TouchPhase phase, QPointF at) {
    const engine::Point p = letterbox().toContent(at);
    if (phase == engine::TouchPhase::Began) touchStart_ = p;
    if (!touchStart_) return;
    engine::TouchEvent event;
    event.phase = phase;
    event.id = 0;
    event.x = p.x;
    event.y = p.y;
    event.xStart = touchStart_->x;
    event.yStart = touchStart_->y;
    if (phase == engine::TouchPhase::Ended || phase == engine::TouchPhase::Cancelled) touchStart_.reset();
    driver_.deliver([&engine = engine_, event] { engine.touch(event); });
}

namespace {

// A mouse event that a touchscreen's touch made: the touch itself has reached the canvas.
bool fromTouch(const QMouseEvent& event) {
    return event.pointingDevice() && event.pointingDevice()->type() == QInputDevice::DeviceType::TouchScreen;
}

}  // namespace

bool Canvas::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel: touchEvent(static_cast<QTouchEvent*>(event)); return true;
        default: return QWidget::event(event);
    }
}

void Canvas::touchEvent(QTouchEvent* event) {
    event->accept();
    if (event->type() == QEvent::TouchCancel) {
        if (touchStart_) sendTouch(engine::TouchPhase::Cancelled, letterbox().toWindow(*touchStart_));
        touchPoint_.reset();
        return;
    }
    for (const QEventPoint& point : event->points()) {
        if (!touchPoint_) {
            if (point.state() != QEventPoint::Pressed) continue;
            touchPoint_ = point.id();
            pointer_ = letterbox().toContent(point.position());
            if (!touchBlocked()) sendTouch(engine::TouchPhase::Began, point.position());
            continue;
        }
        if (point.id() != *touchPoint_) continue;
        if (point.state() == QEventPoint::Updated && touchStart_) sendTouch(engine::TouchPhase::Moved, point.position());
        if (point.state() == QEventPoint::Released) {
            if (touchStart_) sendTouch(engine::TouchPhase::Ended, point.position());
            touchPoint_.reset();
        }
    }
}

void Canvas::mousePressEvent(QMouseEvent* event) {
    if (fromTouch(*event)) return;
    pointer_ = letterbox().toContent(event->position());
    if (event->button() != Qt::LeftButton || touchBlocked()) return;
    sendTouch(engine::TouchPhase::Began, event->position());
}

void Canvas::mouseMoveEvent(QMouseEvent* event) {
    if (fromTouch(*event)) return;
    pointer_ = letterbox().toContent(event->position());
    if (touchStart_) sendTouch(engine::TouchPhase::Moved, event->position());
}

void Canvas::wheelEvent(QWheelEvent* event) {
    event->accept();
    pointer_ = letterbox().toContent(event->position());
    if (touchBlocked()) return;
    sendWheel(wheelPoints(event->angleDelta(), event->pixelDelta(), letterbox().scale()));
}

bool Canvas::scrollByKey(int qtKey) {
    const auto scroll = keyScroll(qtKey);
    if (!scroll) return false;
    if (touchBlocked()) return true;
    driver_.deliver([&engine = engine_, pointer = pointer_, scroll = *scroll] {
        engine::WheelEvent event{.dy = scroll.dy, .pages = scroll.pages};
        if (pointer) {
            event.x = pointer->x;
            event.y = pointer->y;
            if (engine.wheel(event)) return;
        }
        // Over no list, or no pointer at all as on a phone: the screen's main list moves.
        const auto list = engine::largestWheelTaker(engine.stage(), engine.content());
        if (!list) return;
        event.x = list->x;
        event.y = list->y;
        engine.wheel(event);
    });
    return true;
}

void Canvas::sendWheel(double dy) {
    if (dy == 0) return;
    const engine::Size content = engine_.content();
    const engine::Point at = pointer_.value_or(engine::Point{content.width / 2, content.height / 2});
    driver_.deliver([&engine = engine_, event = engine::WheelEvent{.x = at.x, .y = at.y, .dy = dy}] {
        engine.wheel(event);
    });
}

void Canvas::mouseReleaseEvent(QMouseEvent* event) {
    if (fromTouch(*event)) return;
    if (event->button() == Qt::LeftButton && touchStart_) sendTouch(engine::TouchPhase::Ended, event->position());
}

}  // namespace qtplatform
