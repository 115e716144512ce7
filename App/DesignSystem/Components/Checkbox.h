#pragma once

#include <QAbstractButton>

#include <functional>

namespace pelx {

/// The checkbox of an item in the cleanup selection: "checkmark.square.fill" in `accent` when
/// on, "square" in `textTertiary` otherwise, 15 points. It holds no state of its own: a click
/// runs `toggle` once and only the caller changes what `isOn` shows (through `setOn`). Read by
/// assistive technology as a toggle named `label` with the value "Selected" or "Not selected";
/// the label is not drawn. Main thread.
class Checkbox : public QAbstractButton {
    Q_OBJECT
public:
    Checkbox(bool isOn, const QString& label, std::function<void()> toggle, QWidget* parent = nullptr);

    [[nodiscard]] bool isOn() const { return on_; }
    void setOn(bool on);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool on_;
};

} // namespace pelx
