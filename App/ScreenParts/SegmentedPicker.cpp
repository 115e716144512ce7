/*
 * Builds a row of checkable tool buttons whose group ids are the segments' own values, so a click
 * reaches `chosen` as a value and not as a position.
 */
#include "ScreenParts/SegmentedPicker.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

namespace pelx {

QWidget* segmentedPicker(const QString& name, const QString& label, int width,
                         const std::vector<Segment>& segments, int initial, std::function<void(int)> chosen) {
    auto* picker = new QWidget;
    picker->setObjectName(name);
    picker->setAccessibleName(label);
    picker->setFixedWidth(width);
    auto* row = new QHBoxLayout(picker);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* group = new QButtonGroup(picker);
    for (const Segment& segment : segments) {
        auto* button = new QToolButton;
        button->setText(segment.title);
        button->setObjectName(name + "." + QString::number(segment.value));
        button->setCheckable(true);
        // When no segment has the value `initial`, the row starts with nothing checked.
        button->setChecked(segment.value == initial);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        group->addButton(button, segment.value);
        row->addWidget(button);
    }
    // `idClicked` comes from clicks and not from `setChecked`, so checking a segment from code
    // does not call `chosen`.
    QObject::connect(group, &QButtonGroup::idClicked, picker, std::move(chosen));
    return picker;
}

} // namespace pelx
