#include "money.h"

namespace standin {

namespace {

std::string format(std::int64_t satang, bool grouped) {
    const bool negative = satang < 0;
    // Unsigned arithmetic, so that the most negative amount has a magnitude too.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(satang) : static_cast<std::uint64_t>(satang);
    const std::string digits = std::to_string(magnitude / 100);
    std::string whole;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (grouped && i > 0 && (digits.size() - i) % 3 == 0) whole += ',';
        whole += digits[i];
    }
    const std::uint64_t cents = magnitude % 100;
    return (negative ? "-" : "") + whole + "." + static_cast<char>('0' + cents / 10) + static_cast<char>('0' + cents % 10);
}

}  // namespace

std::string plain_baht(std::int64_t satang) { return format(satang, false); }

std::string grouped_baht(std::int64_t satang) { return format(satang, true); }

}  // namespace standin
