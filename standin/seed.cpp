#include "seed.h"

#include "auth.h"
#include "png_writer.h"
#include "shop_status.h"

#include <array>
#include <cmath>
#include <vector>

namespace standin {

namespace {

// --- pictures -------------------------------------------------------------------------------

// A vertical gradient from `top` to `bottom` with a disc of `disc` in the middle: small, real
// PNG files that look different from each other.
std::string demo_picture(int size, Rgb top, Rgb bottom, Rgb disc) {
    std::vector<Rgb> pixels;
    pixels.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    const double centre = (size - 1) / 2.0, radius = size * 0.3;
    for (int y = 0; y < size; ++y) {
        const double t = static_cast<double>(y) / (size - 1);
        auto mix = [t](std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>(std::lround(a + (b - a) * t)); };
        for (int x = 0; x < size; ++x) {
            const bool inside = std::hypot(x - centre, y - centre) <= radius;
            pixels.push_back(inside ? disc : Rgb{mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b)});
        }
    }
    return encode_png(size, size, pixels);
}

struct DemoPicture {
    const char* name;
    Rgb top, bottom, disc;
};

constexpr std::array<DemoPicture, 13> kPictures{{
    {"avatar_default.png", {224, 224, 224}, {200, 200, 200}, {160, 160, 160}},
    {"demo_shop_2.png", {121, 85, 72}, {215, 204, 200}, {255, 248, 225}},
    {"demo_shop_3.png", {0, 105, 92}, {178, 223, 219}, {255, 255, 255}},
    {"demo_shop_4.png", {245, 124, 0}, {255, 224, 178}, {255, 241, 118}},
    {"demo_shop_5.png", {123, 31, 162}, {225, 190, 231}, {255, 235, 59}},
    {"demo_shop_6.png", {2, 119, 189}, {179, 229, 252}, {255, 255, 255}},
    {"demo_idcard_4.png", {187, 222, 251}, {227, 242, 253}, {96, 125, 139}},
    {"demo_album_4a.png", {255, 183, 77}, {255, 87, 34}, {255, 255, 255}},
    {"demo_album_4b.png", {129, 199, 132}, {27, 94, 32}, {255, 235, 59}},
    {"demo_album_4c.png", {100, 181, 246}, {13, 71, 161}, {255, 205, 210}},
    {"demo_album_6a.png", {77, 208, 225}, {0, 96, 100}, {255, 255, 255}},
    {"demo_album_6b.png", {240, 98, 146}, {136, 14, 79}, {255, 249, 196}},
    {"demo_shop_7.png", {156, 204, 101}, {51, 105, 30}, {248, 187, 208}},
}};

// --- shops ----------------------------------------------------------------------------------

struct DemoShop {
    const char* name;
    const char* description;
    const char* category;
    const char* address;
    const char* province;
    const char* subprovince;
    const char* district;
    const char* zipcode;
    const char* route;
    const char* opentime;
    const char* discount;
    const char* discount_text;
    const char* owner_name;
    const char* owner_id_card;
    const char* tel;
    const char* email;
    const char* facebook;
    const char* line;
    const char* latitude;
    const char* longitude;
    const char* picture;
    const char* id_card_picture;
    std::int64_t status;
    const char* username;
    std::array<const char*, 3> album;
};

constexpr std::array<DemoShop, 5> kFirstAgentShops{{
    {"ก๋วยเตี๋ยวเรือป้าแดง", "ก๋วยเตี๋ยวเรือน้ำตกสูตรโบราณ", "1", "45/2 ซอยพหลโยธิน 48", "10", "1003", "100301", "10900", "", "",
     "", "", "", "", "0861110001", "", "", "", "0", "0", "avatar_default.png", "", kShopDraft, "0861110001", {}},
    {"บ้านกาแฟนิมมาน", "กาแฟคั่วเองจากดอยทางภาคเหนือ และขนมอบสดใหม่ทุกวัน", "2", "12 ถนนนิมมานเหมินท์ ซอย 9", "50", "5001",
     "500101", "50200", "อยู่ในซอยนิมมาน 9 ใกล้ห้างสรรพสินค้า", "07:00 - 18:00 น.", "15", "ลด 15% สำหรับเครื่องดื่มทุกเมนู",
     "ธนพล วงศ์ใหญ่", "3501200456781", "0862220002", "baankafae@example.com", "บ้านกาแฟนิมมาน", "@baankafae", "18.7964",
     "98.9679", "demo_shop_2.png", "demo_idcard_4.png", kShopInReview, "0862220002", {}},
    {"สบายใจ นวดแผนไทย", "นวดแผนไทยและนวดน้ำมันโดยหมอนวดที่ผ่านการอบรม", "3", "88/5 ถนนราษฎร์อุทิศ 200 ปี", "83", "8302",
     "830201", "83150", "", "10:00 - 22:00 น.", "20", "", "มาลัย ทองดี", "", "0863330003", "", "", "", "7.8961", "98.2969",
     "demo_shop_3.png", "", kShopIncomplete, "0863330003", {}},
    {"ข้าวซอยแม่ศรี", "ข้าวซอยไก่และข้าวซอยเนื้อตำรับเชียงใหม่ เปิดมากว่า 30 ปี", "1", "101 ถนนเจริญประเทศ", "50", "5001",
     "500102", "50100", "ริมถนนเจริญประเทศ ตรงข้ามวัดชัยมงคล", "08:00 - 16:00 น.", "10", "ลด 10% เมื่อชำระด้วยแต้ม Orvani",
     "ศรีสุดา คำแก้ว", "1509900123456", "053123456", "maesri@example.com", "ข้าวซอยแม่ศรี", "@maesri", "18.7800", "99.0000",
     "demo_shop_4.png", "demo_idcard_4.png", kShopSubmitted, "0864440004",
     {"demo_album_4a.png", "demo_album_4b.png", "demo_album_4c.png"}},
    {"ของฝากเมืองขอนแก่น", "ไส้กรอกอีสาน หมูยอ และผ้าไหมทอมือ", "4", "9 ถนนหน้าเมือง", "40", "4001", "400101", "40000", "",
     "09:00 - 20:00 น.", "25", "", "ประยุทธ แสนดี", "3400100987654", "0865550005", "", "", "", "16.4322", "102.8236",
     "demo_shop_5.png", "demo_idcard_4.png", kShopRejected, "0865550005", {}},
}};

constexpr std::array<DemoShop, 2> kSecondAgentShops{{
    {"ครัวทะเลป่าตอง", "อาหารทะเลสดจากชาวประมงภูเก็ต", "1", "150 ถนนทวีวงศ์", "83", "8302", "830201", "83150",
     "ริมหาดป่าตอง ใกล้ซอยบางลา", "11:00 - 23:00 น.", "20", "ลด 20% ทุกเมนูยกเว้นเครื่องดื่ม", "อารีย์ ทะเลงาม",
     "1839900765432", "0766660006", "patongsea@example.com", "ครัวทะเลป่าตอง", "@patongsea", "7.8930", "98.2965",
     "demo_shop_6.png", "demo_idcard_4.png", kShopSubmitted, "0866660006", {"demo_album_6a.png", "demo_album_6b.png"}},
    {"ร้านดอกไม้บ้านสวน", "ดอกไม้สดและช่อดอกไม้สำหรับทุกโอกาส", "5", "21 ถนนสีลม", "10", "1002", "100201", "10500", "", "", "",
     "", "", "", "0867770007", "", "", "", "0", "0", "demo_shop_7.png", "", kShopDraft, "0867770007", {}},
}};

std::int64_t insert_shop(Db& db, std::int64_t agent_id, const DemoShop& shop) {
    db.run("INSERT INTO shops(agent_id, shopName, shopDesc, cateId, shopAddress, shopProvinceId, shopSubprovinceId, "
           "shopDistrictId, shopZipcode, shopRoute, shopOpentime, shopDiscount, shopDiscountText, shopOwnerName, "
           "shopOwnerIdCard, shopTel, shopEmail, shopFacebook, shopLine, shopLatitude, shopLongitude, shopPict, "
           "shopIdCardPict, shopStatus, shopUserName) "
           "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, "
           "?23, ?24, ?25)",
           {agent_id, shop.name, shop.description, shop.category, shop.address, shop.province, shop.subprovince,
            shop.district, shop.zipcode, shop.route, shop.opentime, shop.discount, shop.discount_text, shop.owner_name,
            shop.owner_id_card, shop.tel, shop.email, shop.facebook, shop.line, shop.latitude, shop.longitude,
            shop.picture, shop.id_card_picture, shop.status, shop.username});
    const std::int64_t shop_id = db.last_insert_id();
    for (const char* photo : shop.album)
        if (photo) db.run("INSERT INTO albums(shop_id, picture) VALUES(?1, ?2)", {shop_id, photo});
    return shop_id;
}

// --- income ---------------------------------------------------------------------------------

struct DemoSale {
    int shop;  // index into the agent's shops
    const char* day;
    int day_position;
    const char* time;
    std::int64_t amount;  // satang; the commission is 5 % of it
};

struct DemoInvoice {
    int shop;
    const char* code;
    std::int64_t amount;  // satang; the commission waiting on it is 5 %
};

struct DemoPeriod {
    const char* name;
    std::vector<DemoSale> sales;
    std::vector<DemoInvoice> invoices;
    // Paid out: the payment's code and date, or none while the period is still open.
    const char* payment_code;
    const char* payment_date;
};

std::int64_t commission_on(std::int64_t amount) { return amount * 5 / 100; }

void insert_income(Db& db, std::int64_t agent_id, const std::vector<std::int64_t>& shops,
                   const std::vector<DemoPeriod>& periods) {
    std::int64_t position = 0, payment_position = 0;
    for (const DemoPeriod& period : periods) {
        db.run("INSERT INTO periods(agent_id, name, position) VALUES(?1, ?2, ?3)", {agent_id, period.name, position++});
        const std::int64_t period_id = db.last_insert_id();
        std::int64_t paid = 0;
        for (const DemoSale& sale : period.sales) {
            db.run("INSERT INTO commissions(period_id, shop_id, day, day_position, time, amount, commission) "
                   "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                   {period_id, shops.at(static_cast<std::size_t>(sale.shop)), sale.day, std::int64_t{sale.day_position},
                    sale.time, sale.amount, commission_on(sale.amount)});
            paid += commission_on(sale.amount);
        }
        for (const DemoInvoice& invoice : period.invoices)
            db.run("INSERT INTO invoices(shop_id, period_id, code, period_label, amount, commission) "
                   "VALUES(?1, ?2, ?3, ?4, ?5, ?6)",
                   {shops.at(static_cast<std::size_t>(invoice.shop)), period_id, invoice.code, period.name,
                    invoice.amount, commission_on(invoice.amount)});
        if (!period.payment_code) continue;
        // VAT (7 %) and withholding tax (3 %) are deducted from the commission paid out.
        const std::int64_t vat = paid * 7 / 100, tax = paid * 3 / 100;
        db.run("INSERT INTO payments(agent_id, position, period_label, code, amount, vat, nonvat, tax, net, updated) "
               "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
               {agent_id, payment_position++, period.name, period.payment_code, paid, vat, paid - vat, tax,
                paid - vat - tax, period.payment_date});
    }
}

