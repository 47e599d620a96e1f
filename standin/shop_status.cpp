/*
 * Turns a shop's status code into Thai wording; a code outside 1 to 5, such as 0, gets the default
 * text.
 */
#include "shop_status.h"

namespace standin {

std::string status_name(std::int64_t status) {
    switch (status) {
        case kShopDraft: return "บันทึกร่าง";
        case kShopInReview: return "รอตรวจสอบ";
        case kShopIncomplete: return "ข้อมูลไม่ครบถ้วน";
        case kShopSubmitted: return "ส่งอนุมัติแล้ว";
        case kShopRejected: return "ไม่ผ่านการอนุมัติ";
        default: return "ไม่ทราบสถานะ";
    }
}

}  // namespace standin
