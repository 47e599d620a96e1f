#include "json_read.h"

#include "json_pool.h"

#include <simdjson.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace orvani::json {

struct Document {
    Document() = default;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    // A long reply's memory goes back to the pool for the next one, touched as it is.
    ~Document() {
        if (pooled) detail::DecoderPool::shared().giveBack(std::move(dom), touched);
    }

    simdjson::dom::document dom;
    // The records of each list at the top of the reply (the reply itself, or one of its fields),
    // by the list's element.
    std::vector<std::pair<detail::Element, std::vector<detail::Element>>> lists;
    bool pooled = false;
    detail::BufferUse touched;  // of dom's buffers, when pooled
};

namespace {

using Element = simdjson::dom::element;
using ElementType = simdjson::dom::element_type;
using ArrayIterator = simdjson::dom::array::iterator;

static_assert(sizeof(Element) == sizeof(detail::Element) && std::is_trivially_copyable_v<Element>);
static_assert(sizeof(ArrayIterator) == sizeof(detail::Element) && std::is_trivially_copyable_v<ArrayIterator>);

}  // namespace

// std::bit_cast where the standard library has it (the browser build's has not).
template <class To, class From>
To bitCast(const From& from) {
#if defined(__cpp_lib_bit_cast)
    return std::bit_cast<To>(from);
#else
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
#endif
}

namespace {

// Only for an element of that type.
simdjson::dom::object objectOf(const Element& element) {
    const simdjson::dom::object object = element.get_object().value_unsafe();
    return object;
}
simdjson::dom::array arrayOf(const Element& element) {
    const simdjson::dom::array array = element.get_array().value_unsafe();
    return array;
}

// The objects among an array's elements, in order.
std::vector<detail::Element> objectsOf(const Element& element) {
    const simdjson::dom::array array = arrayOf(element);
    std::vector<detail::Element> objects;
    objects.reserve(array.size());
    for (const Element item : array)
        if (item.type() == ElementType::OBJECT) objects.push_back(bitCast<detail::Element>(item));
    return objects;
}

}  // namespace

// The one place that sees a value's element as simdjson's.
struct Access {
    static Value make(std::shared_ptr<const Document> document, Element element) {
        Value value;
        value.document_ = std::move(document);
        value.element_ = bitCast<Value::Element>(element);
        return value;
    }
    static std::optional<Element> element(const Value& value) {
        if (!value.document_) return std::nullopt;
        return bitCast<Element>(value.element_);
    }
    static ElementType type(const Value& value) {
        const auto element = Access::element(value);
        return element ? element->type() : ElementType::NULL_VALUE;
    }
    static Value::Iterator iterator(const Value& array, ArrayIterator at) {
        Value::Iterator iterator;
        iterator.document_ = array.document_;
        iterator.at_ = bitCast<Value::Element>(at);
        return iterator;
    }
    static Value at(const Value::Iterator& iterator) {
        return make(iterator.document_, *bitCast<ArrayIterator>(iterator.at_));
    }
    static void next(Value::Iterator& iterator) {
        ArrayIterator at = bitCast<ArrayIterator>(iterator.at_);
        ++at;
        iterator.at_ = bitCast<Value::Element>(at);
    }
    static Records records(const Value& list) {
        Records records;
        const ElementType type = Access::type(list);
        if (type != ElementType::OBJECT && type != ElementType::ARRAY) return records;
        records.document_ = list.document_;
        if (type == ElementType::OBJECT) {
            records.elements_ = std::make_shared<const std::vector<detail::Element>>(1, list.element_);
            return records;
        }
        for (const auto& [array, objects] : list.document_->lists)
            if (array == list.element_) {
                // Shares the document's own: the records live as long as the reply.
                records.elements_ = std::shared_ptr<const std::vector<detail::Element>>(list.document_, &objects);
                return records;
            }
        records.elements_ = std::make_shared<const std::vector<detail::Element>>(objectsOf(*element(list)));
        return records;
    }
    static Value record(const Records& records, std::size_t index) {
        if (index >= records.size()) return {};
        return make(records.document_, bitCast<Element>((*records.elements_)[index]));
    }
    // Found while the reply is decoded, off the event thread: a screen's list then costs its
    // event nothing per record.
    static void findLists(Document& document, const Element& root) {
        const auto note = [&](const Element& value) {
            if (value.type() == ElementType::ARRAY)
                document.lists.emplace_back(bitCast<detail::Element>(value), objectsOf(value));
        };
        note(root);
        if (root.type() == ElementType::OBJECT)
            for (const simdjson::dom::key_value_pair field : objectOf(root)) note(field.value);
    }
    static Value field(const Value& object, std::string_view key) {
        if (type(object) != ElementType::OBJECT) return {};
        std::optional<Element> found;
        for (const simdjson::dom::key_value_pair field : objectOf(*element(object)))
            if (field.key == key) found = field.value;
        return found ? make(object.document_, *found) : Value();
    }
};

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

