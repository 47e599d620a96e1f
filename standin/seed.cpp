/*
 * Fills a database with two demo agents, their shops, albums and income, and the picture folder
 * with generated PNG files. seed_demo drives it all: it stops if the first agent is already there,
 * writes the pictures, hashes the PINs, and then inserts all rows in one transaction. Hand-made
 * data sits in constexpr arrays, while further stalls, photos, sales and periods are computed from
 * counters, so two runs give the same data. Sales and invoices name shops by index into the
 * agent's list of identifiers, so shops must be inserted first and in array order.
 */
#include "seed.h"

#include "auth.h"
#include "png_writer.h"
#include "shop_status.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace standin {

namespace {

// --- pictures -------------------------------------------------------------------------------

// A vertical gradient from `top` to `bottom` with a disc of `disc` in the middle: small, real
// PNG files that look different from each other.
std::string demo_picture(int width, int height, Rgb top, Rgb bottom, Rgb disc) {
    // Filled row by row from the top, the order encode_png expects.
    std::vector<Rgb> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // Measured between pixel centres: 160 × 160 gives the centre 79.5, 79.5 and a radius of 48.
    // The shorter side sets the radius, so the disc stays whole in the oblong shapes too.
    const double centre_x = (width - 1) / 2.0, centre_y = (height - 1) / 2.0, radius = std::min(width, height) * 0.3;
    for (int y = 0; y < height; ++y) {
        // Runs from 0 in the top row to 1 in the bottom row, which takes a height of at least 2.
        const double t = static_cast<double>(y) / (height - 1);
        // The subtraction is done in int, so a channel may also fall: from 224 to 200, row 53 of
        // 160 has t = 1/3 and gives 216.
        auto mix = [t](std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>(std::lround(a + (b - a) * t)); };
        for (int x = 0; x < width; ++x) {
            const bool inside = std::hypot(x - centre_x, y - centre_y) <= radius;
            pixels.push_back(inside ? disc : Rgb{mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b)});
        }
    }
    return encode_png(width, height, pixels);
}

// Shop pictures are square; album photos come as a phone takes them, some across, some upright.
struct DemoPicture {
    // Has to pass valid_picture_name, and is what shops and albums store to refer to the picture.
    const char* name;
    Rgb top, bottom, disc;
    // Entries that give no size are square; the others end with a width and a height.
    int width = 160, height = 160;
};

// Shops and albums refer to these by name, so a name used there needs an entry here. The order
// matters at the start: insert_stalls takes the entries at index 1 to 4, the four shop pictures
// after the avatar, for its stalls.
constexpr std::array<DemoPicture, 22> kPictures{{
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
    {"demo_album_4d.png", {255, 224, 130}, {230, 81, 0}, {121, 85, 72}, 240, 160},
    {"demo_album_4e.png", {178, 235, 242}, {0, 131, 143}, {255, 255, 255}, 160, 240},
    {"demo_album_4f.png", {197, 225, 165}, {85, 139, 47}, {255, 241, 118}, 240, 160},
    {"demo_album_4g.png", {248, 187, 208}, {173, 20, 87}, {255, 255, 255}},
    {"demo_album_4h.png", {209, 196, 233}, {69, 39, 160}, {255, 224, 130}, 160, 240},
    {"demo_album_4i.png", {255, 204, 188}, {191, 54, 12}, {255, 249, 196}, 240, 160},
    {"demo_album_4j.png", {207, 216, 220}, {55, 71, 79}, {255, 183, 77}},
    {"demo_album_4k.png", {220, 237, 200}, {51, 105, 30}, {239, 83, 80}, 160, 240},
    {"demo_album_4l.png", {255, 236, 179}, {255, 111, 0}, {255, 255, 255}, 240, 160},
    {"demo_album_6a.png", {77, 208, 225}, {0, 96, 100}, {255, 255, 255}},
    {"demo_album_6b.png", {240, 98, 146}, {136, 14, 79}, {255, 249, 196}},
    {"demo_shop_7.png", {156, 204, 101}, {51, 105, 30}, {248, 187, 208}},
}};

// --- shops ----------------------------------------------------------------------------------

