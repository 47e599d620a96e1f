// The picture upload `uploadpict`: a multipart form with the file part "fileUpload" and the
// headers "Module" (kind of picture: "01" shop, "02" album, "03" ID card) and "Shopid". It
// carries no `memid`/`token`; the service key is checked before this runs.
//
// So anyone with the key may upload to any shop, and the quota must hold against that:
// - An upload from an address where the shop's agent has been signed in within the last day
//   is the agent's own; the shop takes 100 of those, or 50 MB, together with every picture
//   that the shop or its album refers to.
// - Any other upload is a stranger's: a shop takes 10 of those, or 10 MB, not yet referred to,
//   apart from the agent's own, so strangers can never fill the agent's quota; and an address
//   uploads to at most 10 new shops an hour as a stranger (then 1009).
// - An upload that neither the shop nor its album refers to an hour after it came is deleted
//   and stops counting; so is an album photo once it leaves the album, and a shop picture that
//   another replaced, an hour after their upload.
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
    std::string client;  // the client's address
};

Reply uploadpict(Context& ctx, const Upload& upload);

// After a picture may have lost its last reference (an album entry deleted): when it was
// uploaded and nothing refers to it any more, it is deleted and frees its place in the quota.
void release_if_unreferenced(Db& db, const std::string& name, std::vector<std::string>& deleted);

// Deletes the files of pictures released above, once their transaction is over.
void delete_pictures(Context& ctx, const std::vector<std::string>& names);

}  // namespace standin
