// What an upload tells the app, held at a set share of its body while a tour looks at the
// screen: an upload's progress and reply go to the app as the platform reports them until the
// upload has sent that share of its body; the app is then told of exactly that many bytes
// (they have gone out by then) and hears nothing more of it until the hold is released, when
// everything it missed comes in the order it happened. The upload itself goes on meanwhile.
// So a screenshot of the upload's progress shows the app's own drawing of a known byte count,
// whatever the uplink's pace.
//
// The platform passes each upload's callbacks through wrap() when it starts it; while no hold
// is set they are left as they are.
#pragma once

#include "engine/platform.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tour {

class UploadHold {
public:
    using Progress = std::function<void(const engine::HttpProgress&)>;
    using Done = std::function<void(const engine::HttpResponse&)>;

    UploadHold();

    // Uploads started from now on are held once `share` (0 to 1) of their body has gone out.
    void hold(double share);
    // An upload is held: the app has been told of its held byte count.
    bool held() const;
    // Uploads are no longer held; what they reported meanwhile reaches the app, in order.
    // Called inside an engine event, as the platform's own reports are.
    void release();

    void wrap(Progress& progress, Done& done);

    // The byte count held for a body of `total` bytes: the first at or past the share.
    static std::int64_t heldBytes(std::int64_t total, double share);

private:
    struct Upload {
        double share = 0;
        bool holding = true;
        bool told = false;  // the app has heard of the held byte count
        std::vector<std::function<void()>> missed;
    };
    struct State {
        std::optional<double> share;
        std::vector<std::shared_ptr<Upload>> uploads;
    };
    std::shared_ptr<State> state_;
};

}  // namespace tour
