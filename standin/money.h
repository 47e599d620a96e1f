// Amounts are kept in satang (1/100 baht) and written as text with two decimals.
#pragma once

#include <cstdint>
#include <string>

namespace standin {

// "1234.50": a plain decimal, for the amounts the app reads back as numbers.
std::string plain_baht(std::int64_t satang);
// "1,234.50": with thousands separators, for amounts only shown.
std::string grouped_baht(std::int64_t satang);

}  // namespace standin
