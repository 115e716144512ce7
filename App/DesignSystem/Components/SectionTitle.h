#pragma once

#include <QWidget>

#include <optional>

namespace pelx {

/// A section's title (title 3, semibold) and, when given, its subtitle below (callout,
/// `textSecondary`, wrapping to as many lines as it needs), 2 points apart. Assistive technology
/// reads both as one header. Texts are shown as given. Main thread.
class SectionTitle : public QWidget {
    Q_OBJECT
public:
    SectionTitle(const QString& title, const std::optional<QString>& subtitle, QWidget* parent = nullptr);
};

} // namespace pelx