std::string written(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

enum class Fallback { Nlohmann, None };

std::optional<Value> decodeText(std::string_view text, bool padded, Fallback fallback);

// nlohmann's reading, for the rare body that simdjson refuses for a number alone. What it reads
// holds no such number any more (an integer beyond 64 bits became a float), so simdjson takes
// it written out again.
std::optional<Value> decodeWithNlohmann(std::string_view text) {
    Json value;
    DepthLimitedBuilder builder(value);
    if (!Json::sax_parse(text, &builder)) return std::nullopt;
    return decodeText(written(value), false, Fallback::None);
}

// A body shorter than detail::kPooledFrom is read by its thread's own parser, kept from one reply
// to the next: what it keeps is its scratch (where each token starts, four bytes a token, and
// its nesting stack), which such a body keeps small. The text and the values live in the reply's
// own document.
simdjson::dom::parser& threadParser() {
    thread_local simdjson::dom::parser parser;
    return parser;
}

// A body longer than the pool takes gets a parser and buffers of its own, on large pages, so that
// a rare huge reply leaves nothing behind.
constexpr std::size_t kLargePagesFrom = 4 << 20;

// The parser's scratch grows to the body, but never shrinks: a shrink would make the next
// reply allocate (and touch) it afresh.
bool fitParser(simdjson::dom::parser& parser, std::size_t bytes) {
    if (parser.capacity() >= bytes && parser.max_depth() == detail::kParserDepth) return true;
    const std::size_t capacity = std::max(bytes, parser.capacity());
    if (parser.allocate(capacity, detail::kParserDepth) != simdjson::SUCCESS) return false;
    // At least one index a byte.
    if (capacity >= kLargePagesFrom) detail::askLargePages(parser.implementation->structural_indexes.get(), 4 * capacity);
    return true;
}

// The document's buffers, allocated here (rather than by the parser) for the large pages: the
// tape holds at least a word a byte and three more, the strings five thirds of a byte a byte.
bool fitDocument(simdjson::dom::document& document, std::size_t bytes) {
    if (bytes < kLargePagesFrom) return true;
    if (document.allocate(bytes) != simdjson::SUCCESS) return false;
    detail::askLargePages(document.tape.get(), 8 * (bytes + 3));
    detail::askLargePages(document.string_buf.get(), 5 * bytes / 3);
    return true;
}

// Whether no list or object of the decoded document, empty ones included, lies deeper than
// kMaxDepth: one walk along the parser's tape, where each list and object has a start and an end
// word, and a number takes a second word for its value.
bool nestedWithin(const simdjson::dom::document& document) {
    constexpr std::uint64_t kPayload = (std::uint64_t{1} << 56) - 1;
    const std::uint64_t* tape = document.tape.get();
    const std::uint64_t end = tape[0] & kPayload;
    int depth = 0;
    for (std::uint64_t i = 1; i < end; ++i) {
        switch (static_cast<char>(tape[i] >> 56)) {
            case '[':
            case '{':
                if (++depth > kMaxDepth) return false;
                break;
            case ']':
            case '}': --depth; break;
            case 'l':
            case 'u':
            case 'd': ++i; break;
            default: break;
        }
    }
    return true;
}

std::optional<Value> decodeText(std::string_view text, bool padded, Fallback fallback) {
    // A body without room for simdjson to read past its end is read from a padded copy, made
    // here rather than by the parser, which would keep the reply's text until the next one.
    std::optional<simdjson::padded_string> copy;
    if (!padded) text = copy.emplace(text.data(), text.size());
    auto document = std::make_shared<Document>();
    Element root;
    simdjson::error_code error = simdjson::SUCCESS;
    if (text.size() >= detail::kPooledFrom && text.size() <= detail::kPooledUpTo) {
        // A long reply: read with the pool's memory, which its thread has touched while the body
        // came in (or an earlier reply has), and which goes back to it afterwards.
        auto& pool = detail::DecoderPool::shared();
        detail::PooledMemory memory = pool.take();
        if (!memory.parser || memory.document.capacity() < text.size()) return std::nullopt;
        document->dom = std::move(memory.document);
        document->pooled = true;
        error = memory.parser->parse_into_document(document->dom, text.data(), text.size(), false).get(root);
        if (error == simdjson::SUCCESS) {
            const detail::BufferUse used = detail::used(document->dom, *memory.parser, text.size());
            const detail::BufferUse kept = detail::trimmed(document->dom, *memory.parser, memory.touched, used);
            document->touched = {.tape = kept.tape, .strings = kept.strings};
            pool.giveBack(std::move(memory.parser), kept.indexes, used, text.size());
        } else {
            document->touched = memory.touched;
            pool.giveBack(std::move(memory.parser), memory.touched.indexes, {}, 0);
        }
    } else {
        std::optional<simdjson::dom::parser> ownParser;
        simdjson::dom::parser& parser = text.size() < detail::kPooledFrom ? threadParser() : ownParser.emplace();
        if (!fitParser(parser, text.size())) return std::nullopt;
        if (!fitDocument(document->dom, text.size())) return std::nullopt;
        error = parser.parse_into_document(document->dom, text.data(), text.size(), false).get(root);
    }
    if (error == simdjson::NUMBER_ERROR && fallback == Fallback::Nlohmann) return decodeWithNlohmann(text);
    if (error != simdjson::SUCCESS || !nestedWithin(document->dom)) return std::nullopt;
    Access::findLists(*document, root);
    return Access::make(std::move(document), root);
}

// The parser's nesting limit keeps this recursion within kMaxDepth levels.
Json valueOf(const Element& element) {
    switch (element.type()) {
        case ElementType::OBJECT: {
            Json object(Json::value_t::object);
            auto& values = object.get_ref<Json::object_t&>();
            for (const simdjson::dom::key_value_pair field : objectOf(element))
                values.insert_or_assign(std::string(field.key), valueOf(field.value));
            return object;
        }
        case ElementType::ARRAY: {
            const simdjson::dom::array items = arrayOf(element);
            Json array(Json::value_t::array);
            auto& values = array.get_ref<Json::array_t&>();
            values.reserve(items.size());
            for (const Element item : items) values.push_back(valueOf(item));
            return array;
        }
        case ElementType::STRING: return Json(std::string(element.get_string().value_unsafe()));
        case ElementType::INT64: {
            const std::int64_t n = element.get_int64().value_unsafe();
            return n < 0 ? Json(n) : Json(static_cast<std::uint64_t>(n));
        }
        case ElementType::UINT64: return Json(element.get_uint64().value_unsafe());
        case ElementType::DOUBLE: return Json(element.get_double().value_unsafe());
        case ElementType::BOOL: return Json(element.get_bool().value_unsafe());
        case ElementType::NULL_VALUE: break;
    }
    return Json(nullptr);
}

std::string textOfFloat(double d) {
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.15g", d);
    return buffer;
}

std::optional<double> numberOfText(std::string_view s) {
    double d = 0;
    const char* begin = s.data();
    const char* end = s.data() + s.size();
    while (begin < end && *begin == ' ') ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, d);
    if (ec != std::errc() || ptr != end || !std::isfinite(d)) return std::nullopt;
    return d;
}

}  // namespace

