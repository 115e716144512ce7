/*
 * Turns an image file into its displayed size and a thumbnail. The file is opened and checked
 * first, then its first two bytes choose the route: a bitmap is read whole into memory and parsed
 * by BmpReader, leaving the codec only the shrinking, while other files go to the codec as an open
 * descriptor. A failed step gives an empty result, and the descriptor closes itself on return.
 */
#include "Platform/Images/ImageDecoder.h"

#include <array>
#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Images/BmpReader.h"

namespace pelx {
namespace {

/// Owns one file descriptor.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    [[nodiscard]] int get() const { return fd_; }

private:
    int fd_;
};

/// Bitmaps beyond this are refused before being read into memory (a 2^27-pixel 32-bit bitmap).
constexpr off_t maximumBmpBytes = off_t{1} << 29;

int openForReading(const std::string& path) {
    constexpr int flags = O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC;
    int fd = open(path.c_str(), flags | O_NOATIME);
    // The kernel refuses O_NOATIME with EPERM to a process that neither owns the file nor has the
    // privilege, so only that error earns a second try without it.
    if (fd < 0 && errno == EPERM) fd = open(path.c_str(), flags);
    return fd;
}

bool readAll(int fd, std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        // Zero means the file ended before the size fstat gave, so a file shortened meanwhile
        // fails instead of leaving zeros as pixels.
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::optional<DecodedImage> decodeBmp(ImageCodec& codec, int fd, off_t length, int32_t maximumSide) {
    if (length > maximumBmpBytes) return std::nullopt;
    std::vector<uint8_t> file(static_cast<size_t>(length));
    if (!readAll(fd, file)) return std::nullopt;
    const std::optional<BmpReader::Picture> picture = BmpReader::read(file);
    if (!picture) return std::nullopt;
    std::optional<Thumbnail> thumbnail =
        codec.thumbnail(picture->pixels.data(), picture->width, picture->height, picture->bands, maximumSide);
    if (!thumbnail) return std::nullopt;
    return DecodedImage{picture->width, picture->height, std::move(*thumbnail)};
}

} // namespace

void ImageDecoder::start() { (void)ImageCodecModule::shared(); }

std::optional<DecodedImage> ImageDecoder::decode(const std::string& path, int32_t maximumSide) {
    return decode(ImageCodecModule::shared(), path, maximumSide);
}

std::optional<DecodedImage> ImageDecoder::decode(const ImageCodecModule& module, const std::string& path,
                                                 int32_t maximumSide) {
    ImageCodec* codec = module.codec();
    if (!codec) return std::nullopt;
    const Descriptor file(openForReading(path));
    if (file.get() < 0) return std::nullopt;
    struct stat info {};
    if (fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    std::array<uint8_t, 2> head{};
    // pread leaves the file offset at 0, so the codec can still read from the start; a file under
    // two bytes ends here.
    if (pread(file.get(), head.data(), head.size(), 0) != static_cast<ssize_t>(head.size()))
        return std::nullopt;
    std::optional<DecodedImage> decoded = BmpReader::looksLikeBmp(head)
                                              ? decodeBmp(*codec, file.get(), info.st_size, maximumSide)
                                              : codec->decode(file.get(), maximumSide);
    // Runs on the thread that decoded, after a failed decode too; the result owns its pixels and
    // outlives this.
    codec->releaseThread();
    return decoded;
}

} // namespace pelx