struct DemoShop {
    // insert_shop binds these fields one by one to numbered parameters, and the arrays below fill
    // them by position. A field added or moved here has to be added or moved in both.
    const char* name;
    const char* description;
    // A category identifier from the schema's reference data, as text.
    const char* category;
    const char* address;
    // The three place identifiers follow the numbering of prepare_schema and must nest: district
    // 100301 lies in sub-province 1003 of province 10. Nothing here checks that they do.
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
    // Draft shops have "0" for both coordinates, which is also the column default.
    const char* latitude;
    const char* longitude;
    const char* picture;
    const char* id_card_picture;
    std::int64_t status;
    // Unique over the shops of both agents and the stalls, as the column demands; a repeated one
    // makes the insert fail.
    const char* username;
    // Slots left out are null and get skipped. Photos must start at the first slot, as album_shop
    // looks at that one alone.
    std::array<const char*, 12> album;
};

// One shop for each of five statuses. The order carries meaning: index 0 is the draft without
// income, 1 to 4 sell and owe, and the stalls follow from index 5. The shop at index 3 is the one
// with an album.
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
     {"demo_album_4a.png", "demo_album_4b.png", "demo_album_4c.png", "demo_album_4d.png", "demo_album_4e.png",
      "demo_album_4f.png", "demo_album_4g.png", "demo_album_4h.png", "demo_album_4i.png", "demo_album_4j.png",
      "demo_album_4k.png", "demo_album_4l.png"}},
    {"ของฝากเมืองขอนแก่น", "ไส้กรอกอีสาน หมูยอ และผ้าไหมทอมือ", "4", "9 ถนนหน้าเมือง", "40", "4001", "400101", "40000", "",
     "09:00 - 20:00 น.", "25", "", "ประยุทธ แสนดี", "3400100987654", "0865550005", "", "", "", "16.4322", "102.8236",
     "demo_shop_5.png", "demo_idcard_4.png", kShopRejected, "0865550005", {}},
}};

// The income of the second agent belongs to index 0; the draft after it has none.
constexpr std::array<DemoShop, 2> kSecondAgentShops{{
    {"ครัวทะเลป่าตอง", "อาหารทะเลสดจากชาวประมงภูเก็ต", "1", "150 ถนนทวีวงศ์", "83", "8302", "830201", "83150",
     "ริมหาดป่าตอง ใกล้ซอยบางลา", "11:00 - 23:00 น.", "20", "ลด 20% ทุกเมนูยกเว้นเครื่องดื่ม", "อารีย์ ทะเลงาม",
     "1839900765432", "0766660006", "patongsea@example.com", "ครัวทะเลป่าตอง", "@patongsea", "7.8930", "98.2965",
     "demo_shop_6.png", "demo_idcard_4.png", kShopSubmitted, "0866660006", {"demo_album_6a.png", "demo_album_6b.png"}},
    {"ร้านดอกไม้บ้านสวน", "ดอกไม้สดและช่อดอกไม้สำหรับทุกโอกาส", "5", "21 ถนนสีลม", "10", "1002", "100201", "10500", "", "", "",
     "", "", "", "0867770007", "", "", "", "0", "0", "demo_shop_7.png", "", kShopDraft, "0867770007", {}},
}};

// Returns the new shop's identifier. The password columns are not named, so they stay null.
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
    // Read before the album rows go in, because each of those inserts moves the last identifier
    // on.
    const std::int64_t shop_id = db.last_insert_id();
    for (const char* photo : shop.album)
        if (photo) db.run("INSERT INTO albums(shop_id, picture) VALUES(?1, ?2)", {shop_id, photo});
    return shop_id;
}

// The demo album: the photos of the first agent's shop that has some, cut to `count` or grown to
// it with made-up photos in the three shapes of the demo ones.
constexpr std::size_t album_shop(const std::array<DemoShop, 5>& shops) {
    for (std::size_t i = 0; i < shops.size(); ++i)
        if (shops[i].album[0]) return i;
    // Stands for "none has photos"; a static_assert in seed_demo turns that into a compile error.
    return shops.size();
}

// Pairs a name for the album table with the bytes still to be written to the folder, if there are
// any.
struct AlbumPhoto {
    std::string name;
    std::string png;  // empty for a demo photo, which is written with the others
};

