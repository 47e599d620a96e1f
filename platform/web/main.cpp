// orvani-agent for the browser: the engine, the app and the web platform, driven by the page.
// The page calls web_start once its storage is loaded, then web_frame on every animation frame;
// its input and completions come through the other web_* functions, each one event.
#include "fields.h"
#include "painter.h"
#include "tour_host.h"
#include "web_platform.h"

#include "app/config.h"
#include "app/main.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct Web {
    webplatform::WebPlatform platform;
    engine::Engine engine;
    webplatform::NativeFields fields;
    webplatform::FramePainter painter;
    orvani::AppHandle app;
    std::unique_ptr<webplatform::WebTour> tour;
    bool dirty = true;
    double pixelWidth = 0;
    double pixelHeight = 0;

    Web()
        : engine(platform, orvani::config::contentArea(platform.device().pixelWidth, platform.device().pixelHeight)) {
        pixelWidth = platform.device().pixelWidth;
        pixelHeight = platform.device().pixelHeight;
    }
    webplatform::Letterbox box() const {
        return webplatform::Letterbox::fit(pixelWidth, pixelHeight, engine.content());
    }
};

Web* web = nullptr;

// Takes a string that the page allocated in the module's memory (and frees it).
std::string taken(char* text) {
    if (!text) return {};
    std::string s(text);
    std::free(text);
    return s;
}

void deliver(const std::function<void()>& event) {
    if (!web) return;
    web->platform.deliver(event);
    web->dirty = true;
}

}  // namespace

namespace webplatform {

engine::Engine* runningEngine() { return web ? &web->engine : nullptr; }
WebPlatform* runningPlatform() { return web ? &web->platform : nullptr; }
void deliverEvent(const std::function<void()>& event) { deliver(event); }
void markDirty() {
    if (web) web->dirty = true;
}

}  // namespace webplatform

