#pragma once
// What the library needs to know of the screen.
namespace imaging {

// Bits per pixel of the primary screen; 24 when there is no screen to ask.
int ScreenBitsPerPixel();

}  // namespace imaging
