#include "api.h"

#include "app.h"
#include "json_read.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <utility>

namespace orvani {

namespace {

using engine::Json;

// The shop owner's national ID number travels in the shop editor's request and reply: it is no
// secret of the app, but it must not reach a log either.
constexpr std::array<std::string_view, 8> kSecretFields{"password", "oldpassword", "newpassword", "otp", "token",
                                                         "memToken", "owneridcard", "shopOwnerIdCard"};

// Compared without regard to case, so that a field the service spells differently stays hidden too.
bool isSecretField(std::string_view name) {
    return std::any_of(kSecretFields.begin(), kSecretFields.end(), [name](std::string_view secret) {
        return secret.size() == name.size() && std::equal(secret.begin(), secret.end(), name.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
               });
    });
}

// Text that is no valid UTF-8 (a pasted field, say) is sent with replacement characters
// rather than making the request throw.
std::string serialised(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The request as sent: an unset (null) field is left out.
Json bodyOf(const Json& request) {
    if (request.is_null()) return Json::object();
    if (!request.is_object()) return request;
    Json body = Json::object();
    for (const auto& [name, value] : request.items())
        if (!value.is_null()) body[name] = value;
    return body;
}

// The operations whose replies can run to megabytes: the agent's shop list, one record a shop.
bool mayReplyLong(std::string_view operation) { return operation == "myshoplist"; }

std::string fieldNames(const Json& body) {
    std::string names;
    for (const auto& [name, value] : body.items()) names += (names.empty() ? "" : ", ") + name;
    return names.empty() ? "no fields" : names;
}

void deliver(const ReplyCallback& callback, Reply reply) {
    if (callback) callback(std::move(reply));
}

// The decoded body, kept in the response by a platform that decoded it off the event thread
// (and freed the body there).
struct DecodedBody final : engine::ReadBody {
    Reply reply;
    std::size_t bytes = 0;
};

std::shared_ptr<const engine::ReadBody> decodeBody(const std::string& body) {
    auto decoded = std::make_shared<DecodedBody>();
    decoded->reply = json::decode(body);
    decoded->bytes = body.size();
    return decoded;
}

const DecodedBody* decodedBody(const engine::HttpResponse& response) {
    return dynamic_cast<const DecodedBody*>(response.read.get());
}

Reply decodedReply(const engine::HttpResponse& response) {
    if (!response.hasBody) return std::nullopt;
    if (const DecodedBody* decoded = decodedBody(response)) return decoded->reply;
    return json::decode(response.body);
}

std::size_t bodyBytes(const engine::HttpResponse& response) {
    const DecodedBody* decoded = decodedBody(response);
    return decoded ? decoded->bytes : response.body.size();
}

// The callback contract: one call per request, whatever came back.
void answer(App& app, const std::string& operation, const ReplyCallback& callback, const engine::HttpResponse& response) {
    if (!response.completed) {
        app.platform.setActivityIndicator(false);
        app.alert(app.dict("error"), app.dict("network_error"), {app.dict("ok")});
        app.log("Network error!");
        app.log(operation + " did not complete: " + response.error);
        deliver(callback, failTable());
        return;
    }
    Reply reply = decodedReply(response);
    if (!reply) {
        app.platform.setActivityIndicator(false);
        app.log("reply " + operation + ": no JSON (status " + std::to_string(response.status) + ")");
        deliver(callback, std::nullopt);
        return;
    }
    // The code and the size only: a reply carries the shops' and their owners' details, which
    // belong in no log, and dumping a long list would cost more than decoding it.
    app.log("reply " + operation + ": " + json::returnCode(reply) + ", " + std::to_string(bodyBytes(response)) +
            " bytes");
    if (reply->is_object() && reply->contains("error")) app.platform.setActivityIndicator(false);
    deliver(callback, std::move(reply));
}

}  // namespace

json::Value failTable() { return json::Value::from({{"Status", "fail"}}); }

Api::Api(App& app) : app_(app), base_("https://" + app.myapp.apiOrvani + "/apis/" + app.myapp.api_version) {}

void Api::apiCall(const std::string& operation, const engine::Json& request, ReplyCallback callback,
                  const std::string& method) {
    const Json body = bodyOf(request);
    engine::HttpRequest http;
    http.method = method;
    http.url = base_ + "/" + operation;
    http.headers = {{"Content-Type", "application/x-www-form-urlencoded"},
                    {"Accept-Language", "en-US"},
                    {"Authorization", app_.myapp.api_key}};
    http.body = serialised(body);
    http.readBody = &decodeBody;
    http.bodyGrowing = &json::expectBody;
    const bool mayBeLong = mayReplyLong(operation);
    if (mayBeLong) http.sent = &json::expectLongReply;

    app_.log(method + " " + http.url);
    // Only the names of the fields: their values are what the agent typed (numbers, names, the
    // owner's details), and none of that belongs in a log.
    app_.log("request " + operation + ": " + fieldNames(body));

    app_.platform.request(std::move(http), {},
                          [&app = app_, operation, mayBeLong, callback = std::move(callback)](const engine::HttpResponse& response) {
                              if (mayBeLong) json::longReplyCame(response.completed && response.hasBody ? bodyBytes(response) : 0);
                              answer(app, operation, callback, response);
                          });
}

void Api::memberlogin(const Json& request, ReplyCallback callback) { apiCall("memberlogin", request, std::move(callback)); }
void Api::getmemberinfo(const Json& request, ReplyCallback callback) { apiCall("getmemberinfo", request, std::move(callback)); }
void Api::forgotpassword(const Json& request, ReplyCallback callback) { apiCall("forgotpassword", request, std::move(callback)); }
void Api::changepassword(const Json& request, ReplyCallback callback) { apiCall("changepassword", request, std::move(callback)); }
void Api::requestotp(const Json& request, ReplyCallback callback) { apiCall("requestotp", request, std::move(callback)); }
void Api::verifyotp(const Json& request, ReplyCallback callback) { apiCall("verifyotp", request, std::move(callback)); }
void Api::createshop(const Json& request, ReplyCallback callback) { apiCall("createshop", request, std::move(callback)); }
void Api::myshoplist(const Json& request, ReplyCallback callback) { apiCall("myshoplist", request, std::move(callback)); }
void Api::shopdetail(const Json& request, ReplyCallback callback) { apiCall("shopdetail", request, std::move(callback)); }
void Api::editshop(const Json& request, ReplyCallback callback) { apiCall("editshop", request, std::move(callback)); }
void Api::categorylist(const Json& request, ReplyCallback callback) { apiCall("categorylist", request, std::move(callback)); }
void Api::provincelist(const Json& request, ReplyCallback callback) { apiCall("provincelist", request, std::move(callback)); }
void Api::subprovincelist(const Json& request, ReplyCallback callback) { apiCall("subprovincelist", request, std::move(callback)); }
void Api::districtlist(const Json& request, ReplyCallback callback) { apiCall("districtlist", request, std::move(callback)); }
void Api::generatepasswordshop(const Json& request, ReplyCallback callback) { apiCall("generatepasswordshop", request, std::move(callback)); }
void Api::getalbumlist(const Json& request, ReplyCallback callback) { apiCall("getalbumlist", request, std::move(callback)); }
void Api::addalbum(const Json& request, ReplyCallback callback) { apiCall("addalbum", request, std::move(callback)); }
void Api::delalbum(const Json& request, ReplyCallback callback) { apiCall("delalbum", request, std::move(callback)); }
void Api::commissionlist(const Json& request, ReplyCallback callback) { apiCall("commissionlist", request, std::move(callback)); }
void Api::commissiondetail(const Json& request, ReplyCallback callback) { apiCall("commissiondetail", request, std::move(callback)); }
void Api::outstandinglist(const Json& request, ReplyCallback callback) { apiCall("outstandinglist", request, std::move(callback)); }
void Api::outstandingbyshop(const Json& request, ReplyCallback callback) { apiCall("outstandingbyshop", request, std::move(callback)); }
void Api::paymentlist(const Json& request, ReplyCallback callback) { apiCall("paymentlist", request, std::move(callback)); }

engine::Json Api::withMember(engine::Json request) const {
    if (!request.is_object()) request = Json::object();
    const MyApp& my = app_.myapp;
    if (!my.memberid.is_null()) request["memid"] = my.memberid;
    if (!my.token.is_null()) request["token"] = my.token;
    return request;
}

namespace {

Json maskedBelow(const Json& value, int depth) {
    if (!value.is_structured()) return value;
    if (depth > json::kMaxDepth) return "****";
    Json copy = value.is_array() ? Json::array() : Json::object();
    for (const auto& [name, field] : value.items()) {
        if (value.is_array())
            copy.push_back(maskedBelow(field, depth + 1));
        else
            copy[name] = isSecretField(name) ? Json("****") : maskedBelow(field, depth + 1);
    }
    return copy;
}

}  // namespace

engine::Json masked(const engine::Json& value) { return maskedBelow(value, 1); }

}  // namespace orvani
