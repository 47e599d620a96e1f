// Qt's raster painter cuts a fill of more than about a hundred lines (a translucent rectangle,
// a text drawn with an opacity below one, a picture filled smoothly, a glyph outline) into
// pieces, hands them to the application's global thread pool and waits until every piece is
// done. On the event thread that costs more than it saves: a frame hands over hundreds of pieces,
// each hand-off wakes a thread, and on a busy machine, or on a phone with one core to spare,
// the event thread then waits for a pool thread to get a core at all. So a function that the
// event thread gives to the global pool runs at once on the event thread itself; other threads
// and other pools (the picture cache's own workers) hand work over as before.
//
// The definition here takes the place of Qt's own for every library of the process: the
// dynamic linker looks in the executable first. Each program that paints links it
// (orvani_qt_event_thread_fills).
#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

using PoolStart = void (*)(QThreadPool*, std::function<void()>, int);

PoolStart qtPoolStart() {
    static const PoolStart start = [] {
        auto* found = reinterpret_cast<PoolStart>(dlsym(RTLD_NEXT, "_ZN11QThreadPool5startESt8functionIFvvEEi"));
        if (!found) {
            std::fprintf(stderr, "QThreadPool::start is not in the Qt libraries: %s\n", dlerror());
            std::abort();
        }
        return found;
    }();
    return start;
}

bool onEventThread() {
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

}  // namespace

void QThreadPool::start(std::function<void()> functionToRun, int priority) {
    if (functionToRun && this == QThreadPool::globalInstance() && onEventThread()) {
        functionToRun();
        return;
    }
    qtPoolStart()(this, std::move(functionToRun), priority);
}
