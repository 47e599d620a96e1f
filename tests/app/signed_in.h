// An agent signed in on the fake platform and standing on the home screen.
#pragma once

#include "signin_replies.h"
#include "tests/support/app_harness.h"

#include <gtest/gtest.h>

namespace signin {

inline testkit::HarnessOptions rememberedAgent(double statusBarHeight = 20) {
    return {.statusBarHeight = statusBarHeight,
            .store = {{"user_type", "username"}, {"username", "0812345678"}},
            .keychain = {{"password", "1234"}}};
}

// Launches, signs in automatically and waits until home is on screen.
inline void reachHome(testkit::AppHarness& h) {
    h.platform().reply("memberlogin", fake::ScriptedReply::json(accepted()));
    h.platform().reply("getmemberinfo", fake::ScriptedReply::json(memberInfo()));
    h.launch();
    h.advance(3500);
    ASSERT_EQ(h.scene(), "view.home");
}

}  // namespace signin
