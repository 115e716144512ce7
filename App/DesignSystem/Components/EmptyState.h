#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

namespace pelx {

/// The placeholder of a screen with nothing to show, centred in all the space offered: a large
/// symbol in `accent`, the title (title 3, semibold), the message (callout, `textSecondary`,
/// centred, at most 460 points wide) and, only when both an action title and an action are
/// given, a prominent button running the action. Texts are shown as given. Main thread.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    EmptyState(const std::string& symbol, const QString& title, const QString& message,
               const std::optional<QString>& actionTitle = std::nullopt, std::function<void()> action = {},
               QWidget* parent = nullptr);
};

} // namespace pelx
