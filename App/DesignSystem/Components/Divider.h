#pragma once

#include <QFrame>

namespace pelx {

/// A horizontal hairline across the width offered, in the palette's `hairline` role. Main thread.
[[nodiscard]] QFrame* makeDivider();

} // namespace pelx
