/*
 * Builds the pane for one application: its header, a card of facts, the files associated with it
 * and the buttons that put them into the cleanup selection. The constructor fills the pane from
 * the values it is given, and files without a value means that the search is not finished. The
 * static helpers turn an application's data into text and items and touch no widget. Nothing is
 * removed here: the buttons call the model's selectUninstall, and where an installer owns the
 * application its command is shown to copy. resizeEvent later turns the button row to suit the
 * width.
 */
#include "Features/Applications/AppDetail.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "Applications/AppInventory.h"
#include "DesignSystem/Components/BusyBar.h"
#include "DesignSystem/Components/Card.h"
#include "DesignSystem/Components/InfoBanner.h"
#include "DesignSystem/Components/ProminentButton.h"
#include "DesignSystem/Components/SectionTitle.h"
#include "DesignSystem/Components/SymbolView.h"
#include "DesignSystem/Components/TextLabel.h"
#include "DesignSystem/Components/TextLine.h"
#include "Features/Applications/AppIconView.h"
#include "Model/AppModel.h"
#include "Model/QtText.h"
#include "Platform/Files/PathComponents.h"
#include "ScreenParts/Candidates/CandidateList.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/PathDisplay.h"

namespace pelx {

namespace {

/// Why an entry could not be read, as a clause the user can act on.
std::string unreadReason(EntryUnread why) {
    // The clause goes in parentheses into the sentences of programFolderNote. The empty text for
    // none is a signal there: it selects the sentence that gives no reason.
    switch (why) {
    case EntryUnread::largeScript:
        return L("a script it runs is over 64 KiB");
    case EntryUnread::foreignProgram:
        return L("a program it runs is neither an ELF binary nor a script");
    case EntryUnread::unreadableScript:
        return L("a script it runs cannot be read");
    case EntryUnread::deepScripts:
        return L("its scripts run other scripts too deep to follow");
    case EntryUnread::programFromInput:
        return L("a shell or interpreter it starts reads its commands from elsewhere");
    case EntryUnread::anywhere:
        return L("a word of its command may lead anywhere");
    case EntryUnread::silentPlace:
        return L("a place it names is on a disk that does not answer or cannot be listed");
    case EntryUnread::unlistedFolder:
        return L("the folder is on a disk that does not answer or cannot be listed");
    case EntryUnread::none:
        break;
    }
    return {};
}

/// Why the program folder `folder` (as shown) is only named: what could not be read, and where.
std::string programFolderNote(const InstalledApp& app, const std::string& folder) {
    // Goes from the least known to the most: no failed reading at all, a failure without a reason,
    // a reason without a place, and last a reason with the place. Each sentence ends with the
    // outcome, that nothing of the folder is selected.
    if (!app.programFolderUnread)
        return L(
            "The program is in %@. Pelx Clean cannot tell that this folder holds only this application, so "
            "nothing of it is selected.",
            folder);
    const std::string reason = unreadReason(app.programFolderUnreadWhy);
    if (reason.empty())
        return L(
            "The program is in %@. Pelx Clean could not read everything that a menu or startup entry starts, "
            "so nothing of this folder is selected.",
            folder);
    // Here the reason is known but not the entry or folder it comes from, so only the reason is
    // given.
    if (app.programFolderUnreadFrom.empty())
        return L(
            "The program is in %@. Pelx Clean could not read everything that a menu or startup entry starts "
            "(%@), so nothing of this folder is selected.",
            folder, reason);
    // A folder starts nothing itself: what could not be read is what its entries start.
    if (app.programFolderUnreadWhy == EntryUnread::unlistedFolder)
        return L("The program is in %@. Pelx Clean could not read what the entries in %@ start (%@), so "
                 "nothing of this folder is selected.",
                 folder, abbreviatingHome(app.programFolderUnreadFrom), reason);
    // The usual full form, with three values in the order of the placeholders: the folder, the
    // entry whose start could not be followed, and the reason.
    return L("The program is in %@. Pelx Clean could not read everything that %@ starts (%@), so nothing of "
             "this folder is selected.",
             folder, abbreviatingHome(app.programFolderUnreadFrom), reason);
}

/// The pane's inner margin, also the space between its parts.
constexpr int margin = 16;

/// The tallest the associated-files list gets; more rows scroll inside it.
constexpr int associatedMaximumHeight = 420;

// A label whose text can be marked with the mouse or the keyboard, for values worth copying such
// as an identifier or a command.
TextLabel* selectableLabel(const QString& text, const QFont& font, std::optional<Token> token) {
    auto* label = new TextLabel(text, font, token);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

} // namespace

// Gives the path that signatureText turns into "Installed in …". An AppImage is its own place;
// sources other than a desktop entry have none. For a desktop entry the first path that is not
// empty wins, in the order companion, sizePath, programFolder, and the program is the last resort.
// That may be empty or no absolute path, so the caller tests for a leading slash.
std::string AppDetail::programPlace(const InstalledApp& app) {
    if (app.source == AppSource::appImage) return app.path;
    if (app.source != AppSource::desktopEntry) return {};
    for (const std::string* place : {&app.companion, &app.sizePath, &app.programFolder})
        if (!place->empty()) return *place;
    return app.program;
}

// Words the signature in two stages: the kind gives the base text, then a failed check may add a
// suffix. No signature yet shows as "…". checkedHere tells a signature checked by this program
// from one taken from a provenance. A checked developerID with authority "Example" and valid false
// reads "Example — signature does not validate".
std::string AppDetail::signatureText(const std::optional<SignatureInfo>& signature, bool checkedHere,
                                     std::string_view place) {
    if (!signature) return "…";
    std::string base;
    // Cleared for the two kinds without an identity, where a failed validation would add nothing
    // to what the base text says.
    bool canFail = true;
    switch (signature->kind) {
    case SignatureInfo::Kind::apple:
        base = L("Apple (system software)");
        break;
    case SignatureInfo::Kind::appStore:
        // A provenance names its store ("Flathub", "Snap Store").
        base = checkedHere ? L("Mac App Store") : signature->authority.value_or(L("Mac App Store"));
        break;
    case SignatureInfo::Kind::developerID:
        // A provenance without a title names its remote or publisher (the team identifier).
        base = signature->authority ? *signature->authority
                                    : signature->teamID.value_or(L("Verified publisher"));
        break;
    case SignatureInfo::Kind::adHoc:
        base = L("Ad-hoc signature (no identity)");
        canFail = false;
        break;
    // The order of the tests matters: a place that is no absolute path gives a dash, then the home
    // folder is tried, and what is left is named by its parent. A program at /opt/tool/run reads
    // "Installed in /opt/tool".
    case SignatureInfo::Kind::unsigned_:
        // Only a bundle's signature is checked here; of anything else the user installed (an
        // AppImage, a program, their own menu entry) nothing was checked, so say where it is.
        if (checkedHere)
            base = L("Not signed");
        else if (!place.starts_with('/'))
            base = "—";
        else if (isStrictlyUnder(place, PathDisplay::home()))
            base = L("Installed in your home folder");
        else
            base = L("Installed in %@", abbreviatingHome(parentPath(place)));
        canFail = false;
        break;
    case SignatureInfo::Kind::other:
        base = signature->authority ? *signature->authority : L("Other certificate");
        break;
    }
    // Only a check this program made can fail; a provenance was never verified here.
    if (canFail && checkedHere && !signature->valid) base += " — " + L("signature does not validate");
    return base;
}

std::string AppDetail::versionText(const InstalledApp& app) {
    // Version 2.1 with build 214 gives "2.1 (214)". Outside bundles a missing build drops the
    // parentheses, and a missing version as well leaves a dash.
    if (app.source == AppSource::bundle || !app.build.empty()) return app.version + " (" + app.build + ")";
    return app.version.empty() ? "—" : app.version;
}

// Keeps the files matched by identifier, in their order. Both uses in buttons() go through it, so
// a file matched with any other confidence is never selected by the button.
std::vector<AssociatedFile> AppDetail::identifierMatched(const std::vector<AssociatedFile>& files) {
    std::vector<AssociatedFile> matched;
    std::ranges::copy_if(files, std::back_inserter(matched), [](const AssociatedFile& file) {
        return file.confidence == AssociatedFile::Confidence::identifier;
    });
    return matched;
}

// Gets the list's rows from the same function that makes the items for an uninstall, then cuts off
// the application's own. This relies on uninstallItems putting the files' items last, one for each
// file.
std::vector<CleanupItem> AppDetail::fileItems(const InstalledApp& app,
                                              const std::vector<AssociatedFile>& files) {
    // A stand-in measurement keeps the core from measuring the bundle on this thread (nor what it
    // is sized on elsewhere), and without its companion, nor its entries and starters as its own
    // items, nothing else is measured; the application's items are dropped anyway, and each file
    // stays an item of its own, a menu entry said as one.
    InstalledApp measured = app;
    // A real measurement is kept; the empty one only fills the gap. All of this changes a copy, so
    // the caller's application is untouched.
    if (!measured.measurement) measured.measurement = Measurement{};
    measured.companion.clear();
    measured.sizePath.clear();
    // One empty slot for each entry, and below for each starter, which keeps these vectors as long
    // as the ones they describe.
    measured.entryMeasurements.assign(measured.entries.size(), std::nullopt);
    measured.starterMeasurements.assign(measured.starters.size(), std::nullopt);
    std::vector<CleanupItem> items = AppInventory::uninstallItems(measured, files);
    // Drops everything before the last files.size() items: with 5 items and 2 files, the first 3
    // go. The min keeps the iterator within the vector should there be fewer items than files;
    // then nothing is dropped.
    items.erase(items.begin(),
                items.end() - static_cast<std::ptrdiff_t>(std::min(items.size(), files.size())));
    return items;
}

AppDetail::AppDetail(const ScreenContext& context, const InstalledApp& app,
                     const std::optional<std::vector<AssociatedFile>>& files, QWidget* parent)
    : QScrollArea(parent) {
    setObjectName(QStringLiteral("apps.detail"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    body->setBackgroundRole(QPalette::Window);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(margin);
    column->addWidget(header(context, app));
    column->addWidget(facts(app));
    // A system application gets a banner in place of the file list and the buttons, so nothing of
    // it can be selected from this pane. No button row is created either, which is why resizeEvent
    // tests for one.
    if (app.isSystem) {
        auto* banner = new InfoBanner(
            "lock.shield",
            qt(L("This application is part of macOS. Pelx Clean does not remove system applications.")));
        banner->setObjectName(QStringLiteral("apps.systemBanner"));
        column->addWidget(banner);
        column->addStretch(1);
    } else {
        column->addWidget(associatedFiles(context, app, files));
        column->addWidget(buttons(context.model, context.files.copyText, app, files));
        auto* note =
            new TextLabel(qt(L("Selecting adds the items to the cleanup selection. Nothing is removed "
                               "until you review and confirm.")),
                          textFont(TextStyle::caption), Token::textSecondary);
        note->setWordWrap(true);
        note->setAlignment(Qt::AlignRight);
        column->addWidget(note);
        column->addStretch(1);
    }
    // The scroll area takes ownership of the body. It is set last because setWidget expects the
    // widget's layout to be in place already.
    setWidget(body);
}

QWidget* AppDetail::header(const ScreenContext& context, const InstalledApp& app) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* icon = new AppIconView(app.icon, 64);
    icon->setObjectName(QStringLiteral("apps.icon"));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    auto* name = new TextLabel(qt(app.name), textFont(TextStyle::title2, QFont::DemiBold), std::nullopt);
    name->setObjectName(QStringLiteral("apps.name"));
    lines->addWidget(name);
    // The desktop's fixed-width font may come in another size than the interface font, so it is
    // given the callout size to match the lines around it.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(textFont(TextStyle::callout).pointSizeF());
    lines->addWidget(selectableLabel(qt(app.bundleID), mono, Token::textSecondary));
    // The path gives way in its middle when the pane is narrow, keeping its start and the
    // application's own name; the tooltip has it whole and with the home folder written out.
    auto* location = new TextLine(qt(abbreviatingHome(app.path)));
    location->setTextFont(textFont(TextStyle::caption));
    location->setToken(Token::textSecondary);
    location->setElide(Qt::ElideMiddle);
    location->setToolTip(qt(app.path));
    lines->addWidget(location);
    row->addLayout(lines, 1);
    // Asked once, while the pane is built; an application that starts or quits later does not
    // change this mark.
    if (context.model.runningBundleIDs().contains(app.bundleID)) {
        auto* running = new QWidget;
        running->setObjectName(QStringLiteral("apps.running"));
        auto* label = new QHBoxLayout(running);
        label->setContentsMargins(0, 0, 0, 0);
        label->setSpacing(4);
        const QFont font = textFont(TextStyle::callout);
        label->addWidget(new SymbolView("play.circle", Token::review, QFontMetrics(font).height()));
        label->addWidget(new TextLabel(qt(L("running")), font, Token::review));
        row->addWidget(running, 0, Qt::AlignVCenter);
    }
    return box;
}

QWidget* AppDetail::facts(const InstalledApp& app) {
    auto* grid = new QWidget;
    auto* rows = new QGridLayout(grid);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setHorizontalSpacing(16);
    rows->setVerticalSpacing(6);
    const QFont font = textFont(TextStyle::callout);
    // Adds a row with the label on the left and a selectable value on the right. The name becomes
    // the value's object name and is never shown.
    const auto fact = [&](const char* name, const std::string& label, const std::string& value) {
        // An empty QGridLayout already reports one row, so the first fact goes to row 1 and the
        // next to row 2. Row 0 stays empty.
        const int row = rows->rowCount();
        rows->addWidget(new TextLabel(qt(label), font, Token::textSecondary), row, 0, Qt::AlignLeft);
        auto* shown = selectableLabel(qt(value), font, std::nullopt);
        shown->setObjectName(QString::fromLatin1(name));
        rows->addWidget(shown, row, 1, Qt::AlignLeft);
    };
    fact("apps.version", L("Version"), versionText(app));
    // A size not known yet shows as "…", like a signature not known yet, which sets it apart from
    // a real value of zero.
    fact("apps.size", L("Size on disk"), app.sizeOnDisk() ? ByteFormat::string(*app.sizeOnDisk()) : "…");
    // Only a bundle counts as checked here. For other sources the text names a provenance or the
    // place from programPlace.
    fact("apps.signedBy", L("Signed by"),
         signatureText(app.signature, app.source == AppSource::bundle, programPlace(app)));
    fact("apps.team", L("Developer team"),
         app.signature && app.signature->teamID ? *app.signature->teamID : std::string("—"));
    fact("apps.lastUsed", L("Last used"),
         app.lastUsed ? ByteFormat::date(*app.lastUsed) : L("Not recorded by Spotlight"));
    rows->setColumnStretch(1, 1);
    return new Card(grid, 16);
}

// Has three states: no value shows a busy bar, an empty list says that nothing was found, and
// otherwise the files are listed. Passing an empty list while the search still runs would
// therefore claim a result.
QWidget* AppDetail::associatedFiles(const ScreenContext& context, const InstalledApp& app,
                                    const std::optional<std::vector<AssociatedFile>>& files) {
    auto* box = new QWidget;
    auto* stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->addWidget(new SectionTitle(qt(L("Associated files")),
                                      qt(L("Found in your Library. The certainty of each match is stated; "
                                           "name-only matches are high risk and never preselected."))));
    if (!files) {
        stack->addWidget(makeBusyBar(QStringLiteral("apps.associatedProgress")));
    } else if (files->empty()) {
        auto* none = new TextLabel(qt(L("No associated file found.")), textFont(TextStyle::callout),
                                   Token::textSecondary);
        none->setObjectName(QStringLiteral("apps.noAssociated"));
        stack->addWidget(none);
    } else {
        auto* list = new CandidateList(context, QStringLiteral("apps.associated"));
        list->setSections({CandidateSection{.header = {}, .items = fileItems(app, *files), .hints = {}}});
        // As tall as its rows up to a limit, so the buttons follow them; more rows, or an opened
        // explanation, scroll inside the list.
        int rowsHeight = 2 * list->frameWidth();
        // Adds up the rows, so the sections must be set first. The frame counts twice, for top and
        // bottom. With a frame of 1 and rows of 40, five rows give 202 pixels, while twelve give
        // 482 and are cut to 420.
        for (int row = 0; row < list->model()->rowCount(); ++row) rowsHeight += list->sizeHintForRow(row);
        list->setFixedHeight(std::min(rowsHeight, associatedMaximumHeight));
        stack->addWidget(list);
    }
    return box;
}

// Stacks what explains the choice above the choice itself: a removal command where one applies,
// the note about the program folder, then the one or two buttons. It also sets buttonRow_ and
// buttonsWidth_, which resizeEvent uses.
QWidget* AppDetail::buttons(AppModel& model, const std::function<void(const std::string&)>& copyText,
                            const InstalledApp& app,
                            const std::optional<std::vector<AssociatedFile>>& files) {
    auto* box = new QWidget;
    auto* stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    // How to remove what cannot be selected goes right above the button, as wide as the pane, so
    // a long command wraps instead of widening it.
    if (!app.isRemovableFile() && (app.source != AppSource::desktopEntry || !app.manager.empty()))
        stack->addWidget(removalCommand(copyText, app));
    // The program folder is named here but not offered; the note says why it stays out of the
    // selection.
    if (!app.programFolder.empty()) {
        const std::string folder = abbreviatingHome(app.programFolder);
        auto* note = new TextLabel(qt(programFolderNote(app, folder)), textFont(TextStyle::callout),
                                   Token::textSecondary);
        note->setObjectName(QStringLiteral("apps.programFolderNote"));
        note->setWordWrap(true);
        stack->addWidget(note);
    }
    buttonRow_ = new QBoxLayout(QBoxLayout::LeftToRight);
    stack->addLayout(buttonRow_);
    buttonRow_->addStretch(1);
    // Stays null for an application that is no removable file, and the width below then counts one
    // button and no gap.
    QPushButton* appOnly = nullptr;
    if (app.isRemovableFile()) {
        appOnly = new QPushButton(qt(L("Select Application Only")));
        appOnly->setObjectName(QStringLiteral("apps.selectApp"));
        appOnly->setAutoDefault(false);
        // The empty list means the application without its files. The application is captured by
        // value, so the click does not depend on the caller's object; the model is captured by
        // reference and must outlive the pane.
        connect(appOnly, &QPushButton::clicked, this, [&model, app] { model.selectUninstall(app, {}); });
        buttonRow_->addWidget(appOnly, 0, Qt::AlignRight);
    }
    // What its installer removes cannot be selected: the button then selects its data alone.
    auto* withFiles =
        new ProminentButton(qt(app.isRemovableFile() ? L("Select Application and Identifier-Matched Files")
                                                     : L("Select Identifier-Matched Data Only")),
                            Token::accent);
    withFiles->setObjectName(QStringLiteral("apps.selectUninstall"));
    // Enabled once the files are known, and only when it would select something.
    withFiles->setEnabled(files && (app.isRemovableFile() || !identifierMatched(*files).empty()));
    // The files are copied in and filtered again at the click, with the same function that decided
    // whether the button is enabled. The test for a value keeps the dereference valid by itself,
    // whatever the button's state.
    connect(withFiles, &QPushButton::clicked, this, [&model, app, files] {
        if (files) model.selectUninstall(app, identifierMatched(*files));
    });
    buttonRow_->addWidget(withFiles, 0, Qt::AlignRight);
    // The width the buttons need side by side, without the pane's margins. Buttons of 200 and 320
    // with a gap of 6 need 526.
    buttonsWidth_ =
        (appOnly ? appOnly->sizeHint().width() + buttonRow_->spacing() : 0) + withFiles->sizeHint().width();
    return box;
}

QWidget* AppDetail::removalCommand(const std::function<void(const std::string&)>& copyText,
                                   const InstalledApp& app) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("apps.removal"));
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(4);
    const QFont font = textFont(TextStyle::callout);
    const std::optional<std::string> command = AppInventory::removalCommand(app);
    // With no command to offer, a sentence takes its place, naming the package manager where it is
    // known. It returns early, so there is then no "Copy" button.
    if (!command) {
        auto* text =
            new TextLabel(qt(app.manager.empty() ? L("Remove it with your distribution's package manager.")
                                                 : L("Remove it with %@.", app.manager)),
                          font, Token::textSecondary);
        text->setObjectName(QStringLiteral("apps.removalNote"));
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignRight);
        grid->addWidget(text, 0, 0);
        return box;
    }
    // Shown to copy, never run: removing it is the installer's job and may need the administrator.
    grid->addWidget(new TextLabel(qt(L("Remove it with:")), font, Token::textSecondary), 0, 0);
    auto* copy = new QPushButton(qt(L("Copy")));
    copy->setObjectName(QStringLiteral("apps.copyRemoval"));
    copy->setAutoDefault(false);
    // The callback and the command are copied into the handler, because the references end with
    // the constructor. An empty std::function would throw when called, hence the test.
    connect(copy, &QPushButton::clicked, this, [copyText, text = *command] {
        if (copyText) copyText(text);
    });
    grid->addWidget(copy, 0, 1);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(font.pointSizeF());
    auto* shown = selectableLabel(qt(*command), mono, std::nullopt);
    shown->setObjectName(QStringLiteral("apps.removalCommand"));
    shown->setWordWrap(true);
    // The command spans both columns under the label and the button, and wraps, so its length adds
    // height and not width.
    grid->addWidget(shown, 1, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    return box;
}

void AppDetail::resizeEvent(QResizeEvent* event) {
    // The base class goes first, as it updates the scroll bars and these can change the viewport's
    // width measured below.
    QScrollArea::resizeEvent(event);
    // Side by side when they fit the pane (long translations do not always), else stacked.
    if (buttonRow_ != nullptr)
        buttonRow_->setDirection(viewport()->width() - 2 * margin >= buttonsWidth_ ? QBoxLayout::LeftToRight
                                                                                   : QBoxLayout::TopToBottom);
}

} // namespace pelx
