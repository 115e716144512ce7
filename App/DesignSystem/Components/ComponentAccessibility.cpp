/*
 * Gives Qt an accessibility interface for the shared components, each presented as a single
 * element. Once `installComponentAccessibility` has run, Qt passes `componentFactory` a class name
 * and an object, and the factory picks the role and `Kind` that steer the answers of
 * `ComponentInterface`. A checkbox is read and clicked through its widget, so no checked state is
 * copied here.
 */
#include "DesignSystem/Components/ComponentAccessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

#include "DesignSystem/Components/Checkbox.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

namespace {

enum class Kind { hidden, combined, checkbox };

/// One element without children: what it contains is read as its name (and value).
class ComponentInterface final : public QAccessibleWidget {
public:
    ComponentInterface(QWidget* widget, QAccessible::Role role, Kind kind)
        : QAccessibleWidget(widget, role), kind_(kind) {}

    // These three overrides have to agree that there are no children, so that widgets inside a
    // component are not visited separately.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (kind_ == Kind::hidden) state.invisible = true;
        if (kind_ == Kind::checkbox) {
            state.checkable = true;
            // The cast holds because the factory pairs this kind only with the class name
            // `pelx::Checkbox`.
            state.checked = static_cast<const Checkbox*>(widget())->isOn();
        }
        return state;
    }

    QString text(QAccessible::Text t) const override {
        if (kind_ == Kind::checkbox && t == QAccessible::Value) {
            const bool on = static_cast<const Checkbox*>(widget())->isOn();
            return QString::fromStdString(on ? L("Selected") : L("Not selected"));
        }
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override {
        return kind_ == Kind::checkbox ? QStringList{toggleAction()} : QStringList{};
    }
    void doAction(const QString& name) override {
        // Going through `click` runs the same callback as the mouse does, and a disabled checkbox
        // ignores it.
        if (kind_ == Kind::checkbox && name == toggleAction()) static_cast<Checkbox*>(widget())->click();
    }

private:
    Kind kind_;
};

// Qt tries an object's own class name and then those of its base classes, so a subclass can get
// its base's interface. The names are meta-object names including the namespace, and renaming a
// class means changing its text here. Null leaves the class to other factories.
QAccessibleInterface* componentFactory(const QString& className, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) return nullptr;
    if (className == QLatin1String("pelx::SectionTitle"))
        return new ComponentInterface(widget, QAccessible::Heading, Kind::combined);
    if (className == QLatin1String("pelx::StatTile") || className == QLatin1String("pelx::RiskBadge"))
        return new ComponentInterface(widget, QAccessible::StaticText, Kind::combined);
    if (className == QLatin1String("pelx::Checkbox"))
        return new ComponentInterface(widget, QAccessible::CheckBox, Kind::checkbox);
    if (className == QLatin1String("pelx::SymbolView") || className == QLatin1String("pelx::ProportionBar") ||
        className == QLatin1String("pelx::FileIcon") || className == QLatin1String("pelx::Thumbnail"))
        return new ComponentInterface(widget, QAccessible::Graphic, Kind::hidden);
    return nullptr;
}

} // namespace

void installComponentAccessibility() {
    // The initialiser of the static runs on the first call alone, however many components are
    // built.
    static const bool installed = [] {
        QAccessible::installFactory(&componentFactory);
        return true;
    }();
    (void)installed;
}

} // namespace pelx
