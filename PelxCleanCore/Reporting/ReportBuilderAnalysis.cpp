// The report builders over duplicate and similar-image searches (part of ReportBuilder).
#include "Reporting/ReportBuilder.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"

namespace pelx::ReportBuilder {

namespace {

// A hard link takes precedence, so a file that matches both tests gets only that remark. With
// neither, the cell is empty but still present, which keeps every row at four cells.
std::string storageRemark(const DuplicateFile& file) {
    if (!file.hardLinkPaths.empty()) return L("hard-linked");
    if (file.mayShareBlocks) return L("may share blocks");
    return {};
}

} // namespace

// The facts cover every group in the result, while the table stops after `top` groups, so the
// table's rows need not add up to the figures above them.
std::vector<ReportSection> duplicates(const DuplicateResult& result, int top) {
    ReportSection analysis(
        L("Duplicate analysis"),
        {{L("Groups"), ByteFormat::count(int64_t(result.groups.size()))},
         {L("Files compared"), ByteFormat::count(result.candidates)},
         {L("Content in extra copies"), ByteFormat::string(result.redundantLogical())},
         {L("Data hashed"), ByteFormat::string(result.bytesHashed)},
         {L("Unreadable files"), ByteFormat::count(int64_t(result.unreadable.size()))}},
        {}, {},
        L("Groups are files with the same SHA-256 digest. Extra-copy size is content size; clones "
          "and hard links free less."));

    std::vector<std::vector<std::string>> rows;
    // A negative `top` is raised to 0 before the cast, which would otherwise turn it into a huge
    // size. With 3 groups, a `top` of 5 keeps 3 and -1 keeps none. The limit counts groups, not
    // rows: two groups of three files give six rows.
    const size_t kept = std::min(result.groups.size(), size_t(std::max(top, 0)));
    for (size_t g = 0; g < kept; ++g) {
        const DuplicateGroup& group = result.groups[g];
        // Shortened for display; a digest of fewer than 12 characters is kept whole.
        const std::string digest = group.digest.substr(0, 12);
        const std::string size = ByteFormat::string(group.logicalSize);
        for (const DuplicateFile& file : group.files)
            rows.push_back({digest, size, file.path, storageRemark(file)});
    }
    ReportSection groups(L("Duplicate groups"), {}, {L("Digest"), L("Size"), L("Path"), L("Storage")},
                         std::move(rows), std::nullopt);
    return {std::move(analysis), std::move(groups)};
}

// Group number and confidence are repeated on every image's row, so a row can be read without its
// neighbours. Numbers start at 1 and follow the order of the groups in the result, all of which
// are listed.
std::vector<ReportSection> similar(const SimilarResult& result) {
    std::vector<std::vector<std::string>> rows;
    for (size_t g = 0; g < result.groups.size(); ++g) {
        // The confidence is scaled by 100 before the cut: 0.987 becomes 98.7 and shows as 98 %,
        // and 0.999 shows as 99 %, not 100 %.
        const SimilarGroup& group = result.groups[g];
        // Cut toward zero, as the confidence is shown everywhere else.
        const std::string confidence = std::to_string(int64_t(group.confidence * 100)) + " %";
        for (const SimilarImage& image : group.images)
            rows.push_back({std::to_string(g + 1), confidence,
                            std::to_string(image.pixelWidth) + "\u00D7" + std::to_string(image.pixelHeight),
                            ByteFormat::string(image.logicalSize), image.path});
    }
    // The cells pushed above must stay in the order of these headers, since nothing else ties a
    // value to its column.
    return {ReportSection(
        L("Similar images"),
        {{L("Images examined"), ByteFormat::count(result.imagesExamined)},
         {L("Groups"), ByteFormat::count(int64_t(result.groups.size()))},
         {L("Unreadable images"), ByteFormat::count(result.unreadable)}},
        {L("Group"), L("Confidence"), L("Pixels"), L("Size"), L("Path")}, std::move(rows),
        L("Perceptual similarity is not equality. Review every group before removing anything."))};
}

} // namespace pelx::ReportBuilder
