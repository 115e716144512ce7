#pragma once

#include <QWidget>

#include <optional>

#include "DesignSystem/Tokens.h"
#include "StorageAccounting/VolumeInfo.h"

namespace pelx {

class AppModel;
class ProportionBar;
class TextLabel;
class TextLine;

/// The startup volume at the foot of the sidebar: its name, a bar of the used share and
/// "%@ free of %@", read by assistive technology as one element "%@: %@ free of %@". Follows
/// the model's volume list; without a startup volume it is hidden and takes no space.
/// Main thread.
class SidebarFooter : public QWidget {
    Q_OBJECT
public:
    explicit SidebarFooter(AppModel& model, QWidget* parent = nullptr);

    /// The bar of a volume: its used fraction and colour. A volume reporting no capacity shows
    /// a full bar; under 10 % free shows the review colour, else the accent.
    struct Usage {
        double fraction;
        Token colour;
    };
    [[nodiscard]] static Usage usage(const VolumeInfo& volume);

private:
    void showVolume();

    AppModel& model_;
    TextLine* name_;
    QWidget* bar_ = nullptr;
    TextLabel* free_;
};

} // namespace pelx
