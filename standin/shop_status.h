// The five status codes of a shop and how the service words them for the agent.
#pragma once

#include <cstdint>
#include <string>

namespace standin {

enum ShopStatus : std::int64_t {
    kShopDraft = 1,       // saved by the agent, not submitted
    kShopInReview = 2,    // being checked by the network
    kShopIncomplete = 3,  // sent back: details missing
    kShopSubmitted = 4,   // submitted by the agent; members can reach it
    kShopRejected = 5,    // not approved
};

// The Thai name of a status; an unknown code is named as such.
std::string status_name(std::int64_t status);

}  // namespace standin
