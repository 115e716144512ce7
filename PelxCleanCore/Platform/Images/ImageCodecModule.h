#pragma once

#include <string>

#include "Platform/Images/ImageCodec.h"

namespace pelx {

/// The loadable module holding the image codec (`ImageCodec`), or why it could not be loaded.
/// A module once opened stays loaded for the life of the process (libvips cannot be unloaded).
class ImageCodecModule {
public:
    /// Opens the module file at `path` and starts its codec. Never throws; a file that is
    /// missing, is not a library, lacks the entry or whose libvips cannot start gives a module
    /// without codec whose `error` names the path and the reason. Any thread.
    [[nodiscard]] static ImageCodecModule open(const std::string& path);

    /// The module the image decoder uses, opened at the first call from `lib/pelxclean/` beside
    /// the program's folder (where an installation puts it, and the build tree for programs one
    /// folder deep), else from the build tree. When it cannot be opened, the error is written
    /// once to standard error. Thread-safe: the first call opens, others wait for it.
    [[nodiscard]] static const ImageCodecModule& shared();

    /// The started codec, or null when the module could not be opened.
    [[nodiscard]] ImageCodec* codec() const { return codec_; }
    /// Why there is no codec; empty when there is one.
    [[nodiscard]] const std::string& error() const { return error_; }

private:
    ImageCodec* codec_ = nullptr;
    std::string error_;
};

} // namespace pelx
