#include "phone_window.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace qtplatform {

namespace {

QSize initialSize(const engine::DeviceInfo& device, bool offscreen) {
    const QSize pixels(device.pixelWidth, device.pixelHeight);
    if (offscreen) return pixels;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize room = screen ? screen->availableSize() * 0.85 : QSize(720, 720);
    return pixels.scaled(room.boundedTo(pixels), Qt::KeepAspectRatio);
}

}  // namespace

PhoneWindow::PhoneWindow(EngineDriver& driver, QtPlatform& platform, bool offscreen)
    : driver_(driver), platform_(platform), canvas_(new Canvas(driver, platform, this)) {
    setWindowTitle(QStringLiteral("Orvani agent"));
    // A click on the screen leaves the keyboard focus where it is, as a tap on a phone does: only
    // the app moves it. Keys that no field takes still come here.
    setFocusPolicy(Qt::NoFocus);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(canvas_);
    resize(initialSize(platform.device(), offscreen));
    platform.setKeyboardTaker([canvas = QPointer<Canvas>(canvas_)] {
        if (canvas) canvas->fields().closeKeyboard();
    });
}

void PhoneWindow::showWithBuffer() {
    show();
    QBackingStore* store = backingStore();
    if (!store) return;
    // The size the first paint asks for, so that it keeps this buffer.
    if (store->size() != size()) store->resize(size());
    auto* buffer = dynamic_cast<QImage*>(store->paintDevice());
    if (!buffer || buffer->isNull()) return;
    // Only an advice for the buffer's whole pages: where it cannot be taken (a shared-memory
    // buffer, a system without large pages) nothing changes.
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(buffer->constBits());
    const auto first = (start + page - 1) / page * page;
    const auto end = (start + static_cast<std::uintptr_t>(buffer->sizeInBytes())) / page * page;
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

void PhoneWindow::pressBack() {
    if (platform_.alerts().cancelNewest()) return;
    // While a field is edited the back key closes the keyboard and nothing else, as on a phone.
    if (canvas_->fields().closeKeyboard()) return;
    driver_.deliver([&engine = driver_.engine()] {
        engine.key({"back", true});
        engine.key({"back", false});
    });
}

void PhoneWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (!event->isAutoRepeat()) pressBack();
        return;
    }
    if (canvas_->scrollByKey(event->key())) return;
    QWidget::keyPressEvent(event);
}

}  // namespace qtplatform
