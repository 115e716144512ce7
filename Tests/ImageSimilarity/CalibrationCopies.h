#pragma once

// The calibration photographs: those of Debian's python3-skimage package, fetched at configure
// time. The tests copy them with the helpers of Support/ImageCopies.h.

#include <string>
#include <vector>

#include "Support/ImageCopies.h"

namespace pelx::test {

#ifdef PELX_CALIBRATION_PHOTOS
/// The folder of the photographs; nothing when they could not be fetched.
inline constexpr const char* calibrationPhotos = PELX_CALIBRATION_PHOTOS;
#else
inline constexpr const char* calibrationPhotos = nullptr;
#endif

/// The photographs the similar-image benchmark copies, each file name in that folder.
inline const std::vector<std::string> calibrationPhotoNames = {
    "astronaut.png",
    "brick.png",
    "camera.png",
    "cell.png",
    "chelsea.png",
    "clock_motion.png",
    "coffee.png",
    "coins.png",
    "grass.png",
    "gravel.png",
    "hubble_deep_field.jpg",
    "ihc.png",
    "moon.png",
    "motorcycle_left.png",
    "page.png",
    "retina.jpg",
    "rocket.jpg",
    "text.png",
};

} // namespace pelx::test
