/*
 * One pass in constant memory, stopping at the first bracket too deep; bracket kinds are not
 * paired.
 */
#include "Base/JsonNesting.h"

namespace pelx {

bool jsonNestingWithin(std::string_view text, size_t limit) {
    size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            // The byte after a backslash is passed over, so `\"` does not end the string.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

} // namespace pelx
