#include "DuplicateDetection/PathOrder.h"

#include "Base/TextOrder.h"
#include "Base/Utf8.h"

namespace pelx {

std::string pathOrderKey(std::string_view path) {
    // Unlike display text, a path that is not UTF-8 is never repaired: it keys by its bytes.
    return isValidUtf8(path) ? composedText(path) : std::string(path);
}

bool pathPrecedes(std::string_view a, std::string_view b) {
    const std::string keyA = pathOrderKey(a);
    const std::string keyB = pathOrderKey(b);
    if (keyA != keyB) return keyA < keyB;
    return a < b;
}

} // namespace pelx
