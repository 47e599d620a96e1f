#include "picture.h"

#include <algorithm>

namespace shots {

Box Box::intersected(const Box& other) const {
    return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
            std::min(bottom, other.bottom)};
}

std::string Box::describe() const {
    return std::to_string(left) + "," + std::to_string(top) + " " + std::to_string(right - left) + "x" +
           std::to_string(bottom - top);
}

}  // namespace shots
