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

// True when the data was written now, false when it was there already. Throws StoreError.
bool seed_demo(Store& store, Pictures& pictures, const DemoPins& pins);

}  // namespace standin
