#include "upload_hold.h"

#include <algorithm>
#include <cmath>

namespace tour {

UploadHold::UploadHold() : state_(std::make_shared<State>()) {}

void UploadHold::hold(double share) { state_->share = std::clamp(share, 0.0, 1.0); }

bool UploadHold::held() const {
    return std::any_of(state_->uploads.begin(), state_->uploads.end(),
                       [](const auto& upload) { return upload->holding && upload->told; });
}

void UploadHold::release() {
    state_->share.reset();
    auto uploads = std::move(state_->uploads);
    state_->uploads.clear();
    for (const auto& upload : uploads) {
        upload->holding = false;
        auto missed = std::move(upload->missed);
        for (const auto& report : missed) report();
    }
}

std::int64_t UploadHold::heldBytes(std::int64_t total, double share) {
    return std::min(total, static_cast<std::int64_t>(std::ceil(static_cast<double>(total) * share)));
}

void UploadHold::wrap(Progress& progress, Done& done) {
    if (!state_->share) return;
    auto upload = std::make_shared<Upload>();
    upload->share = *state_->share;
    state_->uploads.push_back(upload);
    auto told = std::make_shared<Progress>(std::move(progress));
    // The reports after the held one wait; the first one at or past it tells the app of the
    // held byte count.
    progress = [upload, told](const engine::HttpProgress& p) {
        if (!upload->holding) {
            if (*told) (*told)(p);
            return;
        }
        if (upload->told) {
            upload->missed.push_back([told, p] {
                if (*told) (*told)(p);
            });
            return;
        }
        const std::int64_t at = p.total > 0 ? heldBytes(p.total, upload->share) : -1;
        if (at < 0 || p.sent < at) {
            if (*told) (*told)(p);
            return;
        }
        upload->told = true;
        if (*told) (*told)({at, p.total});
        if (p.sent > at)
            upload->missed.push_back([told, p] {
                if (*told) (*told)(p);
            });
    };
    // A reply that comes while the upload is held waits for the release too: the upload is
    // held then, at whatever the app was told last.
    done = [upload, reply = std::move(done)](const engine::HttpResponse& response) {
        if (!upload->holding) return reply(response);
        upload->told = true;
        upload->missed.push_back([reply, response] { reply(response); });
    };
}

}  // namespace tour
