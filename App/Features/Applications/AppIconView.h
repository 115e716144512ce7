#pragma once

#include <QWidget>

#include <string>

namespace pelx {

/// An application's icon as the desktop shows it (`AppIcons`, its key from `InstalledApp::icon`),
/// or the application symbol while it loads and where none is found. Decorative: hidden from
/// assistive technology. Main thread.
class AppIconView : public QWidget {
    Q_OBJECT
public:
    AppIconView(std::string key, int side, QWidget* parent = nullptr);

    /// Draws the icon `key` names, or the symbol in `ink`, in the square `area` of `painter`'s
    /// device. Main thread.
    static void paint(QPainter& painter, const QRect& area, const std::string& key, const QColor& ink);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string key_;
};

} // namespace pelx
