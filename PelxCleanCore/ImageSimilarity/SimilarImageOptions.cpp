/*
 * Supplies the extensions that mark a file as a candidate picture, written without a leading dot.
 */
#include "ImageSimilarity/SimilarImageOptions.h"

namespace pelx {

const std::unordered_set<std::string>& SimilarImageOptions::extensions() {
    static const std::unordered_set<std::string> set{"jpg",  "jpeg", "png", "heic", "heif",
                                                     "tiff", "tif",  "gif", "bmp",  "webp"};
    return set;
}

} // namespace pelx
