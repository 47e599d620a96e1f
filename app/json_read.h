// Reading values that the service sends: a reply body is decoded once, with a limit on its
// nesting, into values that are read where the decoder left them; a field may come as text or as
// number, or be missing. These never throw; a missing or unusable value reads as the fallback.
// The same helpers read the JSON that the app builds itself (scene parameters, requests).
#pragma once

#include "engine/json.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvani::json {

using engine::Json;

// Objects and arrays nested deeper than this make a reply count as no JSON. Everything that
// walks a reply (copies, comparisons, the masked dumps in the log) recurses once per level, so
// the limit is what keeps a reply from running the stack out.
constexpr int kMaxDepth = 64;

// A decoded reply body, shared by every value read from it.
struct Document;

namespace detail {
// A simdjson::dom::element, which json_read.cpp alone sees as one: the parser's header stays
// out of every screen.
// Two words: 16 bytes natively, 8 in 32-bit WebAssembly.
using Element = std::array<std::byte, 2 * sizeof(void*)>;
}  // namespace detail

// One value of a decoded reply: a small read-only handle on the reply's document. Copying a
// value copies no text and no field (a table row keeps its record this way), and the document
// lives as long as any value read from it. A default value is null.
class Value {
public:
    class Iterator;

    Value() = default;

    // A value made from one that the app built (replies made up by tests and stand-ins, the
    // fail table): written out and decoded as a reply is. Null when it is nested deeper than
    // kMaxDepth.
    static Value from(const Json& value);

    bool is_null() const;
    bool is_boolean() const;
    bool is_number() const;
    bool is_string() const;
    bool is_array() const;
    bool is_object() const;

    // The elements of an array, in order; none for any other value.
    Iterator begin() const;
    Iterator end() const;
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    // The first element of an array, and the last (found by walking it); null when there is none.
    Value front() const;
    Value back() const;

    // Whether an object has the field, whatever its value (null included).
    bool contains(std::string_view key) const;

    // The value as the app's own JSON, for what travels on as engine::Json (a scene's
    // parameters, the application state): worth it for one record, not for a list.
    Json toJson() const;

private:
    friend struct Access;
    using Element = detail::Element;

    std::shared_ptr<const Document> document_;
    alignas(8) Element element_{};
};

class Value::Iterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Value;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Value;

    Iterator() = default;
    Value operator*() const;
    Iterator& operator++();
    Iterator operator++(int) {
        Iterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const Iterator& other) const { return at_ == other.at_; }

private:
    friend struct Access;

    std::shared_ptr<const Document> document_;
    alignas(8) Element at_{};  // a simdjson::dom::array::iterator
};

// The records of a list: the objects among its elements in their order (anything else in it is
// skipped), or a lone object as a list of one; none for any other value. Each is reached by its
// place at once, so that a table of 50,000 rows asks for the few in view. The records of a list
// that is the reply itself or one of its fields are found while the reply is decoded, on the
// transfer's thread; those of any other list when they are asked for.
class Records {
public:
    Records() = default;

    std::size_t size() const { return elements_ ? elements_->size() : 0; }
    bool empty() const { return size() == 0; }
    // The record at `index`; null past the end.
    Value operator[](std::size_t index) const;
    Value front() const { return (*this)[0]; }
    Value back() const { return empty() ? Value() : (*this)[size() - 1]; }

private:
    friend struct Access;

    std::shared_ptr<const Document> document_;
    std::shared_ptr<const std::vector<detail::Element>> elements_;
};

Records records(const Value& list);

// The decoded body, or nothing when it is no JSON (a NUL byte anywhere included) or nested
// deeper than kMaxDepth. A deep body is refused while it is read.
//
// simdjson reads the body (at about a gigabyte a second) into a document that the values then
// read in place, and nothing more is built; the body's own spare capacity serves as the padding
// simdjson reads past the end, when there is enough of it. The values read as nlohmann's own
// reader would give them: a leading byte order mark is skipped, of a repeated key the last
// wins, a number without a minus sign is unsigned (so -0 reads as 0), and an integer beyond 64
// bits is a float (simdjson refuses such a body; nlohmann's reader then reads it, and the
// result is written out for simdjson again).
std::optional<Value> decode(const std::string& body);

// Tells the decoder that a reply's body has come in up to `bytesSoFar` and is still arriving
// (any thread; cheap enough for every piece). For a long body, the memory that decoding it will
// write is touched on a thread of the decoder's own meanwhile, so that decode finds it ready
// rather than waiting for the kernel to zero fresh pages. That memory is kept for the next long
// reply once this one's values are gone.
void expectBody(std::size_t bytesSoFar);

// Tells the decoder that a request whose reply can be long (a list of many records) has gone out
// (any thread; cheap). Its thread touches, meanwhile, the memory that a reply as long as the last
// such one used, or, before any, one of the first guess below, so that a reply that comes in all
// at once finds its memory ready too. longReplyCame is told the reply's length once it is in
// (0: none): after a short one or none, the memory prepared for it is given back, and after a
// short one the next such request prepares nothing until a long reply has come again.
void expectLongReply();
void longReplyCame(std::size_t bytes);

// The field of an object, or null when `object` is no object or lacks it.
const Json& field(const Json& object, std::string_view key);
Value field(const Value& object, std::string_view key);
// Text of a text or number value ("12", 12 and 12.0 give "12"; 12.5 gives "12.5").
std::optional<std::string> text(const Json& value);
std::optional<std::string> text(const Value& value);
std::string text(const Json& object, std::string_view key, std::string fallback = "");
std::string text(const Value& object, std::string_view key, std::string fallback = "");
// An identifier as it came: a text or a number unchanged (the service gets it back with its own
// type), anything else (absent included) the empty text.
Json identifier(const Json& value);
Json identifier(const Value& value);
Json identifier(const Value& object, std::string_view key);
// Number of a number or numeric text value.
std::optional<double> number(const Json& value);
std::optional<double> number(const Value& value);
double number(const Json& object, std::string_view key, double fallback);
double number(const Value& object, std::string_view key, double fallback);

// The reply's returnCode as text ("" when missing), and its returnMessage.
std::string returnCode(const std::optional<Value>& reply);
std::string returnMessage(const std::optional<Value>& reply);
// The fail table handed to a callback after a transport failure.
bool isFailTable(const std::optional<Value>& reply);

}  // namespace orvani::json
