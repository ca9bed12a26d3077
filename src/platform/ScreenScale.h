#pragma once

// How the program follows the desktop's screen scale.
namespace ScreenScale {

// Chooses how the screen scale is applied to every window; call it before the application object
// is created.
void apply();

} // namespace ScreenScale
