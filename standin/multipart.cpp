/*
 * Splits a form upload into its parts without copying their contents. form_boundary takes the
 * boundary out of the content type; parse_form then walks the body from one delimiter to the next
 * and hands each header block to read_part_headers, which uses parameter to pull out the field and
 * file names. One broken piece fails the whole form, so a caller gets no partial list. The parts'
 * contents point into the body, which must outlive them.
 */
#include "multipart.h"

#include <algorithm>
#include <cctype>

namespace standin {

namespace {

constexpr std::size_t kMostParts = 16;
constexpr std::size_t kMostHeaderBytes = 8 * 1024;
constexpr std::string_view kCrlf = "\r\n";

std::string lower(std::string_view text) {
    std::string out(text);
    // The lambda takes unsigned char because tolower is undefined for negative values, which bytes
    // above 127 would be where char is signed.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The parameters after the first ';' of a header value: `name=value` or `name="value"`.
// A quoted value may hold ';' and escaped quotes.
std::optional<std::string> parameter(std::string_view value, std::string_view wanted) {
    std::size_t at = value.find(';');
    while (at != std::string_view::npos && at < value.size()) {
        ++at;
        const std::size_t equals = value.find('=', at);
        if (equals == std::string_view::npos) return std::nullopt;
        const std::string name = lower(trim(value.substr(at, equals - at)));
        std::size_t start = equals + 1;
        while (start < value.size() && value[start] == ' ') ++start;
        std::string text;
        if (start < value.size() && value[start] == '"') {
            std::size_t i = start + 1;
            for (; i < value.size() && value[i] != '"'; ++i) {
                // The backslash is dropped and the byte after it taken as it is, so an escaped
                // quote joins the text instead of ending it.
                if (value[i] == '\\' && i + 1 < value.size()) ++i;
                text += value[i];
            }
            if (i >= value.size()) return std::nullopt;
            // The search resumes behind the closing quote, so a ';' inside the quotes does not
            // start a new parameter.
            at = value.find(';', i + 1);
        } else {
            at = value.find(';', start);
            text = std::string(trim(value.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start)));
        }
        // The name was lowered above, so `wanted` must be given in lower case. The first match
        // wins.
        if (name == wanted) return text;
    }
    return std::nullopt;
}

// Reads the header lines of one part into `part`; false when they are broken.
bool read_part_headers(std::string_view headers, FormPart& part) {
    bool disposition = false;
    while (!headers.empty()) {
        const std::size_t end = headers.find(kCrlf);
        const std::string_view line = headers.substr(0, end);
        // The caller cuts the block before its blank line, so the last header has no line end and
        // the rest is taken whole.
        headers.remove_prefix(end == std::string_view::npos ? headers.size() : end + kCrlf.size());
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) return false;
        if (lower(trim(line.substr(0, colon))) != "content-disposition") continue;
        const std::string_view value = trim(line.substr(colon + 1));
        if (lower(trim(value.substr(0, value.find(';')))) != "form-data") return false;
        auto name = parameter(value, "name");
        if (!name) return false;
        part.name = *name;
        part.filename = parameter(value, "filename").value_or("");
        disposition = true;
    }
    return disposition;
}

}  // namespace

std::optional<std::string> form_boundary(std::string_view content_type) {
    if (lower(trim(content_type.substr(0, content_type.find(';')))) != "multipart/form-data") return std::nullopt;
    auto boundary = parameter(content_type, "boundary");
    // RFC 2046: 1 to 70 characters.
    if (!boundary || boundary->empty() || boundary->size() > 70) return std::nullopt;
    return boundary;
}

std::optional<std::vector<FormPart>> parse_form(std::string_view body, std::string_view boundary) {
    const std::string delimiter = "--" + std::string(boundary);
    // The line end before a delimiter belongs to the delimiter, which keeps it out of the part's
    // content.
    const std::string inner = std::string(kCrlf) + delimiter;
    // The first delimiter starts the body or follows a preamble and a line end.
    std::size_t at = body.compare(0, delimiter.size(), delimiter) == 0 ? 0 : body.find(inner);
    if (at == std::string_view::npos) return std::nullopt;
    // With boundary "x", a body that opens with "--x" moves on 3 bytes; after a preamble the match
    // includes the line end and is 5 bytes long.
    at += at == 0 && body.compare(0, delimiter.size(), delimiter) == 0 ? delimiter.size() : inner.size();

    std::vector<FormPart> parts;
    for (;;) {
        if (body.compare(at, 2, "--") == 0) return parts;  // the closing delimiter; an epilogue is ignored
        // Transport padding (spaces, tabs) may follow a delimiter before its line end.
        while (at < body.size() && (body[at] == ' ' || body[at] == '\t')) ++at;
        // Sixteen parts followed by the closing delimiter pass; a seventeenth part fails the form.
        if (body.compare(at, kCrlf.size(), kCrlf) != 0 || parts.size() == kMostParts) return std::nullopt;
        at += kCrlf.size();

        // Every part names its field, so a part without headers is broken too.
        const std::size_t headers_end = body.find("\r\n\r\n", at);
        // Without the first test, a part with no headers would have its content read as headers up
        // to some later blank line.
        if (body.compare(at, kCrlf.size(), kCrlf) == 0 || headers_end == std::string_view::npos ||
            headers_end - at > kMostHeaderBytes)
            return std::nullopt;
        FormPart part;
        if (!read_part_headers(body.substr(at, headers_end - at), part)) return std::nullopt;

        const std::size_t content_start = headers_end + 4;
        const std::size_t content_end = body.find(inner, content_start);
        // A part with no delimiter after it means a body cut short.
        if (content_end == std::string_view::npos) return std::nullopt;
        part.content = body.substr(content_start, content_end - content_start);
        parts.push_back(std::move(part));
        at = content_end + inner.size();
    }
}

}  // namespace standin
