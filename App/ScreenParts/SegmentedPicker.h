#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace pelx {

/// One segment of a picker: its title and the value it stands for.
struct Segment {
    QString title;
    int value = 0;
};

/// A row of exclusive segments of equal width, `width` points in all, named `name` (each segment
/// "<name>.<value>") and read by assistive technology as `label`. The segment of `initial` starts
/// checked; a click calls `chosen` with its value. Main thread.
[[nodiscard]] QWidget* segmentedPicker(const QString& name, const QString& label, int width,
                                       const std::vector<Segment>& segments, int initial,
                                       std::function<void(int)> chosen);

} // namespace pelx
