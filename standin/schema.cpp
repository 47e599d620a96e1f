#include "schema.h"

#include <array>

namespace standin {

namespace {

constexpr std::array<const char*, 20> kTables{
    R"(CREATE TABLE IF NOT EXISTS agents(
         id INTEGER PRIMARY KEY,
         mobile TEXT NOT NULL UNIQUE,
         name TEXT NOT NULL,
         member_type TEXT NOT NULL,
         refer_message TEXT NOT NULL,
         pin_salt BLOB NOT NULL,
         pin_hash BLOB NOT NULL,
         pin_iterations INTEGER NOT NULL,
         failed_tries INTEGER NOT NULL DEFAULT 0,
         locked_until INTEGER NOT NULL DEFAULT 0,
         lock_level INTEGER NOT NULL DEFAULT 0))",
    // Only a hash of each token is kept; a token is 32 random bytes, so no salt is needed.
    R"(CREATE TABLE IF NOT EXISTS tokens(
         token_hash TEXT PRIMARY KEY,
         agent_id INTEGER NOT NULL REFERENCES agents(id),
         created INTEGER NOT NULL))",
    R"(CREATE TABLE IF NOT EXISTS categories(
         id INTEGER PRIMARY KEY, name TEXT NOT NULL, position INTEGER NOT NULL))",
    R"(CREATE TABLE IF NOT EXISTS provinces(id INTEGER PRIMARY KEY, name TEXT NOT NULL))",
    R"(CREATE TABLE IF NOT EXISTS subprovinces(
         id INTEGER PRIMARY KEY, province_id INTEGER NOT NULL REFERENCES provinces(id), name TEXT NOT NULL))",
    R"(CREATE TABLE IF NOT EXISTS districts(
         id INTEGER PRIMARY KEY, subprovince_id INTEGER NOT NULL REFERENCES subprovinces(id),
         name TEXT NOT NULL, zipcode TEXT NOT NULL))",
    R"(CREATE TABLE IF NOT EXISTS shops(
         shopId INTEGER PRIMARY KEY,
         agent_id INTEGER NOT NULL REFERENCES agents(id),
         shopName TEXT NOT NULL DEFAULT '',
         shopDesc TEXT NOT NULL DEFAULT '',
         cateId TEXT NOT NULL DEFAULT '',
         shopAddress TEXT NOT NULL DEFAULT '',
         shopProvinceId TEXT NOT NULL DEFAULT '',
         shopSubprovinceId TEXT NOT NULL DEFAULT '',
         shopDistrictId TEXT NOT NULL DEFAULT '',
         shopZipcode TEXT NOT NULL DEFAULT '',
         shopRoute TEXT NOT NULL DEFAULT '',
         shopOpentime TEXT NOT NULL DEFAULT '',
         shopDiscount TEXT NOT NULL DEFAULT '',
         shopDiscountText TEXT NOT NULL DEFAULT '',
         shopOwnerName TEXT NOT NULL DEFAULT '',
         shopOwnerIdCard TEXT NOT NULL DEFAULT '',
         shopTel TEXT NOT NULL DEFAULT '',
         shopEmail TEXT NOT NULL DEFAULT '',
         shopFacebook TEXT NOT NULL DEFAULT '',
         shopLine TEXT NOT NULL DEFAULT '',
         shopLatitude TEXT NOT NULL DEFAULT '0',
         shopLongitude TEXT NOT NULL DEFAULT '0',
         shopPict TEXT NOT NULL DEFAULT '',
         shopIdCardPict TEXT NOT NULL DEFAULT '',
         shopStatus INTEGER NOT NULL DEFAULT 1,
         shopUserName TEXT NOT NULL UNIQUE,
         password_salt BLOB,
         password_hash BLOB,
         password_iterations INTEGER))",
    R"(CREATE INDEX IF NOT EXISTS shops_by_agent ON shops(agent_id, shopId))",
    // One OTP request of a registration; only a salted hash of the OTP is kept.
    R"(CREATE TABLE IF NOT EXISTS otps(
         transaction_id TEXT PRIMARY KEY,
         agent_id INTEGER NOT NULL REFERENCES agents(id),
         mobile TEXT NOT NULL,
         shop_name TEXT NOT NULL,
         ref TEXT NOT NULL,
         otp_hash TEXT NOT NULL,
         expires INTEGER NOT NULL,
         wrong_tries INTEGER NOT NULL DEFAULT 0,
         verified_at INTEGER,
         used INTEGER NOT NULL DEFAULT 0))",
    // Events counted against a limit (limits.h): PIN resets and OTPs per number and client,
    // wrong OTPs per number.
    R"(CREATE TABLE IF NOT EXISTS rate_events(key TEXT NOT NULL, at INTEGER NOT NULL))",
    R"(CREATE INDEX IF NOT EXISTS rate_events_by_key ON rate_events(key, at))",
    // Wrong PINs in a row and the lock of each source of sign-ins (a device at an address).
    R"(CREATE TABLE IF NOT EXISTS pin_sources(
         agent_id INTEGER NOT NULL REFERENCES agents(id),
         source TEXT NOT NULL,
         failed INTEGER NOT NULL,
         locked_until INTEGER NOT NULL,
         level INTEGER NOT NULL,
         at INTEGER NOT NULL,
         PRIMARY KEY(agent_id, source)))",
    // The agent's own devices: device identities that have signed in with the right PIN.
    R"(CREATE TABLE IF NOT EXISTS known_devices(
         agent_id INTEGER NOT NULL REFERENCES agents(id),
         device TEXT NOT NULL,
         at INTEGER NOT NULL,
         PRIMARY KEY(agent_id, device)))",
    // Pictures uploaded for a shop, which count against its quota: when (`at`) and from where
    // (`client`), and whether the shop's agent had been signed in from there (`own`).
    R"(CREATE TABLE IF NOT EXISTS uploads(
         name TEXT PRIMARY KEY,
         shop_id INTEGER NOT NULL REFERENCES shops(shopId),
         bytes INTEGER NOT NULL,
         at INTEGER NOT NULL DEFAULT 0,
         client TEXT NOT NULL DEFAULT '',
         own INTEGER NOT NULL DEFAULT 1))",
    // Where each agent has lately been signed in from: the client address of a request with
    // their token, and when it last came.
    R"(CREATE TABLE IF NOT EXISTS agent_addresses(
         agent_id INTEGER NOT NULL REFERENCES agents(id),
         client TEXT NOT NULL,
         seen INTEGER NOT NULL,
         PRIMARY KEY(agent_id, client)))",
    R"(CREATE TABLE IF NOT EXISTS albums(
         id INTEGER PRIMARY KEY,
         shop_id INTEGER NOT NULL REFERENCES shops(shopId),
         picture TEXT NOT NULL))",
    R"(CREATE TABLE IF NOT EXISTS periods(
         id INTEGER PRIMARY KEY,
         agent_id INTEGER NOT NULL REFERENCES agents(id),
         name TEXT NOT NULL,
         position INTEGER NOT NULL))",
    // A shop's payment in a period and the agent's commission on it; `day_position` orders the days.
    R"(CREATE TABLE IF NOT EXISTS commissions(
         id INTEGER PRIMARY KEY,
         period_id INTEGER NOT NULL REFERENCES periods(id),
         shop_id INTEGER NOT NULL REFERENCES shops(shopId),
         day TEXT NOT NULL,
         day_position INTEGER NOT NULL,
         time TEXT NOT NULL,
         amount INTEGER NOT NULL,
         commission INTEGER NOT NULL))",
    // An unpaid invoice of a shop, with the commission that waits on it.
    R"(CREATE TABLE IF NOT EXISTS invoices(
         id INTEGER PRIMARY KEY,
         shop_id INTEGER NOT NULL REFERENCES shops(shopId),
         period_id INTEGER NOT NULL REFERENCES periods(id),
         code TEXT NOT NULL,
         period_label TEXT NOT NULL,
         amount INTEGER NOT NULL,
         commission INTEGER NOT NULL))",
    R"(CREATE TABLE IF NOT EXISTS payments(
         id INTEGER PRIMARY KEY,
         agent_id INTEGER NOT NULL REFERENCES agents(id),
         position INTEGER NOT NULL,
         period_label TEXT NOT NULL,
         code TEXT NOT NULL,
         amount INTEGER NOT NULL,
         vat INTEGER NOT NULL,
         nonvat INTEGER NOT NULL,
         tax INTEGER NOT NULL,
         net INTEGER NOT NULL,
         updated TEXT NOT NULL))",
};

