/*
 * Turns the command line and the settings file into one set of launch options. Each option is
 * looked up by key through a source that asks the arguments first and the settings second, so both
 * places share the same key names and parsing. Texts pass through unchanged, while switches and
 * the window size are parsed from the text found.
 */
#include "Model/LaunchOptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <QCoreApplication>
#include <QSettings>

namespace pelx {

namespace {

/// Where the application keeps its settings: "$XDG_CONFIG_HOME/Pelx Clean/Pelx Clean.conf".
constexpr const char* settingsName = "Pelx Clean";

// Holds references only, so the arguments and settings must outlive it.
class OptionSource {
public:
    OptionSource(const QStringList& arguments, const QSettings& settings)
        : arguments_(arguments), settings_(settings) {}

    /// The value after the last "-key" of the command line, else the setting, else nothing.
    [[nodiscard]] std::optional<std::string> text(const QString& key) const {
        const QString flag = QLatin1Char('-') + key;
        // Runs backwards so that the last use of a key wins, and starts at the second-last
        // argument so that a value follows. An empty list starts at -2 and skips the loop, which
        // needs the signed index.
        for (qsizetype i = arguments_.size() - 2; i >= 1; --i)
            if (arguments_[i] == flag) return arguments_[i + 1].toStdString();
        if (!settings_.contains(key)) return std::nullopt;
        return settings_.value(key).toString().toStdString();
    }

    [[nodiscard]] bool flag(const QString& key) const {
        const std::optional<std::string> value = text(key);
        return value && LaunchOptions::parseBool(*value);
    }

private:
    const QStringList& arguments_;
    const QSettings& settings_;
};

// The whole piece must be a number: "80px" stops before the end and is refused. The finite check
// is needed because from_chars also accepts "inf" and "nan".
std::optional<double> finiteNumber(std::string_view piece) {
    double value = 0;
    const char* end = piece.data() + piece.size();
    const auto [stop, error] = std::from_chars(piece.data(), end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

} // namespace

LaunchOptions LaunchOptions::fromProcess() {
    const QSettings settings(settingsName, settingsName);
    return read(QCoreApplication::arguments(), settings);
}

LaunchOptions LaunchOptions::read(const QStringList& arguments, const QSettings& settings) {
    const OptionSource source(arguments, settings);
    LaunchOptions options;
    options.home = source.text("PelxHome");
    options.storePath = source.text("PelxStore");
    options.scanRoot = source.text("PelxScanRoot");
    options.section = source.text("PelxSection");
    options.autoAnalyze = source.flag("PelxAutoAnalyze");
    options.exportDirectory = source.text("PelxExportDir");
    options.appearance = source.text("PelxAppearance");
    options.skipOnboarding = source.flag("PelxSkipOnboarding");
    // A size that cannot be parsed leaves the option empty, as if it had not been given.
    if (const std::optional<std::string> size = source.text("PelxWindowSize"))
        options.windowSize = parseWindowSize(*size);
    return options;
}

bool LaunchOptions::parseBool(const std::string& text) {
    const QString value = QString::fromStdString(text).trimmed();
    if (value.compare("yes", Qt::CaseInsensitive) == 0 || value.compare("true", Qt::CaseInsensitive) == 0)
        return true;
    const std::string number = value.toStdString();
    const std::optional<double> parsed = finiteNumber(number);
    return parsed && *parsed != 0;
}

std::optional<LaunchOptions::Size> LaunchOptions::parseWindowSize(const std::string& text) {
    std::vector<double> numbers;
    size_t start = 0;
    while (start <= text.size()) {
        // Without a further "x", find returns the largest size_t, which min turns into the end of
        // the text. "1200x800" gives pieces 0 to 4 and 5 to 8, then start becomes 9 and the loop
        // ends.
        const size_t stop = std::min(text.find('x', start), text.size());
        if (stop > start)
            if (const std::optional<double> number =
                    finiteNumber(std::string_view(text).substr(start, stop - start)))
                numbers.push_back(*number);
        start = stop + 1;
    }
    if (numbers.size() != 2) return std::nullopt;
    // Each side is limited on its own: "50x20000" becomes 100 by 16384.
    const auto side = [](double value) { return std::clamp(value, smallestWindowSide, largestWindowSide); };
    return Size{side(numbers[0]), side(numbers[1])};
}

} // namespace pelx
