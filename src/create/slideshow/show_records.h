#pragma once
// The records of a packaged slide show, as the build writes them and the player reads them
// back: the show's settings ("Global Properties", 272 bytes), the name of each slide entry
// (its transition and its three texts) and the flag of the "Audio" entry after each slide.
// Integers are little-endian; texts are stored with their terminating zero byte.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wintypes.h"
#include "ui/logfont.h"

namespace create {

inline constexpr const char* kGlobalPropertiesEntry = "Global Properties";
inline constexpr const char* kAudioEntry = "Audio";

// The entry name as the build stores it: the text and its zero byte.
std::vector<std::uint8_t> EntryName(std::string_view text);

// One text's looks: colour, background, alignment (0 left, 1 centre, 2 right) and font.
struct TextLooks {
  COLORREF color = 0xFFFFFF;
  DWORD useBackground = 1;
  COLORREF background = 0;
  DWORD align = 1;
  ui::LOGFONT font;
};

struct GlobalProperties {
  static constexpr std::size_t kSize = 272;

  DWORD stretchImages = 0;   // 0
  DWORD reserved = 0;        // 4
  DWORD autoHide = 0;        // 8
  DWORD repeat = 1;          // 12
  DWORD effect = 0;          // 16: the index of the settings' effect list
  DWORD slideTimeMs = 3000;  // 20
  COLORREF background = 0;   // 24
  DWORD quality = 5;         // 28: a transition lasts (quality + 1) x 50 ms
  DWORD manualAdvance = 0;   // 32
  DWORD screenSaver = 0;     // 36
  TextLooks header;          // 40: colour, background on, its colour, alignment, font
  TextLooks footer;          // 116
  TextLooks caption;         // 192
  DWORD soundMode = 0;       // 268: 0 none, 1 loop, 2 once, 3 slides fit it, 4 loop slides

  std::array<std::uint8_t, kSize> ToBytes() const;
  // Nothing unless exactly kSize bytes.
  static std::optional<GlobalProperties> FromBytes(std::span<const std::uint8_t> bytes);

  // The transition's length.
  int TransitionMs() const { return int(quality + 1) * 50; }
};

// The name of a slide entry: the slide's transition (-1 none, -2 random, else the engine's
// index) and its expanded header, footer and caption. A zero byte inside a text would end
// it early, so texts are cut at their first one.
struct SlideEntryHeader {
  std::int32_t transition = -1;
  std::string header, footer, caption;

  std::vector<std::uint8_t> ToBytes() const;
  // Nothing for a name that does not hold a number and three texts each ended by a zero byte.
  static std::optional<SlideEntryHeader> FromBytes(std::span<const std::uint8_t> bytes);
};

// The data of an "Audio" entry: 1 when the slide's sound is the next entry.
std::array<std::uint8_t, 4> AudioFlagBytes(bool hasSound);
// Nothing unless exactly four bytes.
std::optional<bool> AudioFlagFromBytes(std::span<const std::uint8_t> bytes);

}  // namespace create
