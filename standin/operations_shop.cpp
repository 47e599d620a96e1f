// The agent's shops: myshoplist, shopdetail, editshop, generatepasswordshop.

#include "auth.h"
#include "operations.h"
#include "shop_status.h"

#include <array>

namespace standin {

namespace {

// `editshop` request names and the shop columns (the `shopdetail` names) they are stored in.
struct EditedField {
    // This name is the key looked up in the request, and `editshop` also compares it to pick out
    // the two picture fields, so renaming "shoppict" or "idcardpict" here must be matched there.
    const char* request;
    const char* column;
    Length length = Length::Line;
};

// The position in this table is the contract between the SQL text and the bound values: entry i is
// placeholder i + 3 in `edit_statement` and element i + 2 of the values in `editshop`. Both walk
// the table in order, so an entry can be added or moved here alone, as long as the array size
// follows. The column names are pasted into the SQL as they stand, so they must stay literals and
// never come from a request.
constexpr std::array<EditedField, 22> kEditedFields{{
    {"shopname", "shopName"},
    {"description", "shopDesc", Length::TextBox},
    {"cateid", "cateId"},
    {"address", "shopAddress"},
    {"provinceid", "shopProvinceId"},
    {"subprovinceid", "shopSubprovinceId"},
    {"districtid", "shopDistrictId"},
    {"zipcode", "shopZipcode"},
    {"route", "shopRoute", Length::TextBox},
    {"opentime", "shopOpentime"},
    {"discount", "shopDiscount"},
    {"discounttext", "shopDiscountText", Length::TextBox},
    {"ownername", "shopOwnerName"},
    {"owneridcard", "shopOwnerIdCard"},
    {"ownermobile", "shopTel"},
    {"owneremail", "shopEmail"},
    {"ownerfacebook", "shopFacebook"},
    {"ownerlineid", "shopLine"},
    {"lat", "shopLatitude"},
    {"long", "shopLongitude"},
    {"shoppict", "shopPict"},
    {"idcardpict", "shopIdCardPict"},
}};

// One UPDATE for every edit: a field left out of the request binds NULL and keeps its value.
std::string edit_statement() {
    // Placeholders ?1 and ?2 are the shop and its status, so the table starts at ?3. Entry 0 adds
    // "shopName = COALESCE(?3, shopName)" and the last one, entry 21, uses ?24. An empty string is
    // not NULL, so binding one overwrites the column instead of keeping it.
    std::string sql = "UPDATE shops SET shopStatus = ?2";
    for (std::size_t i = 0; i < kEditedFields.size(); ++i)
        sql += std::string(", ") + kEditedFields[i].column + " = COALESCE(?" + std::to_string(i + 3) + ", " +
               kEditedFields[i].column + ")";
    return sql + " WHERE shopId = ?1";
}

// Picture names end up in addresses and file look-ups: empty, or a name of the picture folder's form.
bool acceptable_picture(const std::optional<std::string>& name) {
    // A missing name passes because the column then keeps its value, and an empty one passes
    // because it takes the picture off the shop.
    return !name || name->empty() || valid_picture_name(*name);
}

// `shop_record` reads these columns by position, 0 to 28, so a column added or moved here shifts
// the indexes there. The COALESCE calls turn the name of an unmatched place or category into an
// empty string.
constexpr const char* kShopColumns =
    "s.shopId, s.shopName, s.shopDesc, s.cateId, COALESCE(c.name, ''), s.shopAddress, "
    "s.shopProvinceId, COALESCE(p.name, ''), s.shopSubprovinceId, COALESCE(sp.name, ''), "
    "s.shopDistrictId, COALESCE(d.name, ''), s.shopZipcode, s.shopRoute, s.shopOpentime, s.shopDiscount, "
    "s.shopDiscountText, s.shopOwnerName, s.shopOwnerIdCard, s.shopTel, s.shopEmail, s.shopFacebook, s.shopLine, "
    "s.shopLatitude, s.shopLongitude, s.shopPict, s.shopIdCardPict, s.shopStatus, s.shopUserName";

// Identifiers are kept as sent (text); the comparison with the integer keys gives the names
// of those that are whole numbers of a known place or category.
constexpr const char* kShopJoins =
    " FROM shops s LEFT JOIN categories c ON c.id = s.cateId LEFT JOIN provinces p ON p.id = s.shopProvinceId "
    "LEFT JOIN subprovinces sp ON sp.id = s.shopSubprovinceId LEFT JOIN districts d ON d.id = s.shopDistrictId";

// Needs a row selected with `kShopColumns`. Column 25 is used twice, as the stored picture name
// and as the address made from it, and the status in column 27 is the one value sent as a number.
nlohmann::json shop_record(const Row& row, const Pictures& pictures) {
    return {
        {"shopId", row.text(0)},          {"shopName", row.text(1)},         {"shopDesc", row.text(2)},
        {"cateId", row.text(3)},          {"cateName", row.text(4)},         {"shopAddress", row.text(5)},
        {"shopProvinceId", row.text(6)},  {"provinceName", row.text(7)},     {"shopSubprovinceId", row.text(8)},
        {"subProvinceName", row.text(9)}, {"shopDistrictId", row.text(10)},  {"districtName", row.text(11)},
        {"shopZipcode", row.text(12)},    {"shopRoute", row.text(13)},       {"shopOpentime", row.text(14)},
        {"shopDiscount", row.text(15)},   {"shopDiscountText", row.text(16)}, {"shopOwnerName", row.text(17)},
        {"shopOwnerIdCard", row.text(18)}, {"shopTel", row.text(19)},        {"shopEmail", row.text(20)},
        {"shopFacebook", row.text(21)},   {"shopLine", row.text(22)},        {"shopLatitude", row.text(23)},
        {"shopLongitude", row.text(24)},  {"shopPict", row.text(25)},        {"shopPictUrl", pictures.url(row.text(25))},
        {"shopIdCardPict", row.text(26)}, {"shopStatus", row.integer(27)},   {"shopUserName", row.text(28)},
    };
}

Reply myshoplist(Context& ctx, Call& call) {
    nlohmann::json shops = nlohmann::json::array();
    ctx.store.transaction([&](Db& db) {
        // The agent condition limits the list to the caller's own shops. The LEFT JOIN keeps a
        // shop whose province is unset or unknown, with an empty province name, where an inner
        // join would drop it from the list.
        db.run("SELECT s.shopId, s.shopName, s.shopPict, COALESCE(p.name, ''), s.shopStatus FROM shops s "
               "LEFT JOIN provinces p ON p.id = s.shopProvinceId WHERE s.agent_id = ?1 ORDER BY s.shopId",
               {call.agent_id}, [&](const Row& row) {
                   shops.push_back({{"shopId", row.text(0)},
                                    {"shopName", row.text(1)},
                                    {"shopPictUrl", ctx.pictures.url(row.text(2))},
                                    {"shopPict", row.text(2)},
                                    {"provinceName", row.text(3)},
                                    {"statusName", status_name(row.integer(4))},
                                    {"shopStatus", row.integer(4)}});
               });
    });
    // An agent without shops gets the `no_data` reply instead of a success with an empty array.
    return shops.empty() ? no_data() : success(std::move(shops));
}

Reply shopdetail(Context& ctx, Call& call) {
    auto shop_id = call.in.integer("shopid");
    if (auto problem = call.in.problem()) return *problem;
    return ctx.store.transaction([&](Db& db) -> Reply {
        // The query below selects by shop number alone, so this check is what keeps one agent from
        // reading another's shop. It has to come first, and it shares the transaction with the
        // read.
        if (auto refusal = refuse_unless_own_shop(db, call.agent_id, *shop_id)) return *refusal;
        nlohmann::json record;
        db.first(std::string("SELECT ") + kShopColumns + kShopJoins + " WHERE s.shopId = ?1", {*shop_id},
                 [&](const Row& row) { record = shop_record(row, ctx.pictures); });
        return success(nlohmann::json::array({record}));
    });
}

// Works in three stages: read and check the whole request, build the values in placeholder order,
// then check ownership and login name and update in one transaction. Each refusal comes before the
// UPDATE, so a refused edit changes nothing.
Reply editshop(Context& ctx, Call& call) {
    auto shop_id = call.in.integer("shopid");
    auto status = call.in.integer("status");
    std::vector<Value> values;
    std::array<std::optional<std::string>, kEditedFields.size()> edited;
    // All fields are read before `problem` is asked, and `shop_id` and `status` may be
    // dereferenced only after it has reported nothing.
    for (std::size_t i = 0; i < kEditedFields.size(); ++i) edited[i] = call.in.optional_text(kEditedFields[i].request, kEditedFields[i].length);
    auto username = call.in.optional_text("username");
    if (auto problem = call.in.problem()) return *problem;
    if (*status != kShopDraft && *status != kShopSubmitted) return refuse(Refusal::BadShopStatus);

    // Two leading values and 22 fields make 24, matching ?1 to ?24 of the statement. The two
    // pushed first must stay in this order.
    values.reserve(2 + edited.size());
    values.emplace_back(*shop_id);
    values.emplace_back(*status);
    for (std::size_t i = 0; i < edited.size(); ++i) {
        const std::string_view request = kEditedFields[i].request;
        if ((request == "shoppict" || request == "idcardpict") && !acceptable_picture(edited[i]))
            return refuse(Refusal::BadPictureName, request);
        // A field that was left out must still be bound, as NULL, or all later values would slide
        // to the wrong placeholder.
        values.emplace_back(edited[i] ? Value(*edited[i]) : Value(nullptr));
    }

    // Built once, on the first edit that gets this far. It can be shared by all calls because it
    // depends on nothing but the constant table.
    static const std::string kEdit = edit_statement();
    return ctx.store.transaction([&](Db& db) -> Reply {
        if (auto refusal = refuse_unless_own_shop(db, call.agent_id, *shop_id)) return *refusal;
        // The login name is the owner's mobile number, confirmed by OTP at registration: an
        // edit may repeat it but not change it.
        if (username && !username->empty()) {
            std::string stored;
            db.first("SELECT shopUserName FROM shops WHERE shopId = ?1", {*shop_id},
                     [&](const Row& row) { stored = row.text(0); });
            // An empty user name counts as not sent, while any other must equal the stored login
            // name exactly.
            if (stored != *username) return refuse(Refusal::ShopLoginFixed);
        }
        // The status is written on every edit, even when no other field was sent, because ?2 has
        // no COALESCE.
        db.run(kEdit, values);
        return success();
    });
}

// Looks the shop up by its login name in one transaction, makes and hashes a password outside of
// any, and stores the hash in a second one. The SMS comes after the store, so the owner is not
// told a password before its hash has been written.
Reply generatepasswordshop(Context& ctx, Call& call) {
    auto mobile = call.in.nonempty_text("mobile");
    if (auto problem = call.in.problem()) return *problem;

    // `shop_id` stays 0 when the query finds no row, and that is how an unknown number is
    // recognised below.
    std::int64_t shop_id = 0, status = 0;
    ctx.store.transaction([&](Db& db) {
        db.first("SELECT shopId, shopStatus FROM shops WHERE shopUserName = ?1", {*mobile}, [&](const Row& row) {
            shop_id = row.integer(0);
            status = row.integer(1);
        });
    });
    if (shop_id == 0) return refuse(Refusal::UnknownShop);
    if (status != kShopSubmitted) return refuse(Refusal::ShopNotSubmitted);

    // The alphabet leaves out i, l, o, 0 and 1, which are easily confused when read from a
    // message. The 31 characters left give 31^8, about 850 billion, passwords.
    const std::string password = random_text(8, "abcdefghjkmnpqrstuvwxyz23456789");
    const SecretHash hash = hash_secret(password);
    ctx.store.transaction([&](Db& db) {
        // Salt, hash and iteration count belong together and replace the former three in one
        // statement, since a password can be checked only with the salt and count it was hashed
        // with.
        db.run("UPDATE shops SET password_salt = ?2, password_hash = ?3, password_iterations = ?4 WHERE shopId = ?1",
               {shop_id, hash.salt, hash.hash, std::int64_t{hash.iterations}});
    });
    // The real service sends the shop's password to its owner by SMS; the log stands in for it.
    ctx.log.sms(*mobile, "รหัสผ่านร้านค้าของคุณคือ " + password);
    return success();
}

constexpr std::array<OperationEntry, 4> kOperations{{
    {"myshoplist", SignIn::Needed, myshoplist},
    {"shopdetail", SignIn::Needed, shopdetail},
    {"editshop", SignIn::Needed, editshop},
    {"generatepasswordshop", SignIn::NotNeeded, generatepasswordshop},
}};

}  // namespace

// The span points at the constant table, which lives as long as the program, so callers may keep
// it.
std::span<const OperationEntry> shop_operations() { return kOperations; }

}  // namespace standin
