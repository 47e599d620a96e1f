// The picture upload `uploadpict`: a multipart form with the file part "fileUpload" and the
// headers "Module" (kind of picture: "01" shop, "02" album, "03" ID card) and "Shopid". It
// carries no `memid`/`token`; the service key is checked before this runs.
#pragma once

#include "multipart.h"
#include "operations.h"

#include <string>
#include <vector>

namespace standin {

struct Upload {
    std::string module;   // header "Module"
    std::string shop_id;  // header "Shopid"
    bool multipart = false;
    std::vector<FormPart> parts;
};

Reply uploadpict(Context& ctx, const Upload& upload);

}  // namespace standin