// With twelve demo photos, a count of 5 gives the first five, and 14 gives all twelve plus
// demo_album_extra_013.png and demo_album_extra_014.png. A count of 0 gives an empty album.
std::vector<AlbumPhoto> album_photos(const DemoShop& shop, int count) {
    std::vector<AlbumPhoto> photos;
    for (const char* photo : shop.album)
        if (photo && std::ssize(photos) < count) photos.push_back({photo, {}});
    constexpr std::array<std::pair<int, int>, 3> kShapes{{{160, 160}, {240, 160}, {160, 240}}};
    // Goes on from the number of demo photos taken, so nothing is made up while those suffice.
    // Name, shape and colours depend on i alone: a larger album later on finds the same photo
    // under the same name.
    for (int i = static_cast<int>(photos.size()); i < count; ++i) {
        const auto [width, height] = kShapes[static_cast<std::size_t>(i) % kShapes.size()];
        // Wraps around at 256 to stay within a byte: for i = 12 the top colour is 188, 68, 20. The
        // different steps keep the channels from moving together.
        const auto shade = [i](int step) { return static_cast<std::uint8_t>((i * step) % 256); };
        char name[48];
        std::snprintf(name, sizeof name, "demo_album_extra_%03d.png", i + 1);
        photos.push_back({name, demo_picture(width, height, {shade(37), shade(91), shade(151)},
                                             {shade(53), shade(17), shade(199)}, {255, 255, 255})});
    }
    return photos;
}

// --- income ---------------------------------------------------------------------------------

struct DemoSale {
    int shop;  // index into the agent's shops
    std::string day;
    // Sorting needs this number, as the day itself is Thai text. The values need only rise with
    // the days: the first agent uses the day of the month, the second just 1 and 2.
    int day_position;
    std::string time;
    std::int64_t amount;  // satang; the commission is 5 % of it
};

struct DemoInvoice {
    // Index into the agent's shops, as in DemoSale.
    int shop;
    std::string code;
    std::int64_t amount;  // satang; the commission waiting on it is 5 %
};

// A month of one agent. Whether payment_code is empty decides if insert_income writes a payment
// for it.
struct DemoPeriod {
    std::string name;
    std::vector<DemoSale> sales;
    std::vector<DemoInvoice> invoices;
    // Paid out: the payment's code and date; an empty code while the period is still open.
    std::string payment_code;
    std::string payment_date;
};

// Whole satang, rounded down: 5037 gives 251.
std::int64_t commission_on(std::int64_t amount) { return amount * 5 / 100; }

// `shops` must hold the identifiers in the order the indexes assume. An index beyond its end
// throws through at() instead of crediting some other shop.
void insert_income(Db& db, std::int64_t agent_id, const std::vector<std::int64_t>& shops,
                   const std::vector<DemoPeriod>& periods) {
    // Periods are numbered in the order given, payments separately: the open period takes a period
    // position but no payment position, so payments still count from 0 without a gap.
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
            // Adds up the commissions as rounded for their rows, so the payment matches the sum of
            // the listed sales. Five per cent of the total could differ by some satang.
            paid += commission_on(sale.amount);
        }
        // Invoices are not part of `paid`, since their commission is still waiting.
        for (const DemoInvoice& invoice : period.invoices)
            db.run("INSERT INTO invoices(shop_id, period_id, code, period_label, amount, commission) "
                   "VALUES(?1, ?2, ?3, ?4, ?5, ?6)",
                   {shops.at(static_cast<std::size_t>(invoice.shop)), period_id, invoice.code, period.name,
                    invoice.amount, commission_on(invoice.amount)});
        if (period.payment_code.empty()) continue;
        // VAT (7 %) and withholding tax (3 %) are deducted from the commission paid out.
        const std::int64_t vat = paid * 7 / 100, tax = paid * 3 / 100;
        // The amount is the total commission, not the sales. For the second agent, sales of
        // 5,400,000 and 3,120,000 satang give 270,000 + 156,000 = 426,000; VAT is 29,820 and tax
        // 12,780, which leaves 396,180 as nonvat and 383,400 as net.
        db.run("INSERT INTO payments(agent_id, position, period_label, code, amount, vat, nonvat, tax, net, updated) "
               "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
               {agent_id, payment_position++, period.name, period.payment_code, paid, vat, paid - vat, tax,
                paid - vat - tax, period.payment_date});
    }
}

