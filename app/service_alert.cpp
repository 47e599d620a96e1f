/*
 * Turns a failed reply into a single alert, using the reply's own message when it has one and the
 * general text when it is unreadable or its message is empty.
 */
#include "service_alert.h"

#include "app.h"
#include "json_read.h"

namespace orvani {

namespace {
constexpr const char* kUnreadableReply = "ระบบขัดข้อง กรุณาลองใหม่อีกครั้ง";
}

void showServiceFailure(const App& app, const Reply& reply, const std::string& title, const std::string& button) {
    if (json::isFailTable(reply)) return;
    const std::string message = json::returnMessage(reply);
    app.alert(title, reply && !message.empty() ? message : kUnreadableReply, {button});
}

bool hasCode(const Reply& reply, const char* code) { return json::returnCode(reply) == code; }

}  // namespace orvani
