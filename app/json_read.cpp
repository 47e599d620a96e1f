#include "json_read.h"

#include <simdjson.h>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace orvani::json {

namespace {

// The library's own builder of decoded values, stopped at the first object or array that
// would go deeper than kMaxDepth.
class DepthLimitedBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    explicit DepthLimitedBuilder(Json& result) : builder_(result, false) {}

    bool null() { return builder_.null(); }
    bool boolean(bool value) { return builder_.boolean(value); }
    bool number_integer(number_integer_t value) { return builder_.number_integer(value); }
    bool number_unsigned(number_unsigned_t value) { return builder_.number_unsigned(value); }
    bool number_float(number_float_t value, const string_t& text) { return builder_.number_float(value, text); }
    bool string(string_t& value) { return builder_.string(value); }
    bool binary(binary_t& value) { return builder_.binary(value); }
    bool key(string_t& value) { return builder_.key(value); }
    bool start_object(std::size_t size) { return deeper() && builder_.start_object(size); }
    bool end_object() { return shallower() && builder_.end_object(); }
    bool start_array(std::size_t size) { return deeper() && builder_.start_array(size); }
    bool end_array() { return shallower() && builder_.end_array(); }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception&) {
        return false;
    }

private:
    bool deeper() { return ++depth_ <= kMaxDepth; }
    bool shallower() {
        --depth_;
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<Json> builder_;
    int depth_ = 0;
};

// nlohmann's reading, for the rare body that simdjson refuses for a number alone.
std::optional<Json> decodeWithNlohmann(std::string_view text) {
    Json value;
    DepthLimitedBuilder builder(value);
    if (!Json::sax_parse(text, &builder)) return std::nullopt;
    return value;
}

// The parser's nesting limit keeps this recursion within kMaxDepth levels.
Json valueOf(const simdjson::dom::element& element) {
    using Type = simdjson::dom::element_type;
    switch (element.type()) {
        case Type::OBJECT: {
            const simdjson::dom::object fields = element.get_object().value_unsafe();
            Json object(Json::value_t::object);
            auto& values = object.get_ref<Json::object_t&>();
            for (const simdjson::dom::key_value_pair field : fields)
                values.insert_or_assign(std::string(field.key), valueOf(field.value));
            return object;
        }
        case Type::ARRAY: {
            const simdjson::dom::array items = element.get_array().value_unsafe();
            Json array(Json::value_t::array);
            auto& values = array.get_ref<Json::array_t&>();
            values.reserve(items.size());
            for (const simdjson::dom::element item : items) values.push_back(valueOf(item));
            return array;
        }
        case Type::STRING: return Json(std::string(element.get_string().value_unsafe()));
        case Type::INT64: {
            const std::int64_t n = element.get_int64().value_unsafe();
            return n < 0 ? Json(n) : Json(static_cast<std::uint64_t>(n));
        }
        case Type::UINT64: return Json(element.get_uint64().value_unsafe());
        case Type::DOUBLE: return Json(element.get_double().value_unsafe());
        case Type::BOOL: return Json(element.get_bool().value_unsafe());
        case Type::NULL_VALUE: break;
    }
    return Json(nullptr);
}

}  // namespace

std::optional<Json> decode(const std::string& body) {
    // No JSON text holds a NUL byte, but nlohmann's reader (the fallback below) takes one for the
    // end of its input and would read "{...}\0anything" as the object in front.
    if (body.find('\0') != std::string::npos) return std::nullopt;
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    std::string_view text = body;
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    const std::size_t spare = body.capacity() - body.size();

    simdjson::dom::parser parser;
    if (parser.allocate(text.size(), kMaxDepth) != simdjson::SUCCESS) return std::nullopt;
    simdjson::dom::element root;
    const simdjson::error_code error =
        parser.parse(text.data(), text.size(), spare < simdjson::SIMDJSON_PADDING).get(root);
    if (error == simdjson::NUMBER_ERROR) return decodeWithNlohmann(text);
    if (error != simdjson::SUCCESS) return std::nullopt;
    return valueOf(root);
}

const Json& field(const Json& object, std::string_view key) {
    static const Json null;
    if (!object.is_object()) return null;
    auto it = object.find(key);
    return it == object.end() ? null : *it;
}

std::optional<std::string> text(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return std::to_string(value.get<long long>());
    if (value.is_number_unsigned()) return std::to_string(value.get<unsigned long long>());
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.15g", d);
        return std::string(buffer);
    }
    return std::nullopt;
}

std::string text(const Json& object, std::string_view key, std::string fallback) {
    return text(field(object, key)).value_or(std::move(fallback));
}

std::optional<double> number(const Json& value) {
    if (value.is_number()) return value.get<double>();
    if (!value.is_string()) return std::nullopt;
    const auto& s = value.get_ref<const std::string&>();
    double d = 0;
    const char* begin = s.data();
    const char* end = s.data() + s.size();
    while (begin < end && *begin == ' ') ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, d);
    if (ec != std::errc() || ptr != end || !std::isfinite(d)) return std::nullopt;
    return d;
}

double number(const Json& object, std::string_view key, double fallback) {
    return number(field(object, key)).value_or(fallback);
}

std::string returnCode(const std::optional<Json>& reply) {
    return reply ? text(*reply, "returnCode") : "";
}

std::string returnMessage(const std::optional<Json>& reply) {
    return reply ? text(*reply, "returnMessage") : "";
}

bool isFailTable(const std::optional<Json>& reply) {
    return reply && text(*reply, "Status") == "fail";
}

}  // namespace orvani::json
