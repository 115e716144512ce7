#include "Shell/Sidebar.h"

#include <QButtonGroup>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "DesignSystem/ActionText.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/Symbols.h"
#include "DesignSystem/TextStyle.h"
#include "Model/AppModel.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

namespace {

constexpr int narrowestWidth = 190;
constexpr int widestWidth = 260;
constexpr int symbolSide = 16;

QString qt(const std::string& text) { return QString::fromStdString(text); }

} // namespace

Sidebar::Sidebar(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), rows_(new QButtonGroup(this)) {
    setObjectName("sidebar");
    setMinimumWidth(narrowestWidth);
    setMaximumWidth(widestWidth);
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
            auto* row = new QToolButton(this);
            row->setObjectName(QStringLiteral("sidebar.") + qt(std::string(AppSections::rawValue(section))));
            row->setText(actionText(AppSections::title(section)));
            row->setIcon(Symbols::icon(AppSections::symbol(section), tokenColor(Token::accent), symbolSide));
            row->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            row->setAutoRaise(true);
            row->setCheckable(true);
            row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            rows_->addButton(row);
            rowOf_[section] = row;
            connect(row, &QToolButton::clicked, this, [this, section] { model_.setSection(section); });
            layout->addWidget(row);
        }
    }
    layout->addStretch(1);

    connect(&model_, &AppModel::sectionChanged, this, [this] { showSection(model_.section()); });
    showSection(model_.section());
}

void Sidebar::showSection(AppSection section) { rowOf_.at(section)->setChecked(true); }

} // namespace pelx
