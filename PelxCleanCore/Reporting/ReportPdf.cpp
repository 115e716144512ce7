// The PDF export of a report (part of Report).
#include "Reporting/PdfBlocks.h"
#include "Reporting/PdfPainter.h"
#include "Reporting/Report.h"

namespace pelx {

std::string Report::pdf() const { return paintPdf(pdfBlocks(*this), title); }

} // namespace pelx
