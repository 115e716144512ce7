#pragma once

#include <QToolButton>

#include "Model/AppSection.h"

namespace pelx {

/// One section of the sidebar: the section's symbol in the accent (re-tinted when the
/// appearance changes) and title, and at the trailing edge an optional count badge. Checkable;
/// assistive technology reads it as a list item named by its title, selected when checked, with
/// the badge as its value. Main thread.
class SidebarRow : public QToolButton {
    Q_OBJECT
public:
    SidebarRow(AppSection section, QWidget* parent = nullptr);

    /// The section's title as a person reads it (the button's text escapes "&").
    [[nodiscard]] QString title() const;

    /// The badge text; empty hides the badge.
    void setBadge(const QString& text);
    [[nodiscard]] QString badge() const { return badge_; }

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void tint();
    [[nodiscard]] QRect badgeRect() const;

    AppSection section_;
    QString badge_;
};

} // namespace pelx
