#include "Applications/ScriptFile.h"

#include "Platform/Files/RegularFile.h"

namespace pelx {

ScriptFile ScriptFile::read(const std::string& path) {
    const OwnedDescriptor file = RegularFile::open(path, RegularFile::FinalLink::follow);
    if (!file.valid()) return {};
    std::optional<std::string> text = RegularFile::readToEnd(file.get(), maximumBytes + 1, RegularFile::Overflow::cut);
    if (!text) return {};
    if (text->starts_with("\x7f"
                          "ELF") ||
        text->find('\0') != std::string::npos)
        return {Kind::binary, {}};
    if (text->size() > maximumBytes) return {};
    return {Kind::script, std::move(*text)};
}

} // namespace pelx
