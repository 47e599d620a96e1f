#include "reply.h"

#include <algorithm>

namespace standin {

// The returned pointers lead to string literals, so they stay valid for the life of the program
// and nobody frees them.
RefusalText describe(Refusal refusal) {
    // A switch rather than a table, so that the compiler names any refusal left without a text.
    switch (refusal) {
        case Refusal::WrongServiceKey: return {"1001", "ไม่ได้รับอนุญาตให้เข้าใช้บริการ"};
        case Refusal::BodyNotJson: return {"1002", "รูปแบบข้อมูลไม่ถูกต้อง"};
        case Refusal::MissingField: return {"1003", "ข้อมูลไม่ครบถ้วน"};
        case Refusal::WrongFieldType: return {"1004", "ข้อมูลไม่ถูกต้อง"};
        case Refusal::UnknownOperation: return {"1005", "ไม่พบบริการที่เรียกใช้"};
        case Refusal::BodyTooLarge: return {"1006", "ข้อมูลมีขนาดใหญ่เกินกำหนด"};
        case Refusal::ServerBusy: return {"1007", "ระบบมีผู้ใช้งานจำนวนมาก กรุณาลองใหม่อีกครั้ง"};
        case Refusal::FieldTooLong: return {"1008", "ข้อความยาวเกินกำหนด"};
        // The text names no waiting time; refuse_for appends one, as it can for the two lock
        // refusals, 1102 and 1208.
        case Refusal::TooManyRequests: return {"1009", "ขอรหัสบ่อยเกินกำหนด"};
        // One text covers both an unknown number and a wrong PIN, so the answer does not tell
        // which of the two it was.
        case Refusal::WrongSignIn: return {"1101", "เบอร์มือถือหรือรหัสผ่านไม่ถูกต้อง"};
        case Refusal::SignInLocked: return {"1102", "ใส่รหัสผ่านผิดเกินกำหนด บัญชีถูกระงับชั่วคราว"};
        case Refusal::WrongToken: return {"1103", "กรุณาเข้าสู่ระบบใหม่อีกครั้ง"};
        case Refusal::WrongOldPin: return {"1104", "รหัสผ่านเดิมไม่ถูกต้อง"};
        case Refusal::BadNewPin: return {"1105", "รหัสผ่านใหม่ต้องเป็นตัวเลข 4 หลัก"};
        case Refusal::BadRequestType: return {"1106", "ประเภทคำขอไม่ถูกต้อง"};
        case Refusal::BadMobile: return {"1201", "กรุณากรอกเบอร์มือถือให้ถูกต้อง 10 หลัก"};
        case Refusal::MobileTaken: return {"1202", "เบอร์มือถือนี้ลงทะเบียนร้านค้าแล้ว"};
        case Refusal::NoOtpRequested: return {"1203", "ไม่พบรายการ OTP กรุณากดรับ OTP"};
        case Refusal::WrongOtp: return {"1204", "รหัส OTP ไม่ถูกต้อง"};
        case Refusal::OtpExpired: return {"1205", "รหัส OTP หมดอายุ กรุณากดรับ OTP ใหม่"};
        case Refusal::OtpVoid: return {"1206", "ใส่รหัส OTP ผิดเกินกำหนด กรุณากดรับ OTP ใหม่"};
        case Refusal::OtpNotVerified: return {"1207", "กรุณายืนยันรหัส OTP ก่อนสร้างร้านค้า"};
        case Refusal::OtpNumberLocked: return {"1208", "ใส่รหัส OTP ของเบอร์นี้ผิดเกินกำหนด"};
        case Refusal::UnknownShop: return {"1301", "ไม่พบร้านค้า"};
        case Refusal::ShopOfAnotherAgent: return {"1302", "ไม่มีสิทธิ์เข้าถึงข้อมูลร้านค้านี้"};
        case Refusal::BadShopStatus: return {"1303", "สถานะร้านค้าไม่ถูกต้อง"};
        case Refusal::BadPictureName: return {"1304", "ชื่อไฟล์รูปภาพไม่ถูกต้อง"};
        case Refusal::ShopNotSubmitted: return {"1305", "ร้านค้ายังไม่ได้ส่งอนุมัติ"};
        case Refusal::ShopLoginFixed: return {"1306", "ไม่สามารถเปลี่ยนชื่อผู้ใช้ของร้านค้าได้"};
        case Refusal::UnknownAlbumEntry: return {"1401", "ไม่พบรูปภาพในอัลบัม"};
        case Refusal::UnknownPicture: return {"1402", "ไม่พบไฟล์รูปภาพ กรุณาอัพโหลดใหม่"};
        case Refusal::BadPictureKind: return {"1501", "ประเภทรูปภาพไม่ถูกต้อง"};
        case Refusal::NoPictureFile: return {"1502", "ไม่พบไฟล์รูปภาพที่อัพโหลด"};
        case Refusal::PictureTooLarge: return {"1503", "ไฟล์รูปภาพมีขนาดใหญ่เกินกำหนด"};
        case Refusal::NotAPicture: return {"1504", "ไฟล์ที่อัพโหลดไม่ใช่รูปภาพ"};
        case Refusal::PictureQuotaFull: return {"1505", "พื้นที่เก็บรูปภาพของร้านค้านี้เต็มแล้ว"};
        case Refusal::UnknownPeriod: return {"1601", "ไม่พบรอบบัญชี"};
        case Refusal::UnknownTile: return {"1701", "ไม่พบแผนที่ที่ต้องการ"};
        case Refusal::InternalError: return {"9999", "ระบบขัดข้อง กรุณาลองใหม่อีกครั้ง"};
    }
    // Reached only by a value outside the enumeration, which is then answered like InternalError.
    return {"9999", "ระบบขัดข้อง กรุณาลองใหม่อีกครั้ง"};
}

Reply success(nlohmann::json info) { return Reply{"0000", "สำเร็จ", std::move(info)}; }

// A code of its own, so is_success is false for an empty list although nothing was refused.
Reply no_data() { return Reply{"0010", "ไม่พบข้อมูล", nlohmann::json::array()}; }

// MissingField with the detail "shopName" gives the message of 1003 followed by " (shopName)"; an
// empty detail adds no brackets. The info is an empty array, as in no_data.
Reply refuse(Refusal refusal, std::string_view detail) {
    const RefusalText text = describe(refusal);
    std::string message = text.message;
    if (!detail.empty()) message += " (" + std::string(detail) + ")";
    return Reply{text.code, std::move(message), nlohmann::json::array()};
}

Reply refuse_for(Refusal refusal, std::int64_t seconds) {
    Reply reply = refuse(refusal);
    // Whole minutes, rounded up, once the wait is a minute or more; whole hours beyond an hour.
    const std::string wait = seconds < 60     ? std::to_string(std::max<std::int64_t>(seconds, 1)) + " วินาที"
                             : seconds <= 3600 ? std::to_string((seconds + 59) / 60) + " นาที"
                                               : std::to_string((seconds + 3599) / 3600) + " ชั่วโมง";
    reply.message += " กรุณาลองใหม่อีกครั้งใน " + wait;
    return reply;
}

bool is_success(const Reply& reply) { return reply.code == "0000"; }

std::string envelope_text(const Reply& reply) {
    // A list made up of pairs that start with a string becomes a JSON object rather than an array.
    nlohmann::json body{{"returnCode", reply.code}, {"returnMessage", reply.message}, {"returnInfo", reply.info}};
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace standin
