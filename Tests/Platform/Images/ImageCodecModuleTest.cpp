/*
 * Checks how the image codec library is loaded and what follows when it cannot be. The shared
 * module must offer a codec and an empty error text, while modules opened from bad paths must
 * offer none, say why in error() and make ImageDecoder refuse a good picture.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include <dlfcn.h>
#include <zlib.h>

#include "Platform/Images/ImageCodecModule.h"
#include "Platform/Images/ImageDecoder.h"
#include "Support/TempDir.h"
#include "Support/TestImages.h"

namespace pelx {
namespace {

using ::testing::HasSubstr;

/// The file of a shared library this program has loaded that is not the codec (zlib).
std::string otherLibrary() {
    Dl_info info{};
    // dladdr reports which loaded file holds the address of zlibVersion. An empty result means
    // none was found, and the test stops on it.
    if (!dladdr(reinterpret_cast<void*>(&zlibVersion), &info) || !info.dli_fname) return {};
    return info.dli_fname;
}

TEST(ImageCodecModuleTest, TheDecoderFindsTheBuiltModule) {
    const ImageCodecModule& module = ImageCodecModule::shared();
    EXPECT_NE(module.codec(), nullptr) << module.error();
    EXPECT_EQ(module.error(), "");
}

TEST(ImageCodecModuleTest, AModuleThatCannotBeOpenedRefusesEveryPictureWithAClearReason) {
    const test::TempDir dir;
    ASSERT_TRUE(
        test::saveImage(test::makeImage(40, 30, 3, [](int, int, uint8_t* px) { px[0] = px[1] = px[2] = 90; }),
                        dir / "good.png"));
    // The picture decodes through the overload without a module, so the refusals below come from
    // the modules and not from the file.
    ASSERT_TRUE(ImageDecoder::decode(dir / "good.png"));
    const std::string library = otherLibrary();
    ASSERT_FALSE(library.empty());

    struct Case {
        std::string path;
        const char* reason;
    };
    // Three stages of failure: no file at all, a file the loader rejects, and a real library
    // without the entry point.
    const Case cases[] = {
        {dir / "missing/pelx-image-codec.so", "No such file"},
        {dir.writeFile("text.so", "not a library"), "text.so"},
        {library, "has no pelxImageCodec entry"},
    };
    for (const Case& c : cases) {
        const ImageCodecModule module = ImageCodecModule::open(c.path);
        EXPECT_EQ(module.codec(), nullptr) << c.path;
        EXPECT_THAT(module.error(), HasSubstr("cannot load the image decoding module " + c.path + ": "));
        EXPECT_THAT(module.error(), HasSubstr(c.reason));
        EXPECT_FALSE(ImageDecoder::decode(module, dir / "good.png")) << c.path;
    }
}

} // namespace
} // namespace pelx
