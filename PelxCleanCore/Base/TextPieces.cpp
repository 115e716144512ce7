/*
 * Cuts a text at its separators in one forward pass.
 */
#include "Base/TextPieces.h"

#include <algorithm>

namespace pelx {

std::vector<std::string_view> textPieces(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (size_t start = 0; start <= text.size();) {
        // Without the min, a missing separator would leave npos here, and adding 1 would wrap
        // start to 0 and restart the loop.
        const size_t end = std::min(text.find(separator, start), text.size());
        if (end > start) pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

} // namespace pelx
