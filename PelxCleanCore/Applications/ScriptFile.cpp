#include "Applications/ScriptFile.h"

#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "Platform/Files/RegularFile.h"

namespace pelx {

ScriptFile ScriptFile::read(const std::string& path) {
    const OwnedDescriptor file = RegularFile::open(path, RegularFile::FinalLink::follow);
    if (!file.valid()) return {};
    // Most programs are ELF binaries: their first bytes tell, without reading 64 KiB of them.
    constexpr std::string_view elf = "\x7f"
                                     "ELF";
    char magic[4] = {};
    ssize_t count = 0;
    do count = ::pread(file.get(), magic, sizeof magic, 0);
    while (count < 0 && errno == EINTR);
    if (count == sizeof magic && std::string_view(magic, sizeof magic) == elf) return {Kind::binary, {}};
    std::optional<std::string> text =
        RegularFile::readToEnd(file.get(), maximumBytes + 1, RegularFile::Overflow::cut);
    if (!text) return {};
    // Text holding a NUL is no script read whole: a payload after a `#!` script (a self-extracting
    // launcher), or a file the kernel or /bin/sh runs in a way its text does not tell.
    if (text->find('\0') != std::string::npos) return {Kind::foreign, {}};
    if (text->size() > maximumBytes) return {Kind::tooLarge, {}};
    return {Kind::script, std::move(*text)};
}

} // namespace pelx
