#pragma once

// Help > About of the frame and the document windows.
namespace About {

void ShowAbout();

} // namespace About