extern "C" {

EMSCRIPTEN_KEEPALIVE void web_start(char* tourText, char* tourUrl) {
    const std::string script = taken(tourText);
    const std::string url = taken(tourUrl);
    web = new Web;
    web->platform.attach(web->engine);
    web->engine.setUnhandledErrorHandler([](const std::string& message) { web->platform.log("error: " + message); });
    web->platform.deliver([] { web->app = orvani::launch(web->engine); });
    if (!url.empty()) {
        web->tour = std::make_unique<webplatform::WebTour>(tour::parseTour(script), web->engine, web->platform,
                                                            web->fields);
        web->tour->start();
    }
}

// One animation frame at the page's clock: the engine's frame when one is due, then the paint
// and the fields when anything changed.
EMSCRIPTEN_KEEPALIVE void web_frame(double now) {
    if (!web || web->platform.exited()) return;
    const auto due = web->engine.nextFrameDue();
    if (due && *due <= now) {
        web->engine.frame(now);
        web->dirty = true;
    }
    if (!web->dirty) return;
    web->dirty = false;
    web->painter.paint(web->engine.stage(), web->engine.content(), web->box(), web->pixelWidth, web->pixelHeight);
    web->engine.dispatch([] { web->fields.sync(web->engine.stage(), web->engine.content(), web->box()); });
}

// Paints the whole tree afresh on the page's canvas of the moment (the page's check of a frame
// painted in part).
EMSCRIPTEN_KEEPALIVE void web_paint_whole() {
    if (web)
        web->painter.paintWhole(web->engine.stage(), web->engine.content(), web->box(), web->pixelWidth,
                                web->pixelHeight);
}

// The canvas has a new size in device pixels.
EMSCRIPTEN_KEEPALIVE void web_resize(double pixelWidth, double pixelHeight) {
    if (!web) return;
    web->pixelWidth = pixelWidth;
    web->pixelHeight = pixelHeight;
    web->painter.invalidate();
    web->dirty = true;
}

// The canvas needs painting again (a picture was decoded, the page was resized).
EMSCRIPTEN_KEEPALIVE void web_invalidate() { webplatform::markDirty(); }

// What the canvas shows is lost (the page made it again): the next frame paints it whole.
EMSCRIPTEN_KEEPALIVE void web_repaint() {
    if (!web) return;
    web->painter.invalidate();
    web->dirty = true;
}

// A finger at device pixels (x, y): phase 0 began, 1 moved, 2 ended, 3 cancelled.
EMSCRIPTEN_KEEPALIVE void web_touch(int phase, double x, double y, double startX, double startY) {
    if (!web) return;
    const auto box = web->box();
    const auto content = [&](double px, double py) {
        return engine::Point{(px - box.offsetX) / box.scale, (py - box.offsetY) / box.scale};
    };
    const engine::Point at = content(x, y), start = content(startX, startY);
    deliver([&] {
        web->engine.touch({static_cast<engine::TouchPhase>(phase), 1, at.x, at.y, start.x, start.y});
    });
}

EMSCRIPTEN_KEEPALIVE int web_wheel(double x, double y, double dy) {
    if (!web) return 0;
    const auto box = web->box();
    bool taken = false;
    deliver([&] {
        taken = web->engine.wheel({(x - box.offsetX) / box.scale, (y - box.offsetY) / box.scale, dy / box.scale});
    });
    return taken;
}

EMSCRIPTEN_KEEPALIVE void web_key(char* name, int down) {
    const std::string key = taken(name);
    deliver([&] { web->engine.key({key, down != 0}); });
}

EMSCRIPTEN_KEEPALIVE void web_alert_chosen(int id, int index) {
    if (web) web->platform.alertChosen(id, index);
    webplatform::markDirty();
}

EMSCRIPTEN_KEEPALIVE void web_request_progress(int id, double sent, double total) {
    if (web) web->platform.requestProgress(id, sent, total);
}

EMSCRIPTEN_KEEPALIVE void web_request_done(int id, int completed, int status, char* body, int length, char* error) {
    std::string text;
    if (body) {
        text.assign(body, static_cast<size_t>(length));
        std::free(body);
    }
    if (web) web->platform.requestDone(id, completed, status, std::move(text), taken(error));
}

EMSCRIPTEN_KEEPALIVE void web_download(int id, int phase, int isError) {
    if (web) web->platform.downloadEvent(id, phase, isError);
}

EMSCRIPTEN_KEEPALIVE void web_secret_done(int id, int ok, int has, char* value) {
    std::string v = taken(value);
    if (web) web->platform.secretDone(id, ok, has, std::move(v));
}

EMSCRIPTEN_KEEPALIVE void web_position(int hasFix, double latitude, double longitude) {
    if (web) web->platform.position(hasFix, latitude, longitude);
}

EMSCRIPTEN_KEEPALIVE void web_photo_done(int id, int chosen) {
    if (web) web->platform.photoDone(id, chosen);
}

EMSCRIPTEN_KEEPALIVE void web_field_typed(int id, char* text) {
    const std::string t = taken(text);
    deliver([&] { web->fields.typed(id, t); });
}

EMSCRIPTEN_KEEPALIVE void web_field_began(int id) {
    deliver([&] { web->fields.began(id); });
}

EMSCRIPTEN_KEEPALIVE void web_field_ended(int id, int submitted) {
    deliver([&] { web->fields.ended(id, submitted != 0); });
}

EMSCRIPTEN_KEEPALIVE void web_tour_answer(int id, int ok, char* text) {
    std::string t = taken(text);
    if (web && web->tour) web->tour->answer(id, ok != 0, std::move(t));
}

// The phone's keyboard shows over this share of the page's height (the visual viewport shrank
// by it): the field being edited is kept clear of it.
EMSCRIPTEN_KEEPALIVE void web_keyboard(double share) {
    if (!web) return;
    deliver([&] {
        if (const auto field = web->fields.editing()) {
            web->platform.keyboardShown(field->keyboard, share);
            field->beginEditingFromUser();
        }
    });
}

EMSCRIPTEN_KEEPALIVE void web_exit() {
    if (web) web->platform.exitNow();
}
}

int main() { return 0; }
