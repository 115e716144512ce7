/*
 * Finds, loads and starts the image codec's shared library. `shared` runs `locate` and `open` once
 * and keeps the outcome, failure included, so later calls neither retry nor report again.
 */
#include "Platform/Images/ImageCodecModule.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include <dlfcn.h>

namespace pelx {
namespace {

/// Where the module is looked for: in lib/pelxclean/ beside the running program's folder, then
/// where the build tree made it.
std::filesystem::path locate() {
    const std::filesystem::path built(PELX_IMAGE_CODEC_FILE);
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        // Two levels up from the executable: /usr/bin/x leads to /usr/lib/pelxclean/.
        std::filesystem::path beside =
            program.parent_path().parent_path() / "lib" / "pelxclean" / built.filename();
        // The error-code overload does not throw for a failed lookup; it returns false, and the
        // build path is used.
        if (std::filesystem::exists(beside, error)) return beside;
    }
    return built;
}

} // namespace

ImageCodecModule ImageCodecModule::open(const std::string& path) {
    ImageCodecModule module;
    const std::string failure = "cannot load the image decoding module " + path + ": ";
    // Local binding: libvips's symbols stay out of the program's global namespace.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // `dlerror` clears its message when read, so it is called once and kept.
        const char* reason = dlerror();
        module.error_ = failure + (reason ? reason : "unknown error");
        return module;
    }
    auto entry = reinterpret_cast<ImageCodecEntry>(dlsym(handle, imageCodecEntryName));
    if (!entry) {
        module.error_ = failure + "it has no " + imageCodecEntryName + " entry";
        // Unloading is possible here because the codec has not been started; once `entry` has run,
        // the handle stays open even if it returned null.
        dlclose(handle);
        return module;
    }
    module.codec_ = entry();
    if (!module.codec_) module.error_ = failure + "libvips could not start";
    return module;
}

const ImageCodecModule& ImageCodecModule::shared() {
    // Initialisation of a local static is what makes concurrent first callers wait for a single
    // load.
    static const ImageCodecModule module = [] {
        ImageCodecModule opened = open(locate().string());
        if (!opened.codec_) std::fprintf(stderr, "Pictures cannot be decoded: %s\n", opened.error_.c_str());
        return opened;
    }();
    return module;
}

} // namespace pelx
