/*
 * Lays out a warning symbol, a title, a selectable message and a button box in a sheet that can be
 * updated while it is open. OK goes through the box's `accepted` signal to `QDialog::accept`,
 * while offered buttons call their own callbacks and do not touch the dialog's result. `setOffers`
 * keeps the buttons it added in `offered_`, so the next call can take out exactly those and leave
 * OK in place.
 */
#include "Shell/ErrorAlert.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "DesignSystem/Components/SymbolView.h"
#include "DesignSystem/Components/TextLabel.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

namespace {

constexpr int symbolSide = 32;
constexpr int messageWidth = 360;

} // namespace

// The sheet's result code is dropped, so OK and other closes look the same to the caller.
// `dismissed` is called without a check and must not be empty.
ErrorAlert::ErrorAlert(QWidget* window, const QString& message, std::function<void()> dismissed)
    : ModelSheet(window, [dismissed = std::move(dismissed)](int) { dismissed(); }) {
    setObjectName("alert");
    const QString title = QString::fromStdString(L("Pelx Clean"));
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(12);
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    row->addWidget(new SymbolView("exclamationmark.triangle.fill", Token::review, symbolSide), 0,
                   Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(new TextLabel(title, textFont(TextStyle::headline), std::nullopt));
    message_ = new TextLabel(message, textFont(TextStyle::body), std::nullopt);
    message_->setObjectName("alert.message");
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    message_->setFixedWidth(messageWidth);
    texts->addWidget(message_);
    row->addLayout(texts, 1);
    layout->addLayout(row);
    buttons_ = new QDialogButtonBox(this);
    QPushButton* ok = buttons_->addButton(QString::fromStdString(L("OK")), QDialogButtonBox::AcceptRole);
    ok->setObjectName("alert.ok");
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons_);
    setDefaultButton(ok);
}

void ErrorAlert::setMessage(const QString& message) { message_->setText(message); }

void ErrorAlert::setOffers(std::vector<Offer> offers) {
    for (QPushButton* button : offered_) {
        buttons_->removeButton(button);
        // `removeButton` takes the button out of the box but does not delete it. Deletion waits
        // for the event loop because `setOffers` may be running inside this very button's click.
        button->deleteLater();
    }
    offered_.clear();
    for (Offer& offer : offers) {
        QPushButton* button = buttons_->addButton(offer.title, QDialogButtonBox::ActionRole);
        button->setObjectName("alert.offer");
        // The button owns its callback through the connection, so the callback goes when the
        // button does. It must not be empty.
        connect(button, &QPushButton::clicked, this, [chosen = std::move(offer.chosen)] { chosen(); });
        offered_.push_back(button);
    }
}

QString ErrorAlert::message() const { return message_->text(); }

} // namespace pelx
