#pragma once

#include <QLabel>

#include <cstdint>

namespace pelx {

/// A byte count as `ByteFormat::string` writes it, in body text with tabular digits and the
/// given weight. Main thread.
class SizeText : public QLabel {
    Q_OBJECT
public:
    SizeText(int64_t bytes, QFont::Weight weight = QFont::Normal, QWidget* parent = nullptr);
    void setBytes(int64_t bytes);
};

} // namespace pelx
