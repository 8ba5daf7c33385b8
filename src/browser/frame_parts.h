#pragma once
// The smaller parts of the browser window whose subsystems are still to come: the slide
// show. It keeps just what the frame needs of it, so the frame can be built, laid out and
// saved as it will be with the real part.

// A slide show started from the window.
class CSlideShow {
 public:
  virtual ~CSlideShow() = default;
};
