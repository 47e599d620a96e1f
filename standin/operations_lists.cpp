// The lists of the shop editor's choosers: categorylist, provincelist, subprovincelist, districtlist.

#include "operations.h"

#include <array>

namespace standin {

namespace {

// Runs a two-column query (identifier, name) into records with the given field names.
Reply name_list(Context& ctx, const char* sql, std::vector<Value> values, const char* id_field, const char* name_field) {
    nlohmann::json records = nlohmann::json::array();
    ctx.store.transaction([&](Db& db) {
        // The query must select the identifier first and the name second, because columns are read
        // by position. Both go out as text, and `values` fill the numbered placeholders.
        db.run(sql, values, [&](const Row& row) { records.push_back({{id_field, row.text(0)}, {name_field, row.text(1)}}); });
    });
    // An unknown parent identifier matches no rows, so it gets the same no-data reply as a parent
    // without entries.
    return records.empty() ? no_data() : success(std::move(records));
}

Reply categorylist(Context& ctx, Call&) {
    // Categories follow a stored position, while the three place lists are sorted by identifier.
    return name_list(ctx, "SELECT id, name FROM categories ORDER BY position", {}, "catId", "cateName");
}

Reply provincelist(Context& ctx, Call&) {
    return name_list(ctx, "SELECT id, name FROM provinces ORDER BY id", {}, "provinceId", "provinceName");
}

Reply subprovincelist(Context& ctx, Call& call) {
    auto province_id = call.in.integer("provinceid");
    if (auto problem = call.in.problem()) return *problem;
    // The choosers build on each other: a `provinceId` from provincelist is the input here, and a
    // `subprovinceId` from this list is the input of districtlist.
    return name_list(ctx, "SELECT id, name FROM subprovinces WHERE province_id = ?1 ORDER BY id", {*province_id},
                     "subprovinceId", "subprovinceName");
}

Reply districtlist(Context& ctx, Call& call) {
    auto subprovince_id = call.in.integer("subprovinceid");
    if (auto problem = call.in.problem()) return *problem;
    return name_list(ctx, "SELECT id, name FROM districts WHERE subprovince_id = ?1 ORDER BY id", {*subprovince_id},
                     "districtId", "districtName");
}

// The handlers never look at the agent, so the lists are the same for everyone, but a sign-in is
// still required.
constexpr std::array<OperationEntry, 4> kOperations{{
    {"categorylist", SignIn::Needed, categorylist},
    {"provincelist", SignIn::Needed, provincelist},
    {"subprovincelist", SignIn::Needed, subprovincelist},
    {"districtlist", SignIn::Needed, districtlist},
}};

}  // namespace

std::span<const OperationEntry> list_operations() { return kOperations; }

}  // namespace standin
