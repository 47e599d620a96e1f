// The tables of the stand-in and the reference data every start needs (categories and the
// places of the address choosers). Shops are stored under the names of the `shopdetail`
// reply; money is stored in satang (hundredths of a baht) and written out by money.h.
#pragma once

#include "store.h"

namespace standin {

// Creates missing tables and fills in missing reference rows; safe to run on every start.
void prepare_schema(Db& db);

}  // namespace standin
