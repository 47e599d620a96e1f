// Reading values that the service sends: a reply body is decoded once, with a limit on its
// nesting; a field may come as text or as number, or be missing. These never throw; a missing
// or unusable value reads as the fallback.
#pragma once

#include "engine/json.h"

#include <optional>
#include <string>
#include <string_view>

namespace orvani::json {

using engine::Json;

// Objects and arrays nested deeper than this make a reply count as no JSON. Everything that
// walks a reply (copies, comparisons, the masked dumps in the log) recurses once per level, so
// the limit is what keeps a reply from running the stack out.
constexpr int kMaxDepth = 64;

// The decoded body, or nothing when it is no JSON (a NUL byte anywhere included) or nested
// deeper than kMaxDepth. A deep body is refused while it is read, before any of its deep part
// is built.
//
// simdjson reads the body (at about a gigabyte a second) and the value is built from its
// result in one pass, each string made once; the body's own spare capacity serves as the
// padding simdjson reads past the end, when there is enough of it. The result is the one
// nlohmann's own reader gives: a leading byte order mark is skipped, of a repeated key the last
// wins, a number without a minus sign is unsigned (so -0 reads as 0), and an integer beyond 64
// bits is a float (simdjson refuses such a body; nlohmann's reader then reads it).
std::optional<Json> decode(const std::string& body);

// The field of an object, or null when `object` is no object or lacks it.
const Json& field(const Json& object, std::string_view key);
// Text of a text or number value ("12", 12 and 12.0 give "12"; 12.5 gives "12.5").
std::optional<std::string> text(const Json& value);
std::string text(const Json& object, std::string_view key, std::string fallback = "");
// Number of a number or numeric text value.
std::optional<double> number(const Json& value);
double number(const Json& object, std::string_view key, double fallback);

// The reply's returnCode as text ("" when missing), and its returnMessage.
std::string returnCode(const std::optional<Json>& reply);
std::string returnMessage(const std::optional<Json>& reply);
// The fail table handed to a callback after a transport failure.
bool isFailTable(const std::optional<Json>& reply);

}  // namespace orvani::json
