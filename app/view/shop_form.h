// The shop record as the editor holds it, and the three shapes it travels in: the `shopdetail`
// record, the form snapshot that goes to the album and comes back unchanged, and the `editshop`
// request. Values are texts, read from text or number alike; an unset choice is the empty text,
// never the placeholder that the screen shows in its place. The four chooser identifiers, the
// position and the status keep the JSON value they came with (text or number), so that the
// service gets them back as it sent them; an identifier that is unset (empty text or 0) is the
// empty text.
#pragma once

#include "engine/json.h"

#include <optional>
#include <string>

namespace orvani {

// The sections of the editor's form, top to bottom.
enum class Section {
    Picture,
    ShopName,
    Description,
    Category,
    Address,
    Province,
    Subprovince,
    District,
    Zipcode,
    Route,
    Opentime,
    Discount,
    DiscountText,
    OwnerName,
    OwnerIdCard,
    Tel,
    Email,
    Facebook,
    Line,
    Position,
    IdCard,
    Album,
    Buttons,
};

struct ShopForm {
    std::string shopName, shopDesc, cateName, shopAddress;
    std::string provinceName, subProvinceName, districtName;
    // Text or number, as received or chosen; the empty text while unset.
    engine::Json cateId = "", shopProvinceId = "", shopSubprovinceId = "", shopDistrictId = "";
    std::string shopZipcode, shopRoute, shopOpentime, shopDiscount, shopDiscountText;
    std::string shopOwnerName, shopOwnerIdCard, shopTel, shopEmail, shopFacebook, shopLine;
    std::string shopPict, shopIdCardPict, username;
    // Text or number, as received; the empty text when there is none.
    engine::Json shopLatitude = "", shopLongitude = "";
    // A number as the service sends it (a numeric text is taken too).
    engine::Json shopStatus = nullptr;

    // From a `shopdetail` record; the shop name is not read (the caller gives it).
    static ShopForm fromRecord(const engine::Json& record);
    static ShopForm fromSnapshot(const engine::Json& snapshot);

    // Every key of the form snapshot, with `shopId` the editor's shop identifier.
    engine::Json snapshot(const engine::Json& shopId) const;
    // The `editshop` fields of the form, without `memid` and `token`.
    engine::Json editshopRequest(const engine::Json& shopid, int status) const;

    // Status 4: the shop has been submitted for approval.
    bool submitted() const;
    // Latitude and longitude both 0 (or unreadable): no position yet.
    bool hasPosition() const;
    bool hasPicture() const;
};

// An identifier or the discount is unset when it is empty or 0 (a number, or a text that reads as
// one); anything that is neither text nor number is unset too.
bool isSet(const std::string& value);
bool isSet(const engine::Json& value);
// The identifier as it goes into the form: as it came when set, the empty text when not.
engine::Json setOrEmpty(const engine::Json& value);
// The position as the form's line shows it after loading: "lat , long".
std::string positionText(const ShopForm& form);

// The first check that a submission (or the save of a submitted shop) fails, with its message.
struct FailedCheck {
    Section section;
    const char* message;
};
std::optional<FailedCheck> firstFailedCheck(const ShopForm& form);

}  // namespace orvani
