// The service client: the one way every screen calls the Orvani service. A request is an HTTPS
// POST of a JSON body to base address + "/" + operation; the decoded reply reaches the
// callback exactly once:
//   - the request did not complete: the client shows the network alert, and the callback gets
//     the fail table {"Status": "fail"};
//   - the body is no JSON, or nested deeper than json::kMaxDepth: the callback gets nothing
//     (std::nullopt);
//   - otherwise the decoded reply (the activity indicator is hidden first when it holds "error").
// A reply is a handle on its decoded document: copying it, or keeping any value read from it,
// copies nothing of the reply, and the document lives while anything holds it. The client never
// throws to its callers. A callback may run after its screen was left: capture only weak handles.
#pragma once

#include "app/json_read.h"
#include "engine/json.h"
#include "engine/platform.h"

#include <functional>
#include <optional>
#include <string>

namespace orvani {

class App;

// A picture to send with uploadpict. None of it travels as JSON: the kind and the shop go in
// headers, the file's bytes as the one part of a multipart form.
struct UploadRequest {
    std::string imageType;  // "01" shop picture, "02" album photo, "03" ID-card copy
    std::string shopid;
    std::string filename;
    engine::Folder destination = engine::Folder::Caches;
};

using Reply = std::optional<json::Value>;
using ReplyCallback = std::function<void(Reply reply)>;

// What a callback gets after a transport failure, once the client has told the agent.
json::Value failTable();

class Api {
public:
    // Fixes the base address from the application state as it is now.
    explicit Api(App& app);

    const std::string& baseAddress() const { return base_; }

    void apiCall(const std::string& operation, const engine::Json& request, ReplyCallback callback,
                 const std::string& method = "POST");

    // One function per operation of the service, each named as the operation.
    void memberlogin(const engine::Json& request, ReplyCallback callback);
    void getmemberinfo(const engine::Json& request, ReplyCallback callback);
    void forgotpassword(const engine::Json& request, ReplyCallback callback);
    void changepassword(const engine::Json& request, ReplyCallback callback);
    void requestotp(const engine::Json& request, ReplyCallback callback);
    void verifyotp(const engine::Json& request, ReplyCallback callback);
    void createshop(const engine::Json& request, ReplyCallback callback);
    void myshoplist(const engine::Json& request, ReplyCallback callback);
    void shopdetail(const engine::Json& request, ReplyCallback callback);
    void editshop(const engine::Json& request, ReplyCallback callback);
    void categorylist(const engine::Json& request, ReplyCallback callback);
    void provincelist(const engine::Json& request, ReplyCallback callback);
    void subprovincelist(const engine::Json& request, ReplyCallback callback);
    void districtlist(const engine::Json& request, ReplyCallback callback);
    void generatepasswordshop(const engine::Json& request, ReplyCallback callback);
    void getalbumlist(const engine::Json& request, ReplyCallback callback);
    void addalbum(const engine::Json& request, ReplyCallback callback);
    void delalbum(const engine::Json& request, ReplyCallback callback);
    void commissionlist(const engine::Json& request, ReplyCallback callback);
    void commissiondetail(const engine::Json& request, ReplyCallback callback);
    void outstandinglist(const engine::Json& request, ReplyCallback callback);
    void outstandingbyshop(const engine::Json& request, ReplyCallback callback);
    void paymentlist(const engine::Json& request, ReplyCallback callback);
    // Sends a picture with its own full-screen progress overlay, and tells the agent itself when
    // the upload fails or is refused (one alert); the callback still gets the outcome once.
    void uploadpict(const UploadRequest& request, ReplyCallback callback);

    // The request fields `memid` and `token` of the signed-in agent, added to `request`.
    engine::Json withMember(engine::Json request) const;

private:
    App& app_;
    std::string base_;
};

// A copy of a request or reply with every secret value replaced by "****": the fields
// password, oldpassword, newpassword, otp, token and memToken, and the shop owner's ID number
// (owneridcard, shopOwnerIdCard), at any depth. An object or array nested deeper than
// json::kMaxDepth is replaced by "****" as a whole, so that no value, however it was made, takes
// the copy (or a dump of it) deeper than that.
engine::Json masked(const engine::Json& value);

}  // namespace orvani
