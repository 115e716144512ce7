/*
 * Builds small Mach-O executables by running clang and ld64.lld as child processes, and edits or
 * inspects Mach-O files as byte strings. The built files share one temporary folder, made on first
 * use, and their paths are cached per architecture and signing choice. A mutex covers both the
 * cache and the build. The byte helpers differ in order on purpose: thin files are read as
 * little-endian, while the fat header is written big-endian.
 */
#include "Support/MachOFixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "Support/FileChecks.h"

namespace pelx::test::MachOFixture {
namespace {

// Guards the cache in `executable` and the files a build writes, since every build rewrites the
// same tool.c.
std::mutex buildLock;

// The name is the outer loop, so a plain "clang" in any folder wins over "clang-16" in the first
// one. Folders from PATH come before the fixed ones.
std::optional<std::string> findTool(const std::vector<std::string>& candidates) {
    const char* path = std::getenv("PATH");
    std::vector<std::string> dirs{"/usr/bin", "/usr/lib/llvm-16/bin", "/usr/lib/llvm-15/bin",
                                  "/usr/lib/llvm-14/bin"};
    if (path) {
        std::stringstream list(path);
        for (std::string dir; std::getline(list, dir, ':');)
            if (!dir.empty()) dirs.insert(dirs.begin(), dir);
    }
    for (const std::string& name : candidates)
        for (const std::string& dir : dirs)
            if (::access((dir + "/" + name).c_str(), X_OK) == 0) return dir + "/" + name;
    return std::nullopt;
}

std::optional<std::string> clang() { return findTool({"clang", "clang-16", "clang-15", "clang-14"}); }
std::optional<std::string> linker() {
    return findTool({"ld64.lld", "ld64.lld-16", "ld64.lld-15", "ld64.lld-14"});
}

// Runs arguments[0], which must be a path because execv does not search PATH, and waits for it.
// True only for a normal exit with status 0: a failed fork, a signal or the 127 of a failed execv
// all give false.
bool run(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

std::string buildFolder() {
    // Made once per process, and the initialisation is thread-safe. If mkdtemp fails, the empty
    // string is kept for good and callers test for it.
    static const std::string folder = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/pelx-macho-XXXXXX";
        return ::mkdtemp(pattern.data()) ? pattern : std::string();
    }();
    return folder;
}

// The caller must have checked that four bytes exist at `at`. memcpy allows any alignment and
// takes the bytes in host order, so this relies on a little-endian host.
uint32_t le32(const std::string& b, uint64_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

void putBE32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xff);
}

} // namespace

std::string toolchainProblem() {
    if (!clang()) return "clang is not installed";
    if (!linker()) return "ld64.lld is not installed";
    if (buildFolder().empty()) return "no temporary folder";
    // Reached when both tools and the folder are there, so what failed is a compile or link run.
    return "the toolchain could not build a Mach-O executable";
}

std::optional<std::string> executable(Arch arch, bool adHocSigned) {
    const std::lock_guard<std::mutex> guard(buildLock);
    static std::map<std::pair<Arch, bool>, std::optional<std::string>> built;
    if (const auto it = built.find({arch, adHocSigned}); it != built.end()) return it->second;
    // The entry exists, holding nothing, before the build starts. Each early return thus caches
    // the failure, and later calls do not try again.
    auto& result = built[{arch, adHocSigned}];
    const auto compiler = clang();
    const auto ld = linker();
    const std::string folder = buildFolder();
    if (!compiler || !ld || folder.empty()) return result;

    const std::string archName = arch == Arch::x86_64 ? "x86_64" : "arm64";
    // Mach-O puts an underscore before C names, so `start` is the `_start` given to the linker as
    // entry point. The program calls no library, so it needs no SDK.
    const std::string source = writeAll(folder + "/tool.c", "int start(void) { return 0; }\n");
    const std::string object = folder + "/tool-" + archName + ".o";
    const std::string output = folder + "/tool-" + archName + (adHocSigned ? "-adhoc" : "-unsigned");
    if (!run({*compiler, "-target", archName + "-apple-macos11", "-c", source, "-o", object})) return result;
    if (!run({*ld, "-arch", archName, "-platform_version", "macos", "11.0", "11.0", "-e", "_start",
              adHocSigned ? "-adhoc_codesign" : "-no_adhoc_codesign", "-o", output, object}))
        return result;
    result = output;
    return result;
}

std::string joinFat(const std::vector<std::string>& slices, const std::string& output) {
    constexpr uint32_t alignmentShift = 14;
    std::string header;
    putBE32(header, 0xcafebabe);
    putBE32(header, static_cast<uint32_t>(slices.size()));
    // The first slice starts at 16384, so the header, 8 bytes plus 20 per slice, has to fit below
    // that.
    uint64_t offset = 1u << alignmentShift;
    std::vector<std::string> contents;
    for (const std::string& path : slices) {
        const std::string bytes = contentsOf(path);
        putBE32(header, le32(bytes, 4)); // cputype
        putBE32(header, le32(bytes, 8)); // cpusubtype
        putBE32(header, static_cast<uint32_t>(offset));
        putBE32(header, static_cast<uint32_t>(bytes.size()));
        putBE32(header, alignmentShift);
        contents.push_back(bytes);
        // Rounds the slice's size up to 16 KiB: after 20000 bytes at 16384, the next slice goes to
        // 16384 + 32768 = 49152.
        offset += (bytes.size() + (1u << alignmentShift) - 1) & ~((uint64_t{1} << alignmentShift) - 1);
    }
    std::string file = header;
    for (const std::string& bytes : contents) {
        // Pads with zeros to the offset already written in the header. In the same example the
        // file is 36384 bytes long after the first slice and grows to 49152.
        file.resize((file.size() + (1u << alignmentShift) - 1) & ~((size_t{1} << alignmentShift) - 1), '\0');
        file += bytes;
    }
    return writeAll(output, file);
}

std::string writeAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return path;
}

std::optional<SignatureLocation> signatureLocation(const std::string& bytes) {
    // 32 bytes is the size of the 64-bit Mach-O header, where the load commands begin. A fat or
    // 32-bit file has another magic and gives nothing.
    if (bytes.size() < 32 || le32(bytes, 0) != 0xfeedfacf) return std::nullopt;
    const uint32_t count = le32(bytes, 16);
    uint64_t at = 32;
    // Each command starts with its type and its size, and the size leads to the next one. The
    // bound of 16 bytes covers every field read here, so a truncated file ends the search.
    for (uint32_t i = 0; i < count && at + 16 <= bytes.size(); ++i) {
        if (le32(bytes, at) == 0x1d) return SignatureLocation{at, le32(bytes, at + 8), le32(bytes, at + 12)};
        at += le32(bytes, at + 4);
    }
    return std::nullopt;
}

} // namespace pelx::test::MachOFixture
