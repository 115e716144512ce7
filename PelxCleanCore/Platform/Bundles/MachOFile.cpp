/*
 * Extracts the raw code-signature bytes from a thin or fat Mach-O executable. embeddedSignature
 * opens the file and looks at its first four bytes: a fat file has its slice table checked by
 * fatSlices and one slice chosen by preferredSlice, while anything else is handled as one slice
 * spanning the whole file. signatureOfThin then walks the load commands of that slice. All reading
 * goes through File, which refuses ranges outside the size seen at opening, and a failed check
 * ends in an empty result.
 */
#include "Platform/Bundles/MachOFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "Platform/Files/RegularFile.h"

namespace pelx::MachOFile {
namespace {

constexpr uint32_t fatMagic = 0xcafebabe;
constexpr uint32_t fatMagic64 = 0xcafebabf;
constexpr uint32_t machMagic32 = 0xfeedface;
constexpr uint32_t machMagic64 = 0xfeedfacf;
constexpr uint32_t loadCommandCodeSignature = 0x1d;
// A fat header with more slices than any real toolchain writes is some other format (Java
// class files share the magic number).
constexpr uint32_t maximumSlices = 64;
// Load commands of real executables take a few KiB; a signature of a multi-GiB binary takes a
// few MiB of page hashes. Anything larger is treated as malformed rather than read.
constexpr uint32_t maximumCommandBytes = 16u << 20;
constexpr uint32_t maximumSignatureBytes = 64u << 20;

class File {
public:
    explicit File(const std::string& path) {
        struct stat st {};
        fd_ = RegularFile::openAt(AT_FDCWD, path, &st);
        // When opening fails the size stays 0, so a later read of one or more bytes is refused
        // before it reaches the descriptor.
        if (fd_.valid()) size_ = static_cast<uint64_t>(st.st_size);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    [[nodiscard]] bool isOpen() const { return fd_.valid(); }
    [[nodiscard]] uint64_t size() const { return size_; }

    /// Reads exactly `length` bytes at `offset`, or fails when they are not all in the file.
    [[nodiscard]] bool read(uint64_t offset, void* into, uint64_t length) const {
        // Subtracting after the first test, rather than adding offset and length, keeps huge
        // values taken from the file from wrapping around and passing.
        if (offset > size_ || length > size_ - offset) return false;
        auto* out = static_cast<uint8_t*>(into);
        while (length > 0) {
            const ssize_t n = ::pread(fd_.get(), out, length, static_cast<off_t>(offset));
            if (n < 0 && errno == EINTR) continue;
            // Zero means the file ended early, for instance because it shrank after it was opened;
            // without this exit the loop would never finish.
            if (n <= 0) return false;
            out += n;
            offset += static_cast<uint64_t>(n);
            length -= static_cast<uint64_t>(n);
        }
        return true;
    }

private:
    OwnedDescriptor fd_;
    uint64_t size_ = 0;
};

uint32_t bigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}
uint64_t bigEndian64(const uint8_t* p) { return (uint64_t{bigEndian32(p)} << 32) | bigEndian32(p + 4); }
uint32_t littleEndian32(const uint8_t* p) {
    return (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | uint32_t{p[0]};
}

struct Slice {
    uint32_t cpuType;
    uint64_t offset;
    uint64_t size;
};

// The fat header and its entries are big-endian on every platform. Entries start at byte 8 and
// take 20 bytes, or 32 in the wide form, so the second narrow entry is at 8 + 20 = 28.
std::optional<std::vector<Slice>> fatSlices(const File& file, bool wide) {
    uint8_t header[8];
    if (!file.read(0, header, sizeof header)) return std::nullopt;
    const uint32_t count = bigEndian32(header + 4);
    if (count == 0 || count > maximumSlices) return std::nullopt;
    const uint64_t entrySize = wide ? 32 : 20;
    std::vector<Slice> slices;
    for (uint32_t i = 0; i < count; ++i) {
        std::array<uint8_t, 32> entry{};
        if (!file.read(8 + i * entrySize, entry.data(), entrySize)) return std::nullopt;
        Slice slice{bigEndian32(entry.data()), 0, 0};
        slice.offset = wide ? bigEndian64(entry.data() + 8) : bigEndian32(entry.data() + 8);
        slice.size = wide ? bigEndian64(entry.data() + 16) : bigEndian32(entry.data() + 12);
        // Checked for each slice, not only the chosen one, so one slice outside the file rejects
        // the whole table.
        if (slice.offset > file.size() || slice.size > file.size() - slice.offset) return std::nullopt;
        slices.push_back(slice);
    }
    return slices;
}

// Offsets stored inside a slice count from the slice's start, so base is added for each read and
// every limit is compared with the slice's size, not the file's.
std::optional<std::vector<uint8_t>> signatureOfThin(const File& file, uint64_t base, uint64_t size) {
    uint8_t header[32];
    if (size < 28 || !file.read(base, header, 28)) return std::nullopt;
    const uint32_t magicLE = littleEndian32(header);
    const uint32_t magicBE = bigEndian32(header);
    bool swapped = false;
    uint64_t headerSize = 0;
    if (magicLE == machMagic64 || magicBE == machMagic64)
        headerSize = 32;
    else if (magicLE == machMagic32 || magicBE == machMagic32)
        headerSize = 28;
    else
        return std::nullopt;
    // A match in the big-endian reading means the header was written in that byte order, and all
    // later words must be read the same way.
    swapped = magicBE == machMagic64 || magicBE == machMagic32;
    const auto word = [&](const uint8_t* p) { return swapped ? bigEndian32(p) : littleEndian32(p); };

    const uint32_t commandCount = word(header + 16);
    const uint32_t commandBytes = word(header + 20);
    if (commandBytes > maximumCommandBytes || headerSize + commandBytes > size) return std::nullopt;
    std::vector<uint8_t> commands(commandBytes);
    if (!file.read(base + headerSize, commands.data(), commandBytes)) return std::nullopt;

    // Every command must fit, not only those before the signature: a count that runs past the
    // commands is a damaged header.
    std::optional<std::pair<uint64_t, uint64_t>> range;
    uint64_t at = 0;
    for (uint32_t i = 0; i < commandCount; ++i) {
        // The count comes from the file and is not trusted: each command must leave room for its
        // 8-byte type and size. Since at never passes commandBytes, the subtraction below cannot
        // wrap.
        if (at + 8 > commandBytes) return std::nullopt;
        const uint32_t command = word(&commands[at]);
        const uint32_t commandSize = word(&commands[at + 4]);
        // The minimum of 8 also guarantees progress; a size of 0 would make the loop read the same
        // command again.
        if (commandSize < 8 || commandSize > commandBytes - at) return std::nullopt;
        // The first signature command wins; later ones are only checked for fit.
        if (command == loadCommandCodeSignature && !range) {
            if (commandSize < 16) return std::nullopt;
            range = {word(&commands[at + 8]), word(&commands[at + 12])};
        }
        at += commandSize;
    }
    if (!range) return std::nullopt;
    const auto [offset, length] = *range;
    // The length is capped before the vector is allocated, so a damaged header cannot ask for
    // gigabytes.
    if (length == 0 || length > maximumSignatureBytes || offset > size || length > size - offset)
        return std::nullopt;
    std::vector<uint8_t> signature(length);
    if (!file.read(base + offset, signature.data(), length)) return std::nullopt;
    return signature;
}

} // namespace

uint32_t hostCpuType() {
#if defined(__x86_64__)
    return cpuTypeX86_64;
#elif defined(__aarch64__)
    return cpuTypeArm64;
#else
    return 0;
#endif
}

size_t preferredSlice(std::span<const uint32_t> cpuTypes, uint32_t host) {
    for (uint32_t wanted : {host, cpuTypeX86_64, cpuTypeArm64}) {
        // A host of 0 names no CPU type, so it must not match a slice whose type field happens to
        // be 0.
        if (wanted == 0) continue;
        for (size_t i = 0; i < cpuTypes.size(); ++i)
            if (cpuTypes[i] == wanted) return i;
    }
    return 0;
}

std::optional<std::vector<uint8_t>> embeddedSignature(const std::string& path, uint32_t host) {
    const File file(path);
    uint8_t magic[4];
    if (!file.isOpen() || !file.read(0, magic, sizeof magic)) return std::nullopt;
    const uint32_t fat = bigEndian32(magic);
    if (fat != fatMagic && fat != fatMagic64) return signatureOfThin(file, 0, file.size());

    const auto slices = fatSlices(file, fat == fatMagic64);
    if (!slices) return std::nullopt;
    std::vector<uint32_t> types;
    for (const Slice& slice : *slices) types.push_back(slice.cpuType);
    // fatSlices refuses a count of 0, so there is a first slice for preferredSlice to fall back
    // on.
    const Slice& chosen = (*slices)[preferredSlice(types, host)];
    return signatureOfThin(file, chosen.offset, chosen.size);
}

} // namespace pelx::MachOFile