Value Value::from(const Json& value) { return decodeText(written(value), false, Fallback::None).value_or(Value()); }

bool Value::is_null() const { return Access::type(*this) == ElementType::NULL_VALUE; }
bool Value::is_boolean() const { return Access::type(*this) == ElementType::BOOL; }
bool Value::is_number() const {
    const ElementType type = Access::type(*this);
    return type == ElementType::INT64 || type == ElementType::UINT64 || type == ElementType::DOUBLE;
}
bool Value::is_string() const { return Access::type(*this) == ElementType::STRING; }
bool Value::is_array() const { return Access::type(*this) == ElementType::ARRAY; }
bool Value::is_object() const { return Access::type(*this) == ElementType::OBJECT; }

Value::Iterator Value::begin() const {
    if (!is_array()) return {};
    return Access::iterator(*this, arrayOf(*Access::element(*this)).begin());
}

Value::Iterator Value::end() const {
    if (!is_array()) return {};
    return Access::iterator(*this, arrayOf(*Access::element(*this)).end());
}

std::size_t Value::size() const {
    if (!is_array()) return 0;
    // The document counts the elements of an array up to a limit; past it they are counted here.
    const std::size_t counted = arrayOf(*Access::element(*this)).size();
    return counted < 0xFFFFFF ? counted : static_cast<std::size_t>(std::distance(begin(), end()));
}

