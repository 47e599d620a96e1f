// Amounts are kept in satang (1/100 baht) and written as text with two decimals.
#pragma once

#include <cstdint>
#include <string>

namespace standin {

// "1,234.50": with thousands separators, as every amount the app shows is written.
std::string grouped_baht(std::int64_t satang);

}  // namespace standin