const std::vector<DemoPeriod>& first_agent_periods() {
    static const std::vector<DemoPeriod> periods{
        {"มีนาคม 2567",
         {{3, "12 มี.ค. 2567", 1, "11:45 น.", 1250000}, {3, "12 มี.ค. 2567", 1, "12:20 น.", 860000},
          {1, "14 มี.ค. 2567", 2, "09:10 น.", 450000}, {3, "20 มี.ค. 2567", 3, "13:05 น.", 2100000}},
         {{3, "INV-6703-0012", 1800000}, {1, "INV-6703-0015", 640000}},
         nullptr, nullptr},
        {"กุมภาพันธ์ 2567",
         {{3, "03 ก.พ. 2567", 1, "12:00 น.", 1500000}, {1, "10 ก.พ. 2567", 2, "08:30 น.", 320000},
          {3, "10 ก.พ. 2567", 2, "17:40 น.", 980000}},
         {{3, "INV-6702-0031", 1200000}},
         "PAY-6702-0007", "05/03/2567 10:30"},
        {"มกราคม 2567",
         {{3, "08 ม.ค. 2567", 1, "11:15 น.", 2750000}, {3, "22 ม.ค. 2567", 2, "12:45 น.", 13200000}},
         {},
         "PAY-6701-0004", "05/02/2567 10:30"},
    };
    return periods;
}

