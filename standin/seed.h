// Demo data (`--seed demo`): two agents with their shops in every status, albums, commission
// periods, outstanding invoices and payments, and the demo pictures. Seeding again changes
// nothing: the data is written once, in one transaction, when the first demo agent is missing.
#pragma once

#include "pictures.h"
#include "store.h"

#include <string>

namespace standin {

struct DemoPins {
    std::string first;   // of agent 0812345678
    std::string second;  // of agent 0898765432
};

// The PINs set by the build (CMake cache variables ORVANI_DEMO_PIN and ORVANI_DEMO_PIN_SECOND).
DemoPins built_in_demo_pins();

// The photos of the demo album, on the first agent's shop "ข้าวซอยแม่ศรี", unless asked otherwise;
// at most as many as the service takes on one shop.
inline constexpr int kDemoAlbumPhotos = 12;
inline constexpr int kMostAlbumPhotos = 100;

// True when the data was written now, false when it was there already. Throws StoreError.
// `album_photos` (0 to kMostAlbumPhotos) photos go into the demo album: the demo ones first, then
// made-up ones with names and colours of their own, so that each is a download of its own.
bool seed_demo(Store& store, Pictures& pictures, const DemoPins& pins, int album_photos = kDemoAlbumPhotos);

}  // namespace standin