// The identifier is written out, unlike those of sub-provinces and districts, so categories can be
// reordered without changing what a shop's cateId refers to.
struct Category {
    std::int64_t id;
    const char* name;
};

// The place in this array becomes the `position` column, counted from 0.
constexpr std::array<Category, 6> kCategories{{
    {1, "ร้านอาหาร"},
    {2, "คาเฟ่และเครื่องดื่ม"},
    {3, "สปาและความงาม"},
    {4, "ของฝากและของที่ระลึก"},
    {5, "แฟชั่นและเครื่องแต่งกาย"},
    {6, "สุขภาพและฟิตเนส"},
}};

// The zip code belongs to the district, since districts of one sub-province can differ: 50200 and
// 50100 both occur in the first one of Chiang Mai.
struct District {
    const char* name;
    const char* zipcode;
};

struct Subprovince {
    const char* name;
    // All three must be filled in. A shorter list still compiles, but leaves null names that
    // prepare_schema cannot turn into a std::string.
    std::array<District, 3> districts;
};

struct Province {
    // Chosen by hand and multiplied into the identifiers of the lower levels, so changing it
    // renumbers everything beneath this province.
    std::int64_t id;
    const char* name;
    std::array<Subprovince, 3> subprovinces;
};

// Identifiers: a sub-province is its province's identifier × 100 + its place; a district likewise.
constexpr std::array<Province, 4> kProvinces{{
    {10, "กรุงเทพมหานคร",
     {{{"ปทุมวัน", {{{"ลุมพินี", "10330"}, {"รองเมือง", "10330"}, {"วังใหม่", "10330"}}}},
       {"บางรัก", {{{"สีลม", "10500"}, {"สุริยวงศ์", "10500"}, {"มหาพฤฒาราม", "10500"}}}},
       {"จตุจักร", {{{"ลาดยาว", "10900"}, {"จอมพล", "10900"}, {"จันทรเกษม", "10900"}}}}}}},
    {50, "เชียงใหม่",
     {{{"เมืองเชียงใหม่", {{{"ศรีภูมิ", "50200"}, {"ช้างคลาน", "50100"}, {"สุเทพ", "50200"}}}},
       {"สันทราย", {{{"สันทรายหลวง", "50210"}, {"หนองหาร", "50290"}, {"แม่แฝก", "50290"}}}},
       {"แม่ริม", {{{"ริมใต้", "50180"}, {"แม่แรม", "50180"}, {"ดอนแก้ว", "50180"}}}}}}},
    {83, "ภูเก็ต",
     {{{"เมืองภูเก็ต", {{{"ตลาดใหญ่", "83000"}, {"ราไวย์", "83130"}, {"กะรน", "83100"}}}},
       {"กะทู้", {{{"ป่าตอง", "83150"}, {"กะทู้", "83120"}, {"กมลา", "83150"}}}},
       {"ถลาง", {{{"เชิงทะเล", "83110"}, {"เทพกระษัตรี", "83110"}, {"ศรีสุนทร", "83110"}}}}}}},
    {40, "ขอนแก่น",
     {{{"เมืองขอนแก่น", {{{"ในเมือง", "40000"}, {"ศิลา", "40000"}, {"บ้านเป็ด", "40000"}}}},
       {"บ้านไผ่", {{{"ในเมือง", "40110"}, {"หินตั้ง", "40110"}, {"แคนเหนือ", "40110"}}}},
       {"ชุมแพ", {{{"ชุมแพ", "40130"}, {"โนนหัน", "40290"}, {"นาหนองทุ่ม", "40290"}}}}}}},
}};

}  // namespace

