/*
 * Shows the startup volume's name, used share and free space. All refreshing goes through
 * showVolume(), which the constructor calls once and the model's volume signal calls again after
 * each change. usage() depends on nothing but the volume it is given.
 */
#include "Shell/SidebarFooter.h"

#include <QVBoxLayout>

#include "DesignSystem/Components/ProportionBar.h"
#include "DesignSystem/Components/TextLabel.h"
#include "DesignSystem/Components/TextLine.h"
#include "Model/AppModel.h"
#include "Model/QtText.h"
#include "Shell/ShellAccessibility.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

namespace {

constexpr int barHeight = 5;
/// Below this share of free space the bar warns.
constexpr double lowFreeShare = 0.1;

} // namespace

SidebarFooter::SidebarFooter(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    installShellAccessibility();
    setObjectName("sidebar.footer");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(4);
    name_ = new TextLine(QString(), this);
    name_->setTextFont(textFont(TextStyle::caption, QFont::DemiBold));
    free_ = new TextLabel(QString(), textFont(TextStyle::caption2, std::nullopt, true), Token::textSecondary,
                          this);
    layout->addWidget(name_);
    layout->addWidget(free_);
    connect(&model_, &AppModel::volumesChanged, this, &SidebarFooter::showVolume);
    showVolume();
}

SidebarFooter::Usage SidebarFooter::usage(const VolumeInfo& volume) {
    // Returning here keeps a total of zero out of the division below.
    if (volume.total < 1) return {1.0, Token::review};
    const double free = static_cast<double>(volume.available) / static_cast<double>(volume.total);
    // With 50 of 1000 bytes available, free is 0.05: the bar is 0.95 full in the review colour. At
    // exactly 0.1 free it is still the accent.
    return {1.0 - free, free < lowFreeShare ? Token::review : Token::accent};
}

void SidebarFooter::showVolume() {
    const std::optional<VolumeInfo> volume = model_.startupVolume();
    setVisible(volume.has_value());
    // The old texts stay in the hidden footer; the next volume overwrites them all.
    if (!volume) return;
    const Usage bar = usage(*volume);
    // The bar's colour is fixed at construction: build a new one for each refresh.
    delete bar_;
    bar_ = new ProportionBar(bar.fraction, bar.colour, barHeight, this);
    // Index 1 lies between the name and the free-space label. Deleting the old bar also took it
    // out of the layout, so the index holds at each refresh.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, bar_);
    name_->setText(qt(volume->name));
    const std::string available = ByteFormat::string(volume->available);
    const std::string total = ByteFormat::string(volume->total);
    free_->setText(qt(L("%@ free of %@", available, total)));
    setAccessibleName(qt(L("%@: %@ free of %@", volume->name, available, total)));
}

} // namespace pelx
