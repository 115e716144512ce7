#pragma once

#include <QWidget>

namespace pelx {

/// One point of the onboarding sheet: a symbol beside its title and wrapped text. Read by
/// assistive technology as one element named "title, text". Main thread.
class OnboardingPoint : public QWidget {
    Q_OBJECT
public:
    OnboardingPoint(const char* symbol, const QString& title, const QString& text, QWidget* parent = nullptr);
};

} // namespace pelx
