#pragma once

#include "ScreenParts/ModelSheet.h"

class QLabel;

namespace pelx {

/// The application's one error alert: title "Pelx Clean", the message, and "OK" (Return).
/// Any close by the user runs `dismissed`. Main thread.
class ErrorAlert : public ModelSheet {
    Q_OBJECT
public:
    ErrorAlert(QWidget* window, const QString& message, std::function<void()> dismissed);

    /// Shows another message in the open alert.
    void setMessage(const QString& message);
    [[nodiscard]] QString message() const;

private:
    QLabel* message_;
};

} // namespace pelx
