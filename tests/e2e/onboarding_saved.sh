#!/usr/bin/env bash
# After tours/onboarding.tour: the shop it registered is in the stand-in's database as the tour
# filled it in and submitted it, and both uploaded pictures are the JPEGs the app wrote.
# Usage: onboarding_saved.sh STANDIN_DATA_DIR
set -euo pipefail
data=$1
db="$data/standin.sqlite"

fail() { echo "onboarding: $*"; exit 1; }
[ -f "$db" ] || fail "no $db"
shop="shopName = 'ร้านข้าวมันไก่ป้านิด'"
[ "$(sqlite3 "$db" "SELECT count(*) FROM shops WHERE $shop")" = 1 ] || fail "the shop was not registered once"

# Column, then the value the tour gave it.
expected=(
  shopDesc "ข้าวมันไก่ต้มและไก่ทอด น้ำจิ้มสูตรเฉพาะของร้าน"
  cateId 1 shopAddress "12 ถนนนิมมานเหมินท์" shopProvinceId 50 shopSubprovinceId 5001 shopDistrictId 500103
  shopZipcode 50200 shopRoute "ปากซอยนิมมาน 9 ตรงข้ามร้านกาแฟ" shopOpentime "06:00 - 14:00 น."
  shopDiscount 25 shopDiscountText "ลด 25% เมื่อชำระด้วยแต้ม Orvani" shopOwnerName "นิด ใจงาม"
  shopOwnerIdCard 1234567890121 shopTel 053222333 shopEmail panid@example.com shopFacebook "ข้าวมันไก่ป้านิด"
  shopLine @panid shopLatitude 13.7563 shopLongitude 100.5018 shopStatus 4 shopUserName 0891234567
)
for ((i = 0; i < ${#expected[@]}; i += 2)); do
  column=${expected[i]} want=${expected[i + 1]}
  got=$(sqlite3 "$db" "SELECT $column FROM shops WHERE $shop")
  [ "$got" = "$want" ] || fail "$column is \"$got\", not \"$want\""
done

for column in shopPict shopIdCardPict; do
  picture=$(sqlite3 "$db" "SELECT $column FROM shops WHERE $shop")
  [ -n "$picture" ] && [ "$picture" != avatar_default.png ] || fail "no $column was saved"
  [ "$(head -c 3 "$data/pictures/$picture" | od -An -tx1 | tr -d ' ')" = ffd8ff ] ||
    fail "$column $picture is no JPEG in the stand-in's pictures"
done
echo "onboarding: the shop is saved as the tour filled it in, submitted, with both pictures"
