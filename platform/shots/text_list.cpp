#include "text_list.h"

#include <nlohmann/json.hpp>

namespace shots {

namespace {

using Json = nlohmann::json;

Json rgba(Rgba c) { return Json::array({c.r, c.g, c.b, c.a}); }

Rgba rgba(const Json& j) {
    const auto channel = [&](size_t i) { return static_cast<std::uint8_t>(j.at(i).get<int>()); };
    if (!j.is_array() || j.size() != 4) throw std::invalid_argument("a colour is [r, g, b, a]");
    for (const Json& c : j)
        if (!c.is_number_integer() || c.get<int>() < 0 || c.get<int>() > 255)
            throw std::invalid_argument("a colour's channels are 0 to 255");
    return {channel(0), channel(1), channel(2), channel(3)};
}

}  // namespace

std::string textsToJson(const std::vector<DrawnText>& texts) {
    Json list = Json::array();
    for (const DrawnText& t : texts) {
        Json veils = Json::array();
        for (const Rgba& v : t.veils) veils.push_back(rgba(v));
        list.push_back({{"what", t.what},
                        {"box", {t.box.left, t.box.top, t.box.right, t.box.bottom}},
                        {"colour", rgba(t.colour)},
                        {"veils", veils}});
    }
    return list.dump();
}

std::optional<std::vector<DrawnText>> textsFromJson(const std::string& json, std::string& error) {
    try {
        const Json list = Json::parse(json);
        if (!list.is_array()) throw std::invalid_argument("not a list");
        std::vector<DrawnText> texts;
        for (const Json& t : list) {
            const Json& box = t.at("box");
            if (!box.is_array() || box.size() != 4) throw std::invalid_argument("a box is [left, top, right, bottom]");
            DrawnText text{t.at("what").get<std::string>(),
                           {box.at(0).get<int>(), box.at(1).get<int>(), box.at(2).get<int>(), box.at(3).get<int>()},
                           rgba(t.at("colour")),
                           {}};
            for (const Json& v : t.value("veils", Json::array())) text.veils.push_back(rgba(v));
            texts.push_back(std::move(text));
        }
        return texts;
    } catch (const std::exception& e) {
        error = e.what();
        return std::nullopt;
    }
}

}  // namespace shots
