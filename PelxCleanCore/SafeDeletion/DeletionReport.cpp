/*
 * Makes report ids and answers questions about a report by scanning its records afresh on each
 * call, so a changed `restored` flag shows in the next answer.
 */
#include "SafeDeletion/DeletionReport.h"

#include <array>
#include <random>

#include "Base/TextCodec.h"

namespace pelx {

std::string DeletionReport::newId() {
    std::random_device source;
    std::array<unsigned char, 16> bytes{};
    for (size_t i = 0; i < bytes.size(); i += 4) {
        const unsigned int word = source();
        // Splits the 32-bit word into four bytes, lowest first: 0x11223344 gives 44, 33, 22, 11.
        for (size_t j = 0; j < 4; ++j) bytes[i + j] = static_cast<unsigned char>(word >> (8 * j));
    }
    // The low four bits stay random: 0xAB becomes 0x4B.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40); // version 4
    // The top two bits become 10, so the digit after the third dash is 8, 9, A or B.
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    std::string text = TextCodec::hexEncoded({reinterpret_cast<const char*>(bytes.data()), bytes.size()},
                                             TextCodec::HexCase::upper);
    // Back to front, so that an insertion does not shift the places still to come; the dashes end
    // up at 8, 13, 18 and 23.
    for (const size_t dash : {20, 16, 12, 8}) text.insert(dash, 1, '-');
    return text;
}

int64_t DeletionReport::count(DeletionStatus status) const {
    int64_t total = 0;
    for (const DeletionRecord& record : records)
        if (record.status == status) ++total;
    return total;
}

int64_t DeletionReport::allocated(DeletionStatus status) const {
    int64_t total = 0;
    for (const DeletionRecord& record : records)
        if (record.status == status) total += record.allocatedSize;
    return total;
}

std::vector<DeletionRecord> DeletionReport::restorable() const {
    std::vector<DeletionRecord> result;
    for (const DeletionRecord& record : records)
        if (record.status == DeletionStatus::movedToTrash && record.trashPath && !record.restored)
            result.push_back(record);
    return result;
}

} // namespace pelx
