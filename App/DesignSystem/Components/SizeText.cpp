#include "DesignSystem/Components/SizeText.h"

#include "DesignSystem/TextStyle.h"
#include "StorageAccounting/ByteFormat.h"

namespace pelx {

SizeText::SizeText(int64_t bytes, QFont::Weight weight, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setFont(textFont(TextStyle::body, weight, true));
    setBytes(bytes);
}

void SizeText::setBytes(int64_t bytes) { setText(QString::fromStdString(ByteFormat::string(bytes))); }

} // namespace pelx
