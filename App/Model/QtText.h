#pragma once

#include <QString>

#include <string>

namespace pelx {

/// The core's UTF-8 text as a QString, for the widgets and the model's Qt surface. Any thread.
[[nodiscard]] inline QString qt(const std::string& text) { return QString::fromStdString(text); }

} // namespace pelx
