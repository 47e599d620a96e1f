#include "money.h"

namespace standin {

std::string grouped_baht(std::int64_t satang) {
    const bool negative = satang < 0;
    // Unsigned arithmetic, so that the most negative amount has a magnitude too.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(satang) : static_cast<std::uint64_t>(satang);
    const std::string digits = std::to_string(magnitude / 100);
    std::string whole;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) whole += ',';
        whole += digits[i];
    }
    const std::uint64_t cents = magnitude % 100;
    return (negative ? "-" : "") + whole + "." + static_cast<char>('0' + cents / 10) + static_cast<char>('0' + cents % 10);
}

}  // namespace standin
