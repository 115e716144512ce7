#include "ScreenParts/ContentSlot.h"

#include <QVBoxLayout>

namespace pelx {

ContentSlot::ContentSlot(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void ContentSlot::setContent(QWidget* content) {
    // Deleted at once: a replaced row must not keep answering the tests' or the reader's lookups.
    delete content_;
    content_ = content;
    layout()->addWidget(content_);
}

} // namespace pelx
