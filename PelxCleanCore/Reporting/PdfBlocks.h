#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Reporting/PdfBlock.h"
#include "Reporting/Report.h"

namespace pelx {

/// The paragraphs of `report`'s PDF, top to bottom: title, metadata line, version, the
/// limitations, then each section's title, facts, table header and rows (only when the section
/// has headers; cells joined by "   ·   ") and note. Texts are repaired to valid UTF-8; labels
/// are looked up with `L`.
[[nodiscard]] std::vector<PdfBlock> pdfBlocks(const Report& report);

/// The footer of a page: "Pelx Clean · <title> · <page>", repaired as the blocks are.
[[nodiscard]] std::string pdfFooter(std::string_view title, int page);

} // namespace pelx