// The first agent's income is large enough for every income list to scroll: 300 sales in the
// open period, 40 shops owing, 24 periods paid out. Its shops beyond the hand-made five are the
// food stalls below; the draft shop (index 0) neither sells nor owes.
constexpr std::array<const char*, 6> kStallKinds{"ร้านข้าวแกง",  "ร้านกาแฟ", "ร้านก๋วยเตี๋ยว",
                                                 "ร้านขนมหวาน", "ร้านผลไม้", "ร้านส้มตำ"};
// Combined with the six kinds, this makes 36 stalls.
constexpr std::array<const char*, 6> kStallPlaces{"ตลาดบางรัก", "ท่าพระจันทร์", "สามย่าน", "อารีย์", "บางลำพู", "เยาวราช"};
// The four hand-made shops after the draft plus the 36 stalls, at index 1 to 40. A larger number
// would point past the list and make insert_income throw.
constexpr int kOwingShops = 40;
// A multiple of 20, so that open_period can spread the sales evenly over twenty days.
constexpr int kOpenPeriodSales = 300;
constexpr int kPaidPeriods = 24;

// Appends the stalls to `shops`, which must already hold the five hand-made ones for the income
// indexes to fit. Columns not named here take their defaults from the schema.
void insert_stalls(Db& db, std::int64_t agent_id, std::vector<std::int64_t>& shops) {
    int n = 0;
    for (const char* kind : kStallKinds)
        for (const char* place : kStallPlaces) {
            // Ten digits, from 0870000100 to 0870000135, used both as telephone number and as the
            // unique login name (?3 appears twice in the statement). Starting at 100 keeps the
            // last part at three digits.
            const std::string tel = "0870000" + std::to_string(100 + n);
            db.run(
                "INSERT INTO shops(agent_id, shopName, cateId, shopProvinceId, shopTel, shopPict, shopStatus, "
                "shopUserName) VALUES(?1, ?2, '1', '10', ?3, ?4, ?5, ?3)",
                {agent_id, std::string(kind) + place, tel, kPictures.at(1 + n % 4).name, std::int64_t{kShopSubmitted}});
            shops.push_back(db.last_insert_id());
            ++n;
        }
}

struct Month {
    int month;  // 1 to 12
    int year;   // of the Buddhist era, as the agents write it
};

constexpr std::array<const char*, 12> kMonthNames{"มกราคม",  "กุมภาพันธ์", "มีนาคม",  "เมษายน", "พฤษภาคม",  "มิถุนายน",
                                                  "กรกฎาคม", "สิงหาคม",  "กันยายน", "ตุลาคม",  "พฤศจิกายน", "ธันวาคม"};
constexpr std::array<const char*, 12> kMonthShort{"ม.ค.", "ก.พ.", "มี.ค.", "เม.ย.", "พ.ค.", "มิ.ย.",
                                                  "ก.ค.", "ส.ค.", "ก.ย.", "ต.ค.",  "พ.ย.", "ธ.ค."};

// Counts in months since year 0, so year ends need no special case: March 2567 is 2567 × 12 + 2 =
// 30806, and three months earlier is 30803, which is month 12 of 2566. A negative count goes
// forward.
Month months_before(Month month, int count) {
    const int index = month.year * 12 + month.month - 1 - count;
    return {index % 12 + 1, index / 12};
}

// For values from 0 to 99; a larger one comes out unpadded and longer.
std::string two_digits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }
// For values up to 9999: 31 becomes "00" + "31".
std::string four_digits(int value) { return two_digits(value / 100) + two_digits(value % 100); }
std::string month_name(Month m) { return std::string(kMonthNames.at(m.month - 1)) + " " + std::to_string(m.year); }
// Gives, for example, "02 มี.ค. 2567", the form in which the second agent's sales are written out
// by hand.
std::string day_of(Month m, int day) {
    return two_digits(day) + " " + kMonthShort.at(m.month - 1) + " " + std::to_string(m.year);
}
// "6703" for March 2567, as the codes of invoices and payments carry it.
std::string code_month(Month m) { return two_digits(m.year % 100) + two_digits(m.month); }

