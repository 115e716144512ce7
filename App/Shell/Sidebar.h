#pragma once

#include <QWidget>

#include <map>

#include "Model/AppSection.h"

class QButtonGroup;

namespace pelx {

class AppModel;
class SidebarRow;

/// The sidebar of the main window: the sections of the model in their groups, one checkable row
/// per section named "sidebar.<raw value>", the duplicate and similar-image rows with the
/// number of groups of the model's result as badge, and the startup volume at the foot; the rows scroll
/// above the foot when the window is too short for them. The checked row is
/// always the model's section; clicking a row sets it (the model ignores setting the section it already has).
/// The group headings are looked up at construction; the first group has none. Its width stays within 190 to
/// 260 pixels; the window gives it its ideal width. Main thread.
class Sidebar : public QWidget {
    Q_OBJECT
public:
    explicit Sidebar(AppModel& model, QWidget* parent = nullptr);

private:
    void showSection(AppSection section);
    void showBadges();

    AppModel& model_;
    QButtonGroup* rows_;
    std::map<AppSection, SidebarRow*> rowOf_;
};

} // namespace pelx
