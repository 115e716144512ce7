#include "ScreenParts/ScreenColumn.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace pelx {

ScreenColumn::ScreenColumn(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget;
    auto* centring = new QHBoxLayout(page);
    centring->setContentsMargins(24, 24, 24, 24);
    auto* inner = new QWidget;
    inner->setMaximumWidth(1100);
    column_ = new QVBoxLayout(inner);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(16);
    // The column takes all the width up to its cap; only what is left goes to the two sides.
    centring->addStretch(1);
    centring->addWidget(inner, 1000);
    centring->addStretch(1);
    setWidget(page);
    viewport()->setAutoFillBackground(false);
    page->setAutoFillBackground(false);
}

} // namespace pelx