// Varied amounts from a counter, in satang: 50.00 to 5,000.00 baht with odd satang.
std::int64_t demo_amount(int i) { return 5000 + static_cast<std::int64_t>(i) * 7919 % 495000 + i * 37 % 100; }

// The empty payment code marks the period as open.
DemoPeriod open_period(Month month) {
    DemoPeriod period{month_name(month), {}, {}, "", ""};
    constexpr int per_day = kOpenPeriodSales / 20;
    for (int i = 0; i < kOpenPeriodSales; ++i) {
        // Fifteen sales a day on days 1 to 20, 47 minutes apart from 08:00, the last at 18:58.
        // Sale 17 falls on day 2 at 09:34, for the shop at index 18, with an amount of 139,652
        // satang.
        const int day = 1 + i / per_day, minutes = 8 * 60 + i % per_day * 47;
        period.sales.push_back({1 + i % kOwingShops, day_of(month, day), day,
                                two_digits(minutes / 60) + ":" + two_digits(minutes % 60) + " น.", demo_amount(i)});
    }
    // One invoice for each owing shop, with the shop's index as its number: INV-6703-0001 to
    // INV-6703-0040 in March 2567.
    for (int shop = 1; shop <= kOwingShops; ++shop)
        period.invoices.push_back({shop, "INV-" + code_month(month) + "-" + four_digits(shop), demo_amount(shop * 13)});
    return period;
}

// `number` counts back from the open month, starting at 1. It goes into the payment code and also
// varies shops and amounts between periods.
DemoPeriod paid_period(Month month, int number) {
    // One month later: December 2566 is paid out on 05/01/2567.
    const Month paid_in = months_before(month, -1);
    DemoPeriod period{month_name(month), {}, {}, "PAY-" + code_month(month) + "-" + four_digits(number),
                      "05/" + two_digits(paid_in.month) + "/" + std::to_string(paid_in.year) + " 10:30"};
    for (int i = 0; i < 4; ++i) {
        // Days 3, 10, 17 and 24, which exist in any month.
        const int day = 3 + 7 * i;
        // Four shops per period, moving on by four each time: period 1 uses index 5 to 8, and ten
        // periods in a row reach all 40.
        period.sales.push_back({1 + (number * 4 + i) % kOwingShops, day_of(month, day), day,
                                two_digits(9 + 2 * i) + ":15 น.", demo_amount(number * 4 + i)});
    }
    // The hand-made shops that sell still owe on the six latest months paid out: seven invoices each.
    if (number <= 6)
        for (int shop = 1; shop <= 4; ++shop)
            period.invoices.push_back({shop, "INV-" + code_month(month) + "-" + four_digits(30 + shop),
                                       demo_amount(shop + number)});
    return period;
}

// Newest first, since insert_income takes positions from this order: March 2567, still open, at 0,
// then back month by month to March 2565.
std::vector<DemoPeriod> first_agent_periods() {
    const Month open{3, 2567};
    std::vector<DemoPeriod> periods{open_period(open)};
    for (int number = 1; number <= kPaidPeriods; ++number)
        periods.push_back(paid_period(months_before(open, number), number));
    return periods;
}

const std::vector<DemoPeriod>& second_agent_periods() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<DemoPeriod> periods{
        {"มีนาคม 2567",
         {{0, "02 มี.ค. 2567", 1, "19:20 น.", 5400000}, {0, "16 มี.ค. 2567", 2, "20:05 น.", 3120000}},
         {{0, "INV-6703-0044", 2500000}},
         "PAY-6703-0011",
         "05/04/2567 10:30"},
    };
    return periods;
}

// --- agents ---------------------------------------------------------------------------------

struct DemoAgent {
    // Unique in the table. The number of the first agent also serves as the mark that the demo
    // data is present.
    const char* mobile;
    const char* name;
    const char* refer_message;
};