Value Value::front() const { return empty() ? Value() : *begin(); }

Value Value::back() const {
    Value last;
    for (Value element : *this) last = std::move(element);
    return last;
}

bool Value::contains(std::string_view key) const {
    if (!is_object()) return false;
    for (const simdjson::dom::key_value_pair field : objectOf(*Access::element(*this)))
        if (field.key == key) return true;
    return false;
}

Json Value::toJson() const {
    const auto element = Access::element(*this);
    return element ? valueOf(*element) : Json(nullptr);
}

Value Records::operator[](std::size_t index) const { return Access::record(*this, index); }

Records records(const Value& list) { return Access::records(list); }

Value Value::Iterator::operator*() const { return Access::at(*this); }

Value::Iterator& Value::Iterator::operator++() {
    Access::next(*this);
    return *this;
}

std::optional<Value> decode(const std::string& body) {
    // No JSON text holds a NUL byte, but nlohmann's reader (the fallback) takes one for the end
    // of its input and would read "{...}\0anything" as the object in front.
    if (body.find('\0') != std::string::npos) return std::nullopt;
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    std::string_view text = body;
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    const bool padded = body.capacity() - body.size() >= simdjson::SIMDJSON_PADDING;
    return decodeText(text, padded, Fallback::Nlohmann);
}

void expectBody(std::size_t bytesSoFar) { detail::DecoderPool::shared().expect(bytesSoFar); }
void expectLongReply() { detail::DecoderPool::shared().expectLong(); }
void longReplyCame(std::size_t bytes) { detail::DecoderPool::shared().longReplyCame(bytes); }

const Json& field(const Json& object, std::string_view key) {
    static const Json null;
    if (!object.is_object()) return null;
    auto it = object.find(key);
    return it == object.end() ? null : *it;
}

Value field(const Value& object, std::string_view key) { return Access::field(object, key); }

std::optional<std::string> text(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return std::to_string(value.get<long long>());
    if (value.is_number_unsigned()) return std::to_string(value.get<unsigned long long>());
    if (value.is_number_float()) return textOfFloat(value.get<double>());
    return std::nullopt;
}

std::optional<std::string> text(const Value& value) {
    const auto element = Access::element(value);
    if (!element) return std::nullopt;
    switch (element->type()) {
        case ElementType::STRING: return std::string(element->get_string().value_unsafe());
        case ElementType::INT64: return std::to_string(element->get_int64().value_unsafe());
        case ElementType::UINT64: return std::to_string(element->get_uint64().value_unsafe());
        case ElementType::DOUBLE: return textOfFloat(element->get_double().value_unsafe());
        default: return std::nullopt;
    }
}

std::string text(const Json& object, std::string_view key, std::string fallback) {
    return text(field(object, key)).value_or(std::move(fallback));
}

std::string text(const Value& object, std::string_view key, std::string fallback) {
    return text(field(object, key)).value_or(std::move(fallback));
}

Json identifier(const Json& value) { return value.is_string() || value.is_number() ? value : Json(""); }

Json identifier(const Value& value) {
    return value.is_string() || value.is_number() ? value.toJson() : Json("");
}

Json identifier(const Value& object, std::string_view key) { return identifier(field(object, key)); }

std::optional<double> number(const Json& value) {
    if (value.is_number()) return value.get<double>();
    if (!value.is_string()) return std::nullopt;
    return numberOfText(value.get_ref<const std::string&>());
}

std::optional<double> number(const Value& value) {
    const auto element = Access::element(value);
    if (!element) return std::nullopt;
    switch (element->type()) {
        case ElementType::STRING: return numberOfText(element->get_string().value_unsafe());
        case ElementType::INT64: return static_cast<double>(element->get_int64().value_unsafe());
        case ElementType::UINT64: return static_cast<double>(element->get_uint64().value_unsafe());
        case ElementType::DOUBLE: return element->get_double().value_unsafe();
        default: return std::nullopt;
    }
}

double number(const Json& object, std::string_view key, double fallback) {
    return number(field(object, key)).value_or(fallback);
}

double number(const Value& object, std::string_view key, double fallback) {
    return number(field(object, key)).value_or(fallback);
}

std::string returnCode(const std::optional<Value>& reply) { return reply ? text(*reply, "returnCode") : ""; }

std::string returnMessage(const std::optional<Value>& reply) { return reply ? text(*reply, "returnMessage") : ""; }

bool isFailTable(const std::optional<Value>& reply) { return reply && text(*reply, "Status") == "fail"; }

}  // namespace orvani::json
