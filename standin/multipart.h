// Reading a "multipart/form-data" body (RFC 7578): the parts with their field name, file
// name and content. Only what the picture upload needs: no nested multiparts, no transfer
// encodings (RFC 7578 forbids them), and at most a few parts with short headers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

struct FormPart {
    std::string name;
    std::string filename;
    std::string_view content;  // within the body given to `parse_form`
};

// The boundary of a "multipart/form-data" content type, or nothing for any other type.
std::optional<std::string> form_boundary(std::string_view content_type);

// The parts of `body`, or nothing when it is not a whole form with that boundary.
std::optional<std::vector<FormPart>> parse_form(std::string_view body, std::string_view boundary);

}  // namespace standin
