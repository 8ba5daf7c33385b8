#pragma once
// Further gallery effects: water reflection, water drops, brush strokes, line wave,
// angular wave, edge threshold and stained glass.
#include "imaging/dib.h"

namespace imaging {

Dib* WaterReflectionDib(const Dib* source, int band, int unused1, int unused2, int unused3,
                        int amplitude, int spread, int period, int fade,
                        DibProgressProc progress = nullptr, DibProgressContext context = 0);
Dib* WaterDropsDib(const Dib* source, int count, int unused1, int size, int magnification,
                   int unusedAngle, int unused2, int unused3, DibProgressProc progress = nullptr,
                   DibProgressContext context = 0);
Dib* BrushStrokesDib(const Dib* source, int angle, int length, int strength, int strokeCount,
                     int angleSpread, int lengthSpread, int blurRadius, COLORREF colour,
                     DibProgressProc progress = nullptr, DibProgressContext context = 0);
Dib* LineWaveDib(const Dib* source, int angle, int period, int amplitude, int imageFlag,
                 COLORREF background, DibProgressProc progress = nullptr,
                 DibProgressContext context = 0);
Dib* AngularWaveDib(const Dib* source, int x, int y, int amplitude, int frequency, int brightness,
                    int horizontal, int vertical, int imageFlag, COLORREF background,
                    DibProgressProc progress = nullptr, DibProgressContext context = 0);
Dib* EdgeThresholdDib(const Dib* source, int radius, int threshold, int keepEdge,
                      COLORREF edgeColour, int keepRest, COLORREF restColour,
                      DibProgressProc progress = nullptr, DibProgressContext context = 0);
Dib* StainedGlassDib(const Dib* source, int size, DibProgressProc progress = nullptr,
                     DibProgressContext context = 0);

// The shading a water drop adds at angle a (radians, from atan2) and distance e of radius r.
int ShadeDrop(double a, double e, double r);

}  // namespace imaging
