#pragma once
// What the library needs to know of the screen.
namespace imaging {

// Bits per pixel of the primary screen; 24 when there is no screen to ask. Threads other
// than the UI thread get the depth the UI thread saw last.
int ScreenBitsPerPixel();

}  // namespace imaging
