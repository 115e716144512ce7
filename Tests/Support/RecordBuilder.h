/*
 * Encodes described attributes as binary records and plays them back through a callable that
 * stands in for the bulk call. A test fills RecordFields, groups them into BulkAnswers and gives
 * those to FakeBulk, which encodes each record with buildRecord when it is asked for and packs
 * them one after another into the caller's buffer. Errors follow the system call convention of -1
 * with errno set. The position in the list of answers is the only state that steers the playback.
 */
#pragma once

// Hand-built bulk records, laid out byte for byte as the platform's bulk call writes them, so
// the decoder and the scanner can be fed exact cases.

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Files/BulkAttributes.h"

namespace pelx::test {

// A field that is set adds its bytes and its bit to the record; an unset one adds neither, which
// is different from a value of 0.
struct RecordFields {
    std::optional<int32_t> error;
    std::optional<std::string> name; ///< nothing: no name attribute
    bool zeroLengthName = false;     ///< a name reference whose length is 0
    std::optional<int32_t> device;
    std::optional<uint32_t> type;
    std::optional<int64_t> seconds;
    // Written only along with `seconds`.
    int64_t nanoseconds = 999'999'999;
    std::optional<uint32_t> flags;
    std::optional<uint64_t> fileID;
    std::optional<uint32_t> mountStatus;
    std::optional<uint32_t> linkCount;
    std::optional<int64_t> logicalSize;
    std::optional<int64_t> allocatedSize;
    std::optional<int64_t> privateSize;
    std::optional<uint64_t> cloneID;
    std::optional<uint64_t> extFlags;
};

// The order of the blocks is the layout. Values carry no tags, so a reader finds them only from
// the bits and this fixed order; moving a block would shift everything after it.
inline std::vector<uint8_t> buildRecord(const RecordFields& fields) {
    using namespace BulkAttributes;
    // Room for the record's length (4 bytes) and the five attribute sets (20 bytes), filled in at
    // the end when both are known.
    std::vector<uint8_t> out(24, 0);
    // One word per group: common at 0, directory at 2, file at 3 and extended at 4. Word 1 stays
    // 0.
    uint32_t sets[5] = {commonReturnedAttributes, 0, 0, 0, 0};
    auto put = [&out](const void* value, size_t width) {
        const auto* bytes = static_cast<const uint8_t*>(value);
        out.insert(out.end(), bytes, bytes + width);
    };
    auto put32 = [&](uint32_t v) { put(&v, 4); };
    auto put64 = [&](uint64_t v) { put(&v, 8); };
    if (fields.error) {
        sets[0] |= commonError;
        put32(static_cast<uint32_t>(*fields.error));
    }
    size_t reference = 0;
    if (fields.name || fields.zeroLengthName) {
        sets[0] |= commonName;
        // Remembered as an index, not a pointer, because `out` may move as it grows. The eight
        // bytes are filled in once the place of the name is known.
        reference = out.size();
        out.resize(out.size() + 8, 0);
    }
    if (fields.device) {
        sets[0] |= commonDevice;
        put32(static_cast<uint32_t>(*fields.device));
    }
    if (fields.type) {
        sets[0] |= commonObjectType;
        put32(*fields.type);
    }
    if (fields.seconds) {
        sets[0] |= commonModified;
        put64(static_cast<uint64_t>(*fields.seconds));
        put64(static_cast<uint64_t>(fields.nanoseconds));
    }
    if (fields.flags) {
        sets[0] |= commonFlags;
        put32(*fields.flags);
    }
    if (fields.fileID) {
        sets[0] |= commonFileID;
        put64(*fields.fileID);
    }
    if (fields.mountStatus) {
        sets[2] |= directoryMountStatus;
        put32(*fields.mountStatus);
    }
    if (fields.linkCount) {
        sets[3] |= fileLinkCount;
        put32(*fields.linkCount);
    }
    if (fields.logicalSize) {
        sets[3] |= fileTotalSize;
        put64(static_cast<uint64_t>(*fields.logicalSize));
    }
    if (fields.allocatedSize) {
        sets[3] |= fileAllocatedSize;
        put64(static_cast<uint64_t>(*fields.allocatedSize));
    }
    if (fields.privateSize) {
        sets[4] |= extendedPrivateSize;
        put64(static_cast<uint64_t>(*fields.privateSize));
    }
    if (fields.cloneID) {
        sets[4] |= extendedCloneID;
        put64(*fields.cloneID);
    }
    if (fields.extFlags) {
        sets[4] |= BulkAttributes::extendedFlags;
        put64(*fields.extFlags);
    }
    if (sets[0] & commonName) {
        // The offset counts from the name reference, not from the start of the record. With only
        // the name "a.txt" and a type, the reference is at 24, the type at 32 and the name at 36,
        // so the offset is 12 and the length 6, including the final zero.
        const auto offset = static_cast<int32_t>(out.size() - reference);
        const uint32_t length = fields.zeroLengthName ? 0 : static_cast<uint32_t>(fields.name->size() + 1);
        std::memcpy(out.data() + reference, &offset, 4);
        std::memcpy(out.data() + reference + 4, &length, 4);
        if (fields.name) {
            out.insert(out.end(), fields.name->begin(), fields.name->end());
            out.push_back(0);
        }
    }
    while (out.size() % 4 != 0) out.push_back(0);
    // Taken after the padding, so that adding it to a record's start gives the next record, again
    // on a multiple of 4. The example above ends at 42 and is padded to 44.
    const auto length = static_cast<uint32_t>(out.size());
    std::memcpy(out.data(), &length, 4);
    std::memcpy(out.data() + 4, sets, 20);
    return out;
}

/// One answer of a fake bulk call: records, or an error number.
struct BulkAnswer {
    std::vector<RecordFields> records;
    int error = 0;
    bool onlyWithoutExtended = false; ///< refuse (ENOTSUP) when the extended group is asked
};

/// A fake bulk call playing back answers in order, then 0 (finished).
class FakeBulk {
public:
    explicit FakeBulk(std::vector<BulkAnswer> answers) : answers_(std::move(answers)) {}

    // Returns the number of records written, 0 at the end, or -1 with errno set. An answer without
    // records or error also returns 0, which looks the same as the end.
    int operator()(int, bool extended, void* buffer, size_t size) {
        ++calls;
        if (next_ >= answers_.size()) return 0;
        const BulkAnswer& answer = answers_[next_];
        // Refused before next_ moves on, so the same answer is still waiting when the caller asks
        // again without the extended group.
        if (answer.onlyWithoutExtended && extended) {
            errno = ENOTSUP;
            return -1;
        }
        // Moves on before the error is looked at, so an error is given once and the next call gets
        // the following answer.
        ++next_;
        if (answer.error != 0) {
            errno = answer.error;
            return -1;
        }
        size_t used = 0;
        for (const RecordFields& fields : answer.records) {
            const auto record = buildRecord(fields);
            // A record is never split. If the buffer is too small the whole answer fails, and it
            // has already been used up.
            if (used + record.size() > size) {
                errno = EINVAL;
                return -1;
            }
            std::memcpy(static_cast<uint8_t*>(buffer) + used, record.data(), record.size());
            used += record.size();
        }
        return static_cast<int>(answer.records.size());
    }

    // Counts every call, including refused ones and those after the last answer. A copy of the
    // object counts for itself.
    int calls = 0;

private:
    std::vector<BulkAnswer> answers_;
    size_t next_ = 0;
};

} // namespace pelx::test
