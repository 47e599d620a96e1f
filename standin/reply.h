// The reply envelope of every operation: returnCode, returnMessage, returnInfo.
//
// Every answer of the service is one of these, refusals included; the codes other than
// "0000" and "0010" are listed in `Refusal` (messages in reply.cpp). A refusal travels with
// HTTP 200, as the app reads the envelope; only requests that reach no operation get an
// error status as well (404 unknown path, 413 body too large, 400 bad picture name, 500).
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace standin {

enum class Refusal {
    WrongServiceKey,     // 1001
    BodyNotJson,         // 1002
    MissingField,        // 1003
    WrongFieldType,      // 1004
    UnknownOperation,    // 1005
    BodyTooLarge,        // 1006
    ServerBusy,          // 1007 too many bodies being received at once; HTTP 503
    FieldTooLong,        // 1008 a text longer than its field takes
    TooManyRequests,     // 1009 new PINs or OTPs asked for too often; says when to try again
    WrongSignIn,         // 1101 unknown mobile number or wrong PIN
    SignInLocked,        // 1102 too many wrong PINs; locked for a while that grows, says how long
    WrongToken,          // 1103 memid and token do not belong together
    WrongOldPin,         // 1104
    BadNewPin,           // 1105 a PIN is four digits
    BadRequestType,      // 1106 forgotpassword with a type other than 1
    BadMobile,           // 1201 not a ten-digit mobile number
    MobileTaken,         // 1202 a shop already signs in with this number
    NoOtpRequested,      // 1203 no such OTP transaction of this agent, or the reference does not match
    WrongOtp,            // 1204
    OtpExpired,          // 1205
    OtpVoid,             // 1206 too many wrong tries
    OtpNotVerified,      // 1207 createshop without an accepted OTP for the number
    OtpNumberLocked,     // 1208 too many wrong OTPs for the number, over all its requests; says how long
    UnknownShop,         // 1301
    ShopOfAnotherAgent,  // 1302
    BadShopStatus,       // 1303 editshop sends 1 (draft) or 4 (submitted) only
    BadPictureName,      // 1304
    ShopNotSubmitted,    // 1305 generatepasswordshop before the shop was submitted
    ShopLoginFixed,      // 1306 editshop with a login name other than the shop's own
    UnknownAlbumEntry,   // 1401
    UnknownPicture,      // 1402 addalbum with a name that was never uploaded
    BadPictureKind,      // 1501 header Module other than "01", "02", "03"
    NoPictureFile,       // 1502 no file part "fileUpload"
    PictureTooLarge,     // 1503
    NotAPicture,         // 1504 not a whole JPEG or PNG picture
    PictureQuotaFull,    // 1505 the shop has as many uploaded pictures (count or bytes) as it may
    UnknownPeriod,       // 1601
    UnknownTile,         // 1701 not a map tile's path (GET /tiles/<z>/<x>/<y>.png, z up to 19); HTTP 404
    InternalError,       // 9999
};

struct RefusalText {
    const char* code;
    const char* message;
};

// The four-digit code and the Thai message of a refusal.
RefusalText describe(Refusal refusal);

struct Reply {
    std::string code;
    std::string message;
    nlohmann::json info = nlohmann::json::array();
};

Reply success(nlohmann::json info = nlohmann::json::array());
// "0010": an operation whose list is empty.
Reply no_data();
// A refusal; `detail` (a field name, say) is added to the message in brackets when given.
Reply refuse(Refusal refusal, std::string_view detail = {});
// A refusal that says when to try again, `seconds` from now.
Reply refuse_for(Refusal refusal, std::int64_t seconds);

bool is_success(const Reply& reply);

// The envelope as JSON text; invalid UTF-8 is replaced, never thrown about.
std::string envelope_text(const Reply& reply);

}  // namespace standin
