#pragma once
// Small images built in code for the colour and effect tests, and ways to read them back.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "imaging/dib.h"

namespace imaging::test {

using Bgr = std::array<BYTE, 3>;
using DibPtr = std::unique_ptr<Dib>;

// A 24-bit image whose pixel (x, storage row) is fn(x, row) as blue, green, red.
DibPtr MakeRgb24(int w, int h, const std::function<Bgr(int x, int row)>& fn);
DibPtr Uniform24(int w, int h, Bgr colour);
// A 24-bit image of smooth gradients and a few hard edges: a fair input for every effect.
DibPtr TestPicture(int w, int h);
// A 64-bit image; fn gives red, green, blue words; the fourth word is 0x1234.
DibPtr MakeRgb64(int w, int h, const std::function<std::array<WORD, 3>(int x, int row)>& fn);
// An 8-bit image with the grey ramp and index fn(x, row).
DibPtr MakeGrey8(int w, int h, const std::function<BYTE(int x, int row)>& fn);

Bgr At(const Dib& dib, int x, int row);
std::array<WORD, 4> At64(const Dib& dib, int x, int row);

// True when both images have the same size and depth and equal pixel bytes (padding aside).
bool SamePixels(const Dib& a, const Dib& b);
// Every pixel of a 24-bit image equals colour.
bool IsUniform(const Dib& dib, Bgr colour);

// Golden images: a 24-bit image compared with a PNG under tests/data/imaging/effects.
// When PICORA_WRITE_GOLDEN is set the PNG is (re)written from the image instead.
::testing::AssertionResult MatchesGolden(const Dib& dib, const std::string& name);

}  // namespace imaging::test
