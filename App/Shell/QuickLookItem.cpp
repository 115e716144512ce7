#include "Shell/QuickLookItem.h"

#include <QStringDecoder>

#include <fcntl.h>
#include <sys/stat.h>

#include "Platform/Files/RegularFile.h"

namespace pelx {

namespace {

Date dateOf(const struct statx_timestamp& stamp) {
    return Date(std::chrono::duration_cast<Date::duration>(std::chrono::seconds(stamp.tv_sec) +
                                                           std::chrono::nanoseconds(stamp.tv_nsec)));
}

} // namespace

std::optional<QString> QuickLookItem::decodeText(const std::string& bytes, bool cut) {
    if (bytes.empty() || bytes.find('\0') != std::string::npos) return std::nullopt;
    // A stateful decoder keeps a sequence that is incomplete at the end in its state instead of
    // reporting it, which is what a cut file needs; a whole file must end on a full character.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    if (cut) decoder = QStringDecoder(QStringConverter::Utf8);
    QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (decoder.hasError()) return std::nullopt;
    return text;
}

QuickLookItem QuickLookItem::read(const std::string& path) {
    QuickLookItem item;
    struct statx status {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &status) != 0)
        return item;
    item.exists = true;
    item.folder = S_ISDIR(status.stx_mode);
    item.modified = dateOf(status.stx_mtime);
    if (status.stx_mask & STATX_BTIME) item.created = dateOf(status.stx_btime);
    if (!S_ISREG(status.stx_mode)) return item;
    item.size = int64_t(status.stx_size);

    const OwnedDescriptor file = RegularFile::openAt(AT_FDCWD, path);
    if (!file.valid()) return item;
    // One byte past the limit tells a file that ends exactly there from a longer one.
    std::optional<std::string> start =
        RegularFile::readToEnd(file.get(), textLimit + 1, RegularFile::Overflow::cut);
    if (!start) return item;
    item.textCut = start->size() > textLimit;
    if (item.textCut) start->resize(textLimit);
    item.text = decodeText(*start, item.textCut);
    return item;
}

} // namespace pelx
