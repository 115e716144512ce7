/*
 * Builds the sheet from top to bottom: icon and names, the list of points, then the buttons. Get
 * Started accepts the dialog, and the result code picks between the `started` and `dismissed`
 * callbacks; the settings button runs its callback and leaves the sheet open. The model is only
 * read, for whether the settings button is needed, and its signal keeps that current while the
 * sheet is open.
 */
#include "Shell/OnboardingSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "DesignSystem/Components/ProminentButton.h"
#include "DesignSystem/Components/TextLabel.h"
#include "Model/AppModel.h"
#include "Model/QtText.h"
#include "Shell/AppIdentity.h"
#include "Shell/OnboardingPoint.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

namespace {

constexpr int sheetWidth = 600;
constexpr int padding = 32;
constexpr int iconSide = 64;
/// The large title against a 13-point body, as the other roles are sized.
constexpr double largeTitleRatio = 26.0 / 13.0;

// Holds untranslated keys. They are looked up with `L` as the sheet is built, so the static table
// below does not fix a language.
struct Point {
    const char* symbol;
    const char* title;
    const char* text;
};

} // namespace

// The callbacks are copied and not moved, because the body still reads `callbacks.openSettings`
// after the base is built. `started` and `dismissed` are called without a check and must be set;
// `openSettings` may be empty.
OnboardingSheet::OnboardingSheet(AppModel& model, QWidget* window, Callbacks callbacks)
    : ModelSheet(window, [started = callbacks.started, dismissed = callbacks.dismissed](int result) {
          if (result == QDialog::Accepted)
              started();
          else
              dismissed();
      }) {
    setObjectName("onboarding");
    setWindowTitle(qt(L("Pelx Clean")));
    setFixedWidth(sheetWidth);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(padding, padding, padding, padding);
    stack->setSpacing(16);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    // The application's own icon, drawn at the screen's pixel density; only a picture for
    // accessibility, since the name beside it says the same.
    auto* icon = new QLabel;
    icon->setObjectName("onboarding.icon");
    // At a pixel ratio of 2, a 128 by 128 pixel image is asked for and shown at 64 by 64, so it
    // stays sharp.
    icon->setPixmap(AppIdentity::icon().pixmap(QSize(iconSide, iconSide), devicePixelRatioF()));
    icon->setFixedSize(iconSide, iconSide);
    icon->setScaledContents(true);
    icon->setAccessibleName(QString());
    icon->setFocusPolicy(Qt::NoFocus);
    header->addWidget(icon);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    QFont largeTitle = textFont(TextStyle::body, QFont::Bold);
    // Scales the body font's point size by 2: a body of 13 points gives 26, and one of 10 gives
    // 20. The font needs a size in points, since `pointSizeF` gives -1 for one set in pixels.
    largeTitle.setPointSizeF(largeTitle.pointSizeF() * largeTitleRatio);
    names->addWidget(new TextLabel(qt(L("Pelx Clean")), largeTitle, std::nullopt));
    names->addWidget(new TextLabel(qt(L("Reclaim space. Keep control.")), textFont(TextStyle::title3),
                                   Token::textSecondary));
    names->addStretch(1);
    header->addLayout(names, 1);
    stack->addLayout(header);

    static const Point points[] = {
        {"ruler", textKey("Every size is measured"),
         textKey("Sizes come from the filesystem during the scan. Nothing is estimated from file names and "
                 "nothing "
                 "is simulated.")},
        {"hand.raised", textKey("Nothing is removed without you"),
         textKey("Every cleanup shows the exact list of items first. You confirm, and items go to the Trash "
                 "so you "
                 "can put them back.")},
        {"lock.shield", textKey("Everything stays on this Mac"),
         textKey("No account, no network connection, no analytics. Pelx Clean has no code that sends data "
                 "anywhere.")},
        {"key", textKey("You decide what it can read"),
         textKey("macOS asks before Pelx Clean reads Desktop, Documents or Downloads. Full Disk Access is "
                 "optional; without it, protected folders are simply not counted, and the app says so.")},
    };
    auto* list = new QVBoxLayout;
    list->setSpacing(12);
    for (const Point& point : points)
        list->addWidget(new OnboardingPoint(point.symbol, qt(L(point.title)), qt(L(point.text))));
    stack->addLayout(list);

    stack->addStretch(1);
    auto* buttons = new QHBoxLayout;
    auto* settings = new QPushButton(qt(L("Open Full Disk Access Settings")));
    settings->setObjectName("onboarding.settings");
    connect(settings, &QPushButton::clicked, this, [open = callbacks.openSettings] {
        if (open) open();
    });
    buttons->addWidget(settings);
    // The stretch keeps Get Started at the far end even while the settings button is hidden.
    buttons->addStretch(1);
    auto* start = new ProminentButton(qt(L("Get Started")), Token::accent);
    start->setObjectName("onboarding.start");
    start->setFont(textFont(TextStyle::title3)); // the large control size
    connect(start, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(start);
    stack->addLayout(buttons);
    setDefaultButton(start);

    const auto followAccess = [settings, &model] { settings->setVisible(!model.fullDiskAccess()); };
    // With the button as context, the connection ends when the button is destroyed, so the lambda
    // cannot run with a dangling pointer.
    connect(&model, &AppModel::fullDiskAccessChanged, settings, followAccess);
    // Runs after the layouts have given the button its parent, since making a parentless widget
    // visible would open it as its own window. It also comes before the sizing below, because a
    // hidden button takes no room in the layout.
    followAccess();
    // Wrapped texts make the height depend on the width: size it for the fixed width.
    resize(sheetWidth, heightForWidth(sheetWidth));
}

} // namespace pelx