void prepare_schema(Db& db) {
    for (const char* sql : kTables) db.run(sql);
    // Databases made before the sign-in locks had the count of wrong PINs only.
    for (const char* column : {"locked_until", "lock_level"}) {
        bool present = false;
        db.run("SELECT name FROM pragma_table_info('agents')", {}, [&](const Row& row) { present |= row.text(0) == column; });
        if (!present) db.run(std::string("ALTER TABLE agents ADD COLUMN ") + column + " INTEGER NOT NULL DEFAULT 0");
    }
    // Databases made before uploads were kept apart by age and origin.
    for (const char* column : {"at INTEGER NOT NULL DEFAULT 0", "client TEXT NOT NULL DEFAULT ''",
                               "own INTEGER NOT NULL DEFAULT 1"}) {
        const std::string name = std::string(column).substr(0, std::string(column).find(' '));
        bool present = false;
        db.run("SELECT name FROM pragma_table_info('uploads')", {}, [&](const Row& row) { present |= row.text(0) == name; });
        if (!present) db.run(std::string("ALTER TABLE uploads ADD COLUMN ") + column);
    }
    for (std::size_t i = 0; i < kCategories.size(); ++i)
        db.run("INSERT OR IGNORE INTO categories(id, name, position) VALUES(?1, ?2, ?3)",
               {kCategories[i].id, std::string(kCategories[i].name), static_cast<std::int64_t>(i)});
    for (const Province& province : kProvinces) {
        db.run("INSERT OR IGNORE INTO provinces(id, name) VALUES(?1, ?2)", {province.id, std::string(province.name)});
        for (std::size_t s = 0; s < province.subprovinces.size(); ++s) {
            const Subprovince& sub = province.subprovinces[s];
            const std::int64_t sub_id = province.id * 100 + static_cast<std::int64_t>(s) + 1;
            db.run("INSERT OR IGNORE INTO subprovinces(id, province_id, name) VALUES(?1, ?2, ?3)",
                   {sub_id, province.id, std::string(sub.name)});
            for (std::size_t d = 0; d < sub.districts.size(); ++d)
                db.run("INSERT OR IGNORE INTO districts(id, subprovince_id, name, zipcode) VALUES(?1, ?2, ?3, ?4)",
                       {sub_id * 100 + static_cast<std::int64_t>(d) + 1, sub_id, std::string(sub.districts[d].name),
                        std::string(sub.districts[d].zipcode)});
        }
    }
}

}  // namespace standin
