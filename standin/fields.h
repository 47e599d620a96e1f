// Reading the fields of a request body. The app sends values as text or as number, as it
// received them, so every reader accepts both where that makes sense. Nothing here throws:
// a missing field or one of the wrong type is recorded as the request's first problem, and
// the operation answers with the matching refusal after reading what it needs.
#pragma once

#include "reply.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace standin {

// A whole number written as decimal digits (with an optional leading "-"), nothing else.
std::optional<std::int64_t> whole_number(std::string_view text);

// The body as a JSON object, or nothing when it is not JSON or not an object.
std::optional<nlohmann::json> parse_object(std::string_view body);

// How long a text may be, in characters: a line, or a text box (a description, a route, the
// text of a discount). A longer text is refused, never cut.
enum class Length : std::size_t { Line = 1000, TextBox = 5000 };

class Fields {
public:
    // `object` must outlive the reader.
    explicit Fields(const nlohmann::json& object) : object_(object) {}

    // A text; a number is written as text ("12", "13.75"). Required: absence is a problem, and
    // so is a text longer than a line.
    std::optional<std::string> text(std::string_view name);
    // As `text`, but an empty text counts as missing.
    std::optional<std::string> nonempty_text(std::string_view name);
    // As `text`, but absence is no problem.
    std::optional<std::string> optional_text(std::string_view name, Length length = Length::Line);
    // A whole number, given as a number or as a text of digits. Required.
    std::optional<std::int64_t> integer(std::string_view name);

    // The first missing field or field of the wrong type, as a refusal.
    std::optional<Reply> problem() const { return problem_; }

private:
    enum class Need { Required, NonEmpty, Optional };
    std::optional<std::string> read_text(std::string_view name, Need need, Length length = Length::Line);
    void note(Refusal refusal, std::string_view name);

    const nlohmann::json& object_;
    std::optional<Reply> problem_;
};

}  // namespace standin
