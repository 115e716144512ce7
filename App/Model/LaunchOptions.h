#pragma once

#include <optional>
#include <string>

#include <QStringList>

class QSettings;

namespace pelx {

/// The options read once at launch, before the model exists. Each can be given on the command
/// line as "-Key value" (which wins) or in the application's settings file
/// ($XDG_CONFIG_HOME/Pelx Clean/Pelx Clean.conf). Values are kept as given: an empty text is a
/// present value. A plain value; any thread.
struct LaunchOptions {
    /// A window size in pixels.
    struct Size {
        double width = 0;
        double height = 0;
        friend bool operator==(const Size&, const Size&) = default;
    };

    std::optional<std::string> home;            ///< PelxHome: the model's home folder
    std::optional<std::string> storePath;       ///< PelxStore: the history file, "memory" for none
    std::optional<std::string> scanRoot;        ///< PelxScanRoot: scanned when the window first shows
    std::optional<std::string> section;         ///< PelxSection: raw value of the first section
    bool autoAnalyze = false;                   ///< PelxAutoAnalyze: search after every scan
    std::optional<std::string> exportDirectory; ///< PelxExportDir: exports go here without a panel
    std::optional<std::string> appearance;      ///< PelxAppearance: "light", "dark", else the system's
    bool skipOnboarding = false;                ///< PelxSkipOnboarding
    std::optional<Size> windowSize;             ///< PelxWindowSize: "<width>x<height>"

    /// The largest side a window is given; larger sizes are reduced to it.
    static constexpr double largestWindowSide = 16384;
    /// The smallest side a window is given; smaller (zero, negative) sizes are raised to it.
    static constexpr double smallestWindowSide = 100;

    /// The options of this process: QCoreApplication's arguments over the application's settings.
    /// Main thread, after the QCoreApplication exists.
    [[nodiscard]] static LaunchOptions fromProcess();
    /// The options of `arguments` (the program name first, as QCoreApplication gives them) over
    /// `settings`: the value after "-Key" on the command line, else the settings' value.
    [[nodiscard]] static LaunchOptions read(const QStringList& arguments, const QSettings& settings);

    /// A boolean read the way the option has always been read: "YES" and "true" (any case) and
    /// numbers other than zero are true; everything else, "NO", "false" and "0" included, false.
    [[nodiscard]] static bool parseBool(const std::string& text);
    /// The size of "<width>x<height>": the text split at every lower-case "x", empty pieces
    /// dropped, pieces that are not finite numbers dropped; exactly two numbers give the size
    /// (each side kept between `smallestWindowSide` and `largestWindowSide`), any other count none.
    [[nodiscard]] static std::optional<Size> parseWindowSize(const std::string& text);
};

} // namespace pelx
