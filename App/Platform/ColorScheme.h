#pragma once

namespace pelx {

/// The two appearances every colour token has a value for.
enum class ColorScheme { light, dark };

} // namespace pelx
