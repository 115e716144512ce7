#pragma once

#include <functional>
#include <vector>

#include "ScreenParts/ModelSheet.h"

class QDialogButtonBox;
class QLabel;
class QPushButton;

namespace pelx {

/// The application's one error alert: title "Pelx Clean", the message, what it offers to do, and
/// "OK" (Return). Any close by the user runs `dismissed`. Main thread.
class ErrorAlert : public ModelSheet {
    Q_OBJECT
public:
    ErrorAlert(QWidget* window, const QString& message, std::function<void()> dismissed);

    /// Shows another message in the open alert.
    void setMessage(const QString& message);
    [[nodiscard]] QString message() const;

    /// A button beside "OK" that runs `chosen` and leaves the alert open.
    struct Offer {
        QString title;
        std::function<void()> chosen;
    };
    /// Shows `offers` in place of those shown before.
    void setOffers(std::vector<Offer> offers);

private:
    QLabel* message_;
    QDialogButtonBox* buttons_;
    std::vector<QPushButton*> offered_;
};

} // namespace pelx
