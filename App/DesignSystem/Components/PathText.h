#pragma once

#include <string>

#include "DesignSystem/Components/TextLine.h"

namespace pelx {

/// The folder a file lives in: the parent of `path` with the home folder shown as "~"
/// (caption, `textSecondary`, one line truncated in the middle); the tooltip is the full path,
/// not abbreviated. Paths are bytes; names that are not UTF-8 are repaired only on screen.
/// Main thread.
class PathText : public TextLine {
    Q_OBJECT
public:
    explicit PathText(const std::string& path, QWidget* parent = nullptr);

    /// The text shown for `path`.
    [[nodiscard]] static QString folderText(const std::string& path);
};

} // namespace pelx
