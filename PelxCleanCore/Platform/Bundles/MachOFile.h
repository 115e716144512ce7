#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pelx::MachOFile {

/// CPU types of the Mach-O header (the 64-bit ABI bit included).
inline constexpr uint32_t cpuTypeX86_64 = 0x01000007;
inline constexpr uint32_t cpuTypeArm64 = 0x0100000c;

/// The CPU type of the machine this program runs on, as a Mach-O header would name it; 0 on
/// a machine no Mach-O slice could be built for.
[[nodiscard]] uint32_t hostCpuType();

/// Which slice of a fat file is read: the one for `host`, else x86_64, else arm64, else the
/// first. `cpuTypes` lists the slices in file order; must not be empty.
[[nodiscard]] size_t preferredSlice(std::span<const uint32_t> cpuTypes, uint32_t host);

/// The embedded code-signature bytes (the LC_CODE_SIGNATURE data, normally a SuperBlob) of
/// the executable at `path`, thin or fat; in a fat file, of the slice `preferredSlice` picks
/// for `host`. Nothing when the file is not a regular Mach-O file, carries no signature, or
/// any header, count or offset on the way does not fit inside the file or slice. The final
/// path component is never followed when it is a symbolic link. Callable from any thread.
[[nodiscard]] std::optional<std::vector<uint8_t>> embeddedSignature(const std::string& path,
                                                                    uint32_t host = hostCpuType());

} // namespace pelx::MachOFile