const std::vector<DemoPeriod>& second_agent_periods() {
    static const std::vector<DemoPeriod> periods{
        {"มีนาคม 2567",
         {{0, "02 มี.ค. 2567", 1, "19:20 น.", 5400000}, {0, "16 มี.ค. 2567", 2, "20:05 น.", 3120000}},
         {{0, "INV-6703-0044", 2500000}},
         "PAY-6703-0011", "05/04/2567 10:30"},
    };
    return periods;
}

// --- agents ---------------------------------------------------------------------------------

struct DemoAgent {
    const char* mobile;
    const char* name;
    const char* refer_message;
};

std::int64_t insert_agent(Db& db, const DemoAgent& agent, const SecretHash& pin) {
    db.run("INSERT INTO agents(mobile, name, member_type, refer_message, pin_salt, pin_hash, pin_iterations) "
           "VALUES(?1, ?2, '1', ?3, ?4, ?5, ?6)",
           {agent.mobile, agent.name, agent.refer_message, pin.salt, pin.hash, std::int64_t{pin.iterations}});
    return db.last_insert_id();
}

template <std::size_t N>
std::vector<std::int64_t> insert_shops(Db& db, std::int64_t agent_id, const std::array<DemoShop, N>& shops) {
    std::vector<std::int64_t> ids;
    for (const DemoShop& shop : shops) ids.push_back(insert_shop(db, agent_id, shop));
    return ids;
}

