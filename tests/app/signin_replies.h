// Replies of the sign-in operations as the service sends them.
#pragma once

#include "engine/json.h"

namespace signin {

// Builds the JSON bodies that tests script for memberlogin and getmemberinfo; accepted() puts an
// older record first, so a test can tell that the last one is used, and needUpdate keeps the JSON
// type it is given.
inline engine::Json accepted(engine::Json needUpdate = 0) {
    return {{"returnCode", "0000"},
            {"returnMessage", "สำเร็จ"},
            {"returnInfo",
             {{{"memToken", "old-token"}, {"memId", 1}, {"memName", "old"}},
              {{"memToken", "tok-123"}, {"memId", 77}, {"memName", "สมชาย ใจดี"}, {"need_update", needUpdate},
               {"android_path", "https://store.example/android"}, {"ios_path", "https://store.example/ios"}}}}};
}

inline engine::Json refused(const char* message) {
    return {{"returnCode", "1001"}, {"returnMessage", message}, {"returnInfo", engine::Json::array()}};
}

// Here returnInfo is a plain object, while a sign-in reply carries an array.
inline engine::Json memberInfo() {
    return {{"returnCode", "0000"},
            {"returnMessage", "สำเร็จ"},
            {"returnInfo", {{"memType", "agent"}, {"memReferMesg", "ชวนเพื่อน"}}}};
}

}  // namespace signin
