/*
 * Supplies Qt's accessibility layer with interfaces for the shell's own widgets, through one
 * factory that chooses by class name. Installing only registers the factory; Qt calls it when it
 * needs an interface for an object. The row interface keeps no copy of the row's state but reads
 * the widget at each query, so it needs no updating.
 */
#include "Shell/ShellAccessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "Shell/SidebarRow.h"

namespace pelx {

namespace {

class SidebarRowInterface final : public QAccessibleWidget {
public:
    explicit SidebarRowInterface(SidebarRow* row) : QAccessibleWidget(row, QAccessible::ListItem) {
        addControllingSignal(QStringLiteral("clicked(bool)"));
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = row()->isChecked();
        return state;
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return row()->title();
        if (t == QAccessible::Value) return row()->badge();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction()) row()->click();
    }

private:
    // The unchecked cast holds because shellFactory() creates this interface only for the
    // SidebarRow class name.
    [[nodiscard]] SidebarRow* row() const { return static_cast<SidebarRow*>(widget()); }
};

/// One element without children: its accessible name says all it shows.
class CombinedInterface final : public QAccessibleWidget {
public:
    explicit CombinedInterface(QWidget* widget) : QAccessibleWidget(widget, QAccessible::StaticText) {}
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
};

// The names include the namespace, as Qt's meta-objects report them, so renaming or moving a class
// needs a change here too. Null leaves the object to Qt's other interfaces.
QAccessibleInterface* shellFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("pelx::SidebarRow"))
        return new SidebarRowInterface(static_cast<SidebarRow*>(object));
    if (className == QLatin1String("pelx::SidebarFooter") ||
        className == QLatin1String("pelx::OnboardingPoint"))
        return new CombinedInterface(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

void installShellAccessibility() {
    // The initialiser of a static local runs at the first call only, so each row and the footer
    // can call this without registering the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(&shellFactory);
        return true;
    }();
    (void)installed;
}

} // namespace pelx