constexpr DemoAgent kFirstAgent{"0812345678", "สมชาย ใจดี",
                                "ร่วมเป็นร้านค้าในเครือข่าย Orvani กับสมชาย ใจดี ลูกค้าจ่ายด้วยแต้มได้ทันที"};
constexpr DemoAgent kSecondAgent{"0898765432", "วิภา ศรีสุข",
                                 "แนะนำร้านค้าของคุณเข้าสู่เครือข่าย Orvani ติดต่อวิภา ศรีสุข"};

}  // namespace

DemoPins built_in_demo_pins() { return {ORVANI_STANDIN_DEMO_PIN, ORVANI_STANDIN_DEMO_PIN_SECOND}; }

bool seed_demo(Store& store, Pictures& pictures, const DemoPins& pins) {
    bool present = store.transaction([](Db& db) {
        return db.first("SELECT 1 FROM agents WHERE mobile = ?1", {kFirstAgent.mobile}, [](const Row&) {});
    });
    if (present) return false;

    for (const DemoPicture& picture : kPictures)
        if (!pictures.exists(picture.name))
            pictures.store_as(picture.name, demo_picture(160, picture.top, picture.bottom, picture.disc));

    // The slow hashes are made before the database is locked.
    const SecretHash first_pin = hash_secret(pins.first), second_pin = hash_secret(pins.second);
    return store.transaction([&](Db& db) {
        if (db.first("SELECT 1 FROM agents WHERE mobile = ?1", {kFirstAgent.mobile}, [](const Row&) {})) return false;
        const std::int64_t first = insert_agent(db, kFirstAgent, first_pin);
        insert_income(db, first, insert_shops(db, first, kFirstAgentShops), first_agent_periods());
        const std::int64_t second = insert_agent(db, kSecondAgent, second_pin);
        insert_income(db, second, insert_shops(db, second, kSecondAgentShops), second_agent_periods());
        return true;
    });
}

}  // namespace standin
