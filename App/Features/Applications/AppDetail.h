#pragma once

#include <QScrollArea>

class QBoxLayout;

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Applications/AssociatedFile.h"
#include "Applications/InstalledApp.h"
#include "CleanupPlanner/CleanupItem.h"
#include "ScreenParts/ScreenContext.h"

namespace pelx {

/// The detail pane of one installed application, built from `app` and the associated files the
/// model holds for it (absent while they load): its icon, name, identifier and location, five
/// facts, and "running" while it runs; then for a system application a banner and nothing
/// else, for any other its associated files as candidate rows ("apps.associated") and the two
/// buttons that put an uninstall into the cleanup selection ("apps.selectApp", and
/// "apps.selectUninstall", disabled until the files are loaded); an application its installer
/// or manager removes shows how to remove it instead of "apps.selectApp", and its
/// "apps.selectUninstall" says that it selects the data only; a program in a home folder that
/// may hold more, or anywhere else in the home, names that folder ("apps.programFolderNote"),
/// never selected. Nothing
/// is removed here. The owner builds a new pane when `app` or its files change. Main thread.
class AppDetail : public QScrollArea {
    Q_OBJECT
public:
    AppDetail(const ScreenContext& context, const InstalledApp& app,
              const std::optional<std::vector<AssociatedFile>>& files, QWidget* parent = nullptr);

    /// Who signed the application: "…" while undetermined, else the kind's text, with
    /// " — signature does not validate" for a failed check of a kind that can carry one. A
    /// provenance that this program did not check (`checkedHere` false: every application but a
    /// bundle) never carries the suffix, a store names itself, and what carries no provenance (the
    /// user's AppImages, programs and menu entries) says where its program is (`place`, from
    /// `programPlace`): "Installed in your home folder" for a path in the home, "Installed in
    /// <folder>" for one elsewhere, "—" when only a name says which program it starts.
    [[nodiscard]] static std::string signatureText(const std::optional<SignatureInfo>& signature,
                                                   bool checkedHere = true, std::string_view place = {});
    /// Where the user's own program of `app` is: an AppImage's file, the program a menu entry of
    /// the home starts (its folder in the home when one was found, else as the entry names it);
    /// empty for every other application.
    [[nodiscard]] static std::string programPlace(const InstalledApp& app);
    /// A bundle's "version (build)", parentheses kept when the build is empty; for any other
    /// application the version, with the build (a Snap's revision) when there is one, "—" for none.
    [[nodiscard]] static std::string versionText(const InstalledApp& app);
    /// The associated files matched by the bundle identifier, in their order.
    [[nodiscard]] static std::vector<AssociatedFile>
    identifierMatched(const std::vector<AssociatedFile>& files);
    /// The cleanup items of `files` alone, as the uninstall makes them (never the bundle's item).
    [[nodiscard]] static std::vector<CleanupItem> fileItems(const InstalledApp& app,
                                                            const std::vector<AssociatedFile>& files);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* header(const ScreenContext& context, const InstalledApp& app);
    QWidget* facts(const InstalledApp& app);
    QWidget* associatedFiles(const ScreenContext& context, const InstalledApp& app,
                             const std::optional<std::vector<AssociatedFile>>& files);
    QWidget* buttons(AppModel& model, const std::function<void(const std::string&)>& copyText,
                     const InstalledApp& app, const std::optional<std::vector<AssociatedFile>>& files);
    /// In place of "Select Application Only" (above the buttons, as wide as the pane) for what a
    /// package manager, Flatpak or Snap installed: the command that removes it
    /// ("apps.removalCommand", wrapped where the pane is narrow), with a copy button; for a
    /// program a manager keeps, that manager.
    QWidget* removalCommand(const std::function<void(const std::string&)>& copyText, const InstalledApp& app);

    QBoxLayout* buttonRow_ = nullptr; // absent for a system application
    int buttonsWidth_ = 0;            // both buttons side by side
};

} // namespace pelx
