/*
 * Builds the rows from the section groups and keeps their selection and badges in step with the
 * model. A click writes the section to the model, and sectionChanged leads back to showSection(),
 * so a change made elsewhere takes the same path. `rowOf_` must be filled before the first
 * showSection() and showBadges() calls, which both look rows up in it.
 */
#include "Shell/Sidebar.h"

#include <QButtonGroup>
#include <QLabel>
#include <QVBoxLayout>

#include "DesignSystem/TextStyle.h"
#include "Model/AppModel.h"
#include "Model/QtText.h"
#include "Shell/SidebarFooter.h"
#include "Shell/SidebarRow.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

namespace {

constexpr int narrowestWidth = 190;
constexpr int widestWidth = 260;

} // namespace

Sidebar::Sidebar(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), rows_(new QButtonGroup(this)) {
    setObjectName("sidebar");
    setMinimumWidth(narrowestWidth);
    setMaximumWidth(widestWidth);
    // Checking one row unchecks the previous one, so showSection() has nothing to uncheck, and a
    // click on the current row leaves it checked.
    rows_->setExclusive(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(2);
    for (const AppSectionGroup& group : AppSections::groups()) {
        if (!group.name.empty()) {
            auto* heading = new QLabel(qt(L(group.name)), this);
            heading->setFont(textFont(TextStyle::caption, QFont::DemiBold));
            heading->setContentsMargins(6, 10, 0, 2);
            layout->addWidget(heading);
        }
        for (const AppSection section : group.sections) {
            auto* row = new SidebarRow(section, this);
            rows_->addButton(row);
            rowOf_[section] = row;
            // setChecked() does not emit clicked, so following the model never writes back to it
            // from here.
            connect(row, &QToolButton::clicked, this, [this, section] { model_.setSection(section); });
            layout->addWidget(row);
        }
    }
    layout->addStretch(1);
    layout->addWidget(new SidebarFooter(model_, this));

    connect(&model_, &AppModel::sectionChanged, this, [this] { showSection(model_.section()); });
    showSection(model_.section());
    connect(&model_, &AppModel::duplicatesChanged, this, &Sidebar::showBadges);
    connect(&model_, &AppModel::similarChanged, this, &Sidebar::showBadges);
    showBadges();
}

// at() throws for an unknown section, so the groups must list each section the model can hold.
void Sidebar::showSection(AppSection section) { rowOf_.at(section)->setChecked(true); }

void Sidebar::showBadges() {
    // The group count of a search's result; no badge before the first result.
    const auto count = [](const auto& result) {
        return result ? qt(ByteFormat::count(static_cast<int64_t>(result->groups.size()))) : QString();
    };
    rowOf_.at(AppSection::duplicates)->setBadge(count(model_.duplicates()));
    rowOf_.at(AppSection::similar)->setBadge(count(model_.similar()));
}

} // namespace pelx
