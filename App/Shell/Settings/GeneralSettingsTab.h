#pragma once

#include <QWidget>

namespace pelx {

/// The settings window's "General" tab: pickers for the appearance, the list density, the
/// storage map's colours and sizes, and the package-contents toggle, each bound to its stored
/// setting: a choice is written at once, and a write from elsewhere (the storage map's own size
/// picker) shows here at once. A stored text no choice stands for selects no choice. Main thread.
class GeneralSettingsTab : public QWidget {
    Q_OBJECT
public:
    explicit GeneralSettingsTab(QWidget* parent = nullptr);
};

} // namespace pelx
