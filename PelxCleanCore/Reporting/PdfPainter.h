#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Reporting/PdfBlock.h"

namespace pelx {

/// Lays `blocks` out with `layOutPdf` and `PangoText` and paints them into a PDF document in
/// memory: US Letter pages at 72 dpi, each closed by the footer "Pelx Clean · <title> · <n>"
/// (regular 8 pt, grey 0.45, baseline at (48, 26)); document title `title`, creator
/// "Pelx Clean". Empty when cairo cannot make the document. Runs on the caller's thread.
[[nodiscard]] std::string paintPdf(const std::vector<PdfBlock>& blocks, std::string_view title);

} // namespace pelx
