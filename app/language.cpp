#include "language.h"

#include <array>

namespace orvani {

namespace {

constexpr const char* kNoEntry = "No Subject..";

constexpr std::array kEntries{
    DictEntry{"warning", "Warning", "คำเตือน"},
    DictEntry{"ok", "OK", "ตกลง"},
    DictEntry{"error", "Error", "เกิดข้อผิดพลาด"},
    DictEntry{"network_error", "Cannot connect to the server. Please check your internet connection and try again.",
              "ไม่สามารถเชื่อมต่อกับเซิร์ฟเวอร์ได้ กรุณาตรวจสอบการเชื่อมต่ออินเทอร์เน็ตแล้วลองใหม่อีกครั้ง"},
    DictEntry{"process_incomplete", "The upload did not complete. Please try again.",
              "อัปโหลดไม่สำเร็จ กรุณาลองใหม่อีกครั้ง"},
    DictEntry{"submit", "OK", "ตกลง"},
    DictEntry{"exitapp", "Do you want to exit the app?", "คุณต้องการออกจากแอปพลิเคชันหรือไม่"},
    DictEntry{"Yes", "Yes", "ใช่"},
    DictEntry{"No", "No", "ไม่ใช่"},
    DictEntry{"need_update", "A new version of the app is available. Please update it before use.",
              "มีแอปพลิเคชันเวอร์ชันใหม่ กรุณาอัปเดตก่อนใช้งาน"},
    DictEntry{"cancel", "Cancel", "ยกเลิก"},
    DictEntry{"download_new_version", "Download new version", "ดาวน์โหลดเวอร์ชันใหม่"},
    DictEntry{"username", "Mobile number", "เบอร์มือถือ"},
    DictEntry{"pws", "PIN", "รหัสผ่าน"},
    DictEntry{"chkusepws", "Please enter your PIN.", "กรุณากรอกรหัสผ่าน"},
    DictEntry{"loginlabel", "Sign in", "เข้าสู่ระบบ"},
    DictEntry{"logout", "Sign out", "ออกจากระบบ"},
    DictEntry{"loading", "Loading...", "กำลังโหลด..."},
    DictEntry{"save", "Save", "บันทึก"},
    DictEntry{"close", "Close", "ปิด"},
    DictEntry{"success", "Done", "สำเร็จ"},
    DictEntry{"no_data", "No data found", "ไม่พบข้อมูล"},
    DictEntry{"try_again", "Please try again.", "กรุณาลองใหม่อีกครั้ง"},
    DictEntry{"photo_not_picture", "The chosen file is not a picture. Please choose a picture.",
              "ไฟล์ที่เลือกไม่ใช่รูปภาพ กรุณาเลือกรูปภาพ"},
    DictEntry{"photo_unusable", "The chosen picture could not be used. Please try again.",
              "ไม่สามารถใช้รูปภาพที่เลือกได้ กรุณาลองใหม่อีกครั้ง"},
    // Left from an earlier build; the first `ok` above is the one that counts.
    DictEntry{"ok", "Okay", "โอเค"},
};

}  // namespace

// The span views static storage, so it stays valid for the whole run.
std::span<const DictEntry> dictionaryEntries() { return kEntries; }

std::string lookup(std::span<const DictEntry> entries, std::string_view key, std::string_view lang) {
    for (const DictEntry& entry : entries) {
        // The comparison is exact, case included: "Yes" finds its row, "yes" finds none.
        if (entry.phase != key) continue;
        if (lang == "en") return std::string(entry.en);
        if (lang == "th") return std::string(entry.th);
    }
    // A matching key with another language does not stop the walk: "ok" with "fr" passes both "ok"
    // rows and ends here.
    return kNoEntry;
}

std::string dict(std::string_view key, std::string_view lang) { return lookup(dictionaryEntries(), key, lang); }

}  // namespace orvani
