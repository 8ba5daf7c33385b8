#pragma once
// CGlimmerboxOptions: every setting of the slide-show wizard that lasts from one run to the
// next, loaded when the wizard is made and written back, whole, when it goes. Every value lies
// directly under the application's registry root with a name beginning "Glimmerbox"; the
// fonts are the 60-byte font records and the Flash movie's settings one 36-byte block, both
// stored as they are laid out here.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/wintypes.h"
#include "ui/logfont.h"

namespace foundation {
class RegKey;
}

namespace create {

// The value "GlimmerboxFlash": the Flash movie's settings, little-endian.
struct GlimmerboxFlashSettings {
  static constexpr std::size_t kSize = 36;

  std::uint32_t transitionSeconds = 2;  // 0
  std::uint32_t slideSeconds = 2;       // 4
  std::uint32_t frameRate = 30;         // 8: 12 to 60
  std::uint8_t stretch = 0;             // 12
  std::uint8_t autoReplay = 1;          // 13
  std::uint8_t showControls = 0;        // 14: the inverse of the page's auto-hide box
  std::uint8_t writeHtml = 1;           // 15
  std::uint8_t manualAdvance = 0;       // 16
  std::array<std::uint8_t, 3> unused17{};
  std::uint32_t width = 400;   // 20
  std::uint32_t height = 400;  // 24
  std::uint32_t order = 0;     // 28: 0 as listed, 1 reversed, 2 random
  // 32: the background colour as blue, green, red: read as one number, 0x00RRGGBB.
  std::uint32_t color = 0;
  std::uint8_t unused35 = 0;  // kept as loaded, never read

  // The colour as a COLORREF (0x00BBGGRR) and back.
  COLORREF GetColorRef() const;
  void SetColorRef(COLORREF colour);

  std::array<std::uint8_t, kSize> ToBytes() const;
  // False (and the block untouched) for fewer than kSize bytes; the first kSize are taken.
  bool FromBytes(std::span<const std::uint8_t> bytes);
};

class CGlimmerboxOptions {
 public:
  explicit CGlimmerboxOptions(std::string keyPath = DefaultKeyPath());
  CGlimmerboxOptions(const CGlimmerboxOptions&) = delete;
  CGlimmerboxOptions& operator=(const CGlimmerboxOptions&) = delete;
  // Saves.
  ~CGlimmerboxOptions();

  virtual void Load();
  virtual void Save();

  // The application's registry root, where the program keeps its settings.
  static std::string DefaultKeyPath();
  // The system's user-interface font, every text's default.
  static ui::LOGFONT DefaultFont();

  GlimmerboxFlashSettings* GetFlashSettings() { return &Flash; }
  const std::string& GetKeyPath() const { return keyPath_; }

  // One member per value, named after it without the "Glimmerbox" prefix.
  COLORREF BGColor = 0;
  DWORD Delay = 3;
  DWORD AutoAdvance = 1;
  DWORD PlayExif = 0;
  DWORD StretchImages = 0;
  DWORD StretchVideo = 0;
  DWORD CacheSize = 5;
  DWORD AutoHide = 0;
  DWORD Direction = 0;
  DWORD Repeat = 1;
  DWORD OutputSize = 5;
  DWORD AudioMode = 0;
  std::string AudioFile;
  DWORD UseHeader = 0;
  DWORD UseHeaderBG = 1;
  DWORD HeaderAlign = 1;
  std::string HeaderText;
  COLORREF HeaderBGColor = 0;
  COLORREF HeaderFontColor = 0xFFFFFF;
  DWORD UseFooter = 0;
  DWORD UseFooterBG = 1;
  DWORD FooterAlign = 1;
  std::string FooterText;
  COLORREF FooterBGColor = 0;
  COLORREF FooterFontColor = 0xFFFFFF;
  DWORD UseCaptionBG = 1;
  DWORD CaptionAlign = 1;
  std::string CaptionText;
  COLORREF CaptionBGColor = 0;
  COLORREF CaptionFontColor = 0xFFFFFF;

  std::vector<std::uint32_t> Trans;
  ui::LOGFONT HeaderFont;
  ui::LOGFONT FooterFont;
  ui::LOGFONT CaptionFont;
  GlimmerboxFlashSettings Flash;

 private:
  struct Value;
  static std::span<const Value> Values();
  void LoadTrans(const foundation::RegKey& key);

  HKEY root_ = platform::HKEY_CURRENT_USER;
  std::string keyPath_;
};

}  // namespace create
