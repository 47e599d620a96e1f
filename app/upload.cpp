/*
 * Uploads one picture and covers the screen with a progress overlay until the request ends.
 * Progress calls update the overlay; the final response closes it, is sorted into failed,
 * unreadable or decoded, and then goes to the callback. Alerts for these failures are raised here,
 * before the callback runs.
 */
#include "api.h"

#include "app.h"
#include "json_read.h"
#include "engine/widgets/progress_bar.h"

namespace orvani {

namespace {

// 300,000 ms is five minutes.
constexpr int kUploadTimeoutMs = 300'000;

// The overlay of one upload, above everything: a dark veil, the progress text and the bar.
struct UploadOverlay {
    std::shared_ptr<engine::Group> group;
    // Weak, so that a late progress call finds nothing to update once the text is gone.
    engine::Weak<engine::Text> text;
    engine::ProgressBar bar;

    static UploadOverlay show(App& app) {
        const MyApp& my = app.myapp;
        auto group = engine::newGroup(app.engine.overlay());
        engine::newRect(*group, my.centerX, my.centerY, my.width, my.height)->fill = engine::Color::black(0.8);
        auto text = engine::newText(*group, "Uploading", my.centerX, my.centerY + 20, {engine::Font::systemBold(), 20});
        text->color = engine::Color::white();
        auto bar = engine::newProgressBar(*group, my.centerX, my.centerY + 50, {.width = my.width * 0.8});
        return {group, engine::weak(text), bar};
    }

    // A total of 0 or less gives no percentage and would divide by zero, so such a call is
    // ignored. With 512 of 2048 bytes sent the text shows 512 * 100 / 2048 = 25% and the bar gets
    // 0.25; the percentage is rounded down.
    void progress(const engine::HttpProgress& p) const {
        if (p.total <= 0) return;
        if (auto t = text.lock()) t->setText("Uploading " + std::to_string(p.sent * 100 / p.total) + "%");
        bar.setProgress(static_cast<double>(p.sent) / static_cast<double>(p.total));
    }

    void close() const {
        if (auto t = text.lock()) t->setText("Uploading 100%");
        bar.setProgress(1);
        group->removeSelf();
    }
};

}  // namespace

void Api::uploadpict(const UploadRequest& request, ReplyCallback callback) {
    App& app = app_;
    engine::HttpRequest http;
    http.method = "POST";
    http.url = base_ + "/uploadpict";
    http.timeoutMs = kUploadTimeoutMs;
    http.headers = {{"Authorization", app.myapp.api_key}, {"Module", request.imageType}, {"Shopid", request.shopid}};
    // Whatever the local name, the service gets the picture as "myfile.jpg".
    http.upload = engine::UploadFile{"fileUpload", "myfile.jpg", "image/jpeg",
                                     app.platform.pathFor(request.filename, request.destination)};
    app.log("POST " + http.url);

    // Shared by the progress and the response callbacks, which both outlive this function.
    const auto overlay = std::make_shared<UploadOverlay>(UploadOverlay::show(app));
    app.platform.request(
        std::move(http), [overlay](const engine::HttpProgress& p) { overlay->progress(p); },
        [&app, overlay, callback = std::move(callback)](const engine::HttpResponse& response) {
            // Closed before the outcome is examined, so no early return below can leave the veil
            // on the screen.
            overlay->close();
            const auto incomplete = [&app](const std::string& button) {
                app.alert(app.dict("error"), app.dict("process_incomplete"), {button});
            };
            auto deliver = [&callback](const Reply& reply) {
                if (callback) callback(reply);
            };
            if (!response.completed || !response.hasBody) {
                app.log("uploadpict did not complete: " + (response.completed ? "no reply body" : response.error));
                incomplete(app.dict("submit"));
                // The caller gets the fail table rather than an empty reply; showServiceFailure
                // stays silent for it, so the agent does not see a second alert.
                deliver(failTable());
                return;
            }
            const Reply reply = json::decode(response.body);
            if (!reply) {
                incomplete(app.dict("ok"));
                app.platform.setActivityIndicator(false);
                deliver(std::nullopt);
                return;
            }
            app.log("reply uploadpict: " + json::returnCode(reply));
            // A refusal is alerted here and still delivered, so the callback has to check the code
            // itself.
            if (json::returnCode(reply) != "0000")
                app.alert("แจ้งเตือน", json::returnMessage(reply), {app.dict("submit")});
            deliver(reply);
        });
}

}  // namespace orvani
