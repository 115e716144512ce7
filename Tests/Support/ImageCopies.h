#pragma once

// Changed copies of pictures made with libvips, for the similar-image tests and benchmark.
// Header-only: only programs that link libvips include it.

#include <functional>
#include <string>

#include <vips/vips.h>

namespace pelx::test {

/// Makes a changed image from a loaded one (a new reference), nothing on failure.
using ImageChange = std::function<VipsImage*(VipsImage*)>;

inline VipsImage* unchanged(VipsImage* in) {
    g_object_ref(in);
    return in;
}

inline ImageChange resizedBy(double scale) {
    return [scale](VipsImage* in) {
        VipsImage* out = nullptr;
        return vips_resize(in, &out, scale, nullptr) == 0 ? out : nullptr;
    };
}

/// Cuts `percent` of the width and of the height from every side.
inline ImageChange croppedBy(int percent) {
    return [percent](VipsImage* in) {
        VipsImage* out = nullptr;
        const int dx = in->Xsize * percent / 100, dy = in->Ysize * percent / 100;
        return vips_extract_area(in, &out, dx, dy, in->Xsize - 2 * dx, in->Ysize - 2 * dy, nullptr) == 0
                   ? out
                   : nullptr;
    };
}

/// The pixels turned a quarter, with EXIF orientation 6 so that viewers turn them back.
inline VipsImage* turnedWithOrientation(VipsImage* in) {
    VipsImage* turned = nullptr;
    if (vips_rot(in, &turned, VIPS_ANGLE_D270, nullptr)) return nullptr;
    VipsImage* out = nullptr;
    const int failed = vips_copy(turned, &out, nullptr);
    g_object_unref(turned);
    if (failed) return nullptr;
    vips_image_set_int(out, VIPS_META_ORIENTATION, 6);
    return out;
}

/// Writes `change` of the picture `source` to `path` (libvips save options such as "[Q=30]"
/// may follow the name). False when any step failed.
inline bool writeCopy(const std::string& source, const std::string& path, const ImageChange& change) {
    VipsImage* in = vips_image_new_from_file(source.c_str(), nullptr);
    if (!in) return false;
    VipsImage* out = change(in);
    g_object_unref(in);
    if (!out) return false;
    const int failed = vips_image_write_to_file(out, path.c_str(), nullptr);
    g_object_unref(out);
    return failed == 0;
}

} // namespace pelx::test
