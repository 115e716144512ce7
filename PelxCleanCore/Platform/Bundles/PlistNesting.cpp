#include "Platform/Bundles/PlistNesting.h"

#include <algorithm>

#include <cstdint>
#include <vector>

namespace pelx::PlistNesting {
namespace {

uint64_t bigEndian(std::string_view bytes, uint64_t at, uint64_t size) {
    uint64_t value = 0;
    for (uint64_t i = 0; i < size; ++i) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

bool xmlIsShallow(std::string_view xml) {
    int depth = 0;
    size_t i = 0;
    const auto skipPast = [&](std::string_view end) {
        const size_t found = xml.find(end, i);
        i = found == std::string_view::npos ? xml.size() : found + end.size();
    };
    while ((i = xml.find('<', i)) != std::string_view::npos) {
        const std::string_view rest = xml.substr(i);
        if (rest.starts_with("<!--"))
            skipPast("-->");
        else if (rest.starts_with("<![CDATA["))
            skipPast("]]>");
        else {
            const bool closing = rest.starts_with("</");
            size_t nameEnd = closing ? 2 : 1;
            while (nameEnd < rest.size() && rest[nameEnd] != '>' && rest[nameEnd] != '/' &&
                   rest[nameEnd] != ' ' && rest[nameEnd] != '\t' && rest[nameEnd] != '\n' &&
                   rest[nameEnd] != '\r')
                ++nameEnd;
            const std::string_view name = rest.substr(closing ? 2 : 1, nameEnd - (closing ? 2 : 1));
            // Past the tag's '>'. The library reads a double-quoted value (of an attribute, a
            // declaration or a processing instruction) as text, so closing tags hidden in one must
            // not count; it takes single quotes literally.
            bool quoted = false;
            for (; i < xml.size() && (quoted || xml[i] != '>'); ++i)
                if (xml[i] == '"') quoted = !quoted;
            i = std::min(i + 1, xml.size());
            const bool container = name == "array" || name == "dict";
            const bool selfClosing = i >= 2 && xml[i - 2] == '/';
            if (container && closing)
                depth = std::max(depth - 1, 0); // an unmatched closing tag never hides later nesting
            else if (container && !selfClosing && ++depth > maximumDepth)
                return false;
        }
    }
    return true;
}

bool binaryIsShallow(std::string_view data) {
    constexpr uint64_t trailerBytes = 32;
    if (data.size() < 8 + trailerBytes) return false;
    const uint64_t trailer = data.size() - trailerBytes;
    const uint64_t offsetSize = static_cast<uint8_t>(data[trailer + 6]);
    const uint64_t refSize = static_cast<uint8_t>(data[trailer + 7]);
    const uint64_t count = bigEndian(data, trailer + 8, 8);
    const uint64_t top = bigEndian(data, trailer + 16, 8);
    const uint64_t table = bigEndian(data, trailer + 24, 8);
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 || count == 0 || top >= count ||
        table > trailer || count > (trailer - table) / offsetSize)
        return false;

    // The children of object `index`, or nothing when it is not a container; false when its
    // bytes do not fit.
    const auto children = [&](uint64_t index, std::vector<uint64_t>& out) {
        out.clear();
        const uint64_t at = bigEndian(data, table + index * offsetSize, offsetSize);
        if (at >= table) return false;
        const uint8_t marker = static_cast<uint8_t>(data[at]);
        const uint8_t type = marker >> 4;
        if (type != 0xA && type != 0xC && type != 0xD) return true;
        uint64_t length = marker & 0xF;
        uint64_t refs = at + 1;
        if (length == 0xF) {
            if (refs >= table || (static_cast<uint8_t>(data[refs]) >> 4) != 0x1) return false;
            const uint64_t lengthBytes = uint64_t{1} << (static_cast<uint8_t>(data[refs]) & 0x3);
            if (refs + 1 + lengthBytes > table) return false;
            length = bigEndian(data, refs + 1, lengthBytes);
            refs += 1 + lengthBytes;
        }
        const uint64_t references = type == 0xD ? 2 : 1;
        if (length > (table - refs) / refSize / references) return false;
        for (uint64_t r = 0; r < length * references; ++r) {
            const uint64_t child = bigEndian(data, refs + r * refSize, refSize);
            if (child >= count) return false;
            out.push_back(child);
        }
        return true;
    };

    // Height of every object below the top, depth first without recursion; a cycle is refused.
    // The library copies an object once per reference to it, so the objects it would make are
    // counted too: a few shared arrays nested in each other would otherwise expand exponentially.
    // Without shared containers they are at most one per reference, so fewer than the bytes.
    constexpr int32_t unvisited = -1, inProgress = -2;
    const uint64_t maximumObjects = data.size();
    std::vector<int32_t> height(count, unvisited);
    std::vector<uint64_t> expanded(count, 0);
    struct Frame {
        uint64_t index;
        std::vector<uint64_t> children;
        size_t next = 0;
        int32_t tallest = 0;
        uint64_t objects = 1;
    };
    std::vector<Frame> stack;
    stack.push_back({top, {}});
    if (!children(top, stack.back().children)) return false;
    height[top] = inProgress;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.children.size()) {
            const int32_t done = frame.tallest + 1;
            height[frame.index] = done;
            expanded[frame.index] = frame.objects;
            const uint64_t objects = frame.objects;
            stack.pop_back();
            if (stack.empty()) continue;
            if (done > stack.back().tallest) stack.back().tallest = done;
            if ((stack.back().objects += objects) > maximumObjects) return false;
            continue;
        }
        const uint64_t child = frame.children[frame.next++];
        if (height[child] == inProgress) return false;
        if (height[child] >= 0) {
            if (static_cast<int64_t>(stack.size()) + height[child] > maximumDepth + 1) return false;
            if (height[child] > frame.tallest) frame.tallest = height[child];
            if ((frame.objects += expanded[child]) > maximumObjects) return false;
            continue;
        }
        if (static_cast<int64_t>(stack.size()) > maximumDepth) return false;
        stack.push_back({child, {}});
        if (!children(child, stack.back().children)) return false;
        height[child] = inProgress;
    }
    return true;
}

} // namespace

bool isShallow(std::string_view bytes) {
    if (bytes.starts_with("bplist00")) return binaryIsShallow(bytes);
    return xmlIsShallow(bytes);
}

} // namespace pelx::PlistNesting