// Salt and iteration count are stored beside the hash, because checking a PIN later means
// repeating the same computation. The columns for failed tries and locks start at their default of
// 0.
std::int64_t insert_agent(Db& db, const DemoAgent& agent, const SecretHash& pin) {
    db.run("INSERT INTO agents(mobile, name, member_type, refer_message, pin_salt, pin_hash, pin_iterations) "
           "VALUES(?1, ?2, '1', ?3, ?4, ?5, ?6)",
           {agent.mobile, agent.name, agent.refer_message, pin.salt, pin.hash, std::int64_t{pin.iterations}});
    return db.last_insert_id();
}

// A template because the two agents' arrays differ in length. The identifiers come back in array
// order, which is what the indexes in sales and invoices rely on.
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

// Both PINs are preprocessor macros, so they are fixed when the program is built.
DemoPins built_in_demo_pins() { return {ORVANI_STANDIN_DEMO_PIN, ORVANI_STANDIN_DEMO_PIN_SECOND}; }

// Returns true when this call inserted the data, false when the first agent was already stored. In
// that case nothing is changed, even if album_photo_count differs from the earlier run.
bool seed_demo(Store& store, Pictures& pictures, const DemoPins& pins, int album_photo_count) {
    constexpr std::size_t kAlbumShop = album_shop(kFirstAgentShops);
    static_assert(kAlbumShop < kFirstAgentShops.size(), "one shop of the first agent has the demo album");
    // Checked before the database or the folder is touched, so a bad count leaves no trace.
    if (album_photo_count < 0 || album_photo_count > kMostAlbumPhotos)
        throw std::invalid_argument("the demo album takes 0 to " + std::to_string(kMostAlbumPhotos) + " photos");
    // An early way out that spares the drawing and the hashing on later starts; the check that
    // decides is the one in the second transaction.
    bool present = store.transaction([](Db& db) {
        return db.first("SELECT 1 FROM agents WHERE mobile = ?1", {kFirstAgent.mobile}, [](const Row&) {});
    });
    if (present) return false;

    // Files lie outside the transaction, so they are written before any row names them. Those
    // already there are kept, which lets a run that stopped halfway be picked up by the next.
    for (const DemoPicture& picture : kPictures)
        if (!pictures.exists(picture.name))
            pictures.store_as(picture.name,
                              demo_picture(picture.width, picture.height, picture.top, picture.bottom, picture.disc));

    const std::vector<AlbumPhoto> album = album_photos(kFirstAgentShops[kAlbumShop], album_photo_count);
    // Photos without bytes are demo ones, already written by the loop above.
    for (const AlbumPhoto& photo : album)
        if (!photo.png.empty() && !pictures.exists(photo.name)) pictures.store_as(photo.name, photo.png);

    // The slow hashes are made before the database is locked.
    const SecretHash first_pin = hash_secret(pins.first), second_pin = hash_secret(pins.second);
    return store.transaction([&](Db& db) {
        // Asked again because another caller may have inserted the data between the two
        // transactions; inserting again would break the unique mobile number.
        if (db.first("SELECT 1 FROM agents WHERE mobile = ?1", {kFirstAgent.mobile}, [](const Row&) {})) return false;
        const std::int64_t first = insert_agent(db, kFirstAgent, first_pin);
        std::vector<std::int64_t> first_shops = insert_shops(db, first, kFirstAgentShops);
        const std::int64_t album_shop_id = first_shops.at(kAlbumShop);
        // insert_shops has just stored all twelve demo photos for this shop. They are replaced by
        // the list cut or grown to the wanted count; albums of other shops are left alone.
        db.run("DELETE FROM albums WHERE shop_id = ?1", {album_shop_id});
        for (const AlbumPhoto& photo : album)
            db.run("INSERT INTO albums(shop_id, picture) VALUES(?1, ?2)", {album_shop_id, photo.name});
        // Must come before insert_income: the periods refer to shops up to index 40, and the list
        // ends at 4 until the stalls are added.
        insert_stalls(db, first, first_shops);
        insert_income(db, first, first_shops, first_agent_periods());
        const std::int64_t second = insert_agent(db, kSecondAgent, second_pin);
        // The shops are inserted while the arguments are evaluated, so their identifiers exist
        // before the first income row is written.
        insert_income(db, second, insert_shops(db, second, kSecondAgentShops), second_agent_periods());
        return true;
    });
}

}  // namespace standin
