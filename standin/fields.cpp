/*
 * Reads typed values out of a JSON request body. parse_object accepts only an object, and the
 * Fields methods then fetch members by name, returning nothing when a value does not fit. The
 * reason is noted once in the object, so a caller can read several fields and look at the problem
 * afterwards.
 */
#include "fields.h"

#include <algorithm>
#include <charconv>

namespace standin {

std::optional<nlohmann::json> parse_object(std::string_view body) {
    // The last argument turns exceptions off; bad JSON comes back as a discarded value.
    auto parsed = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    return parsed;
}

namespace {

// A JSON null stands for a value that was not given.
const nlohmann::json* find(const nlohmann::json& object, std::string_view name) {
    auto found = object.find(name);
    if (found == object.end() || found->is_null()) return nullptr;
    return &*found;
}

}  // namespace

std::optional<std::int64_t> whole_number(std::string_view text) {
    std::int64_t value = 0;
    // The whole text has to be used up: "-5" is read, but "12a", " 5", "+5" and numbers beyond 64
    // bits are refused.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

void Fields::note(Refusal refusal, std::string_view name) {
    // The first problem stays; later ones do not replace it.
    if (!problem_) problem_ = refuse(refusal, name);
}

// Characters of valid UTF-8 (the JSON reader has checked it): bytes that start a character.
std::size_t characters(std::string_view text) {
    // "รหัส" counts as 4, though it takes 12 bytes.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::optional<std::string> Fields::read_text(std::string_view name, Need need, Length length) {
    const nlohmann::json* value = find(object_, name);
    if (!value) {
        // An optional field that is absent returns nothing without noting a problem.
        if (need != Need::Optional) note(Refusal::MissingField, name);
        return std::nullopt;
    }
    std::string text;
    if (value->is_string()) {
        text = value->get_ref<const std::string&>();
    } else if (value->is_number()) {
        // A number is taken as its JSON text, so 812 reads like "812".
        text = value->dump();
    } else {
        note(Refusal::WrongFieldType, name);
        return std::nullopt;
    }
    // Only NonEmpty treats "" as missing; the other needs let it through.
    if (need == Need::NonEmpty && text.empty()) {
        note(Refusal::MissingField, name);
        return std::nullopt;
    }
    if (characters(text) > static_cast<std::size_t>(length)) {
        note(Refusal::FieldTooLong, name);
        return std::nullopt;
    }
    return text;
}

std::optional<std::string> Fields::text(std::string_view name) { return read_text(name, Need::Required); }

std::optional<std::string> Fields::nonempty_text(std::string_view name) { return read_text(name, Need::NonEmpty); }

std::optional<std::string> Fields::optional_text(std::string_view name, Length length) {
    return read_text(name, Need::Optional, length);
}

std::optional<std::int64_t> Fields::integer(std::string_view name) {
    const nlohmann::json* value = find(object_, name);
    if (!value) {
        note(Refusal::MissingField, name);
        return std::nullopt;
    }
    std::optional<std::int64_t> number;
    if (value->is_number_integer()) {
        // Tested before the conversion, which would turn a larger unsigned value into a wrong
        // signed one.
        number = value->is_number_unsigned() && value->get<std::uint64_t>() > INT64_MAX
                     ? std::nullopt
                     : std::optional<std::int64_t>(value->get<std::int64_t>());
    } else if (value->is_string()) {
        // Digits in a string count too, so "42" gives 42. A fraction such as 5.0 fits neither
        // branch and is noted as a wrong type.
        number = whole_number(value->get_ref<const std::string&>());
    }
    if (!number) note(Refusal::WrongFieldType, name);
    return number;
}

}  // namespace standin
