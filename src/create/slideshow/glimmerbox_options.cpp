/*
 * Loads the wizard's settings from the registry and writes them back. One table, Values, pairs
 * each stored name with the member that holds it, its kind and its default, and both Load and Save
 * walk that table, so a plain number, text or font needs only a member and a table row. The
 * transition list and the Flash block have code of their own, built on the little-endian helpers
 * Get32 and Put32. The constructor loads and the destructor saves, so changes made to the members
 * in between are kept without a further call.
 */
#include "create/slideshow/glimmerbox_options.h"

#include <cstring>

#include "app/settings/options_template.h"
#include "app/settings/slide_show_options.h"
#include "foundation/registry/reg_key.h"

namespace create {

namespace {

// Joined to every value name by Name. Changing it would cut the program off from the settings
// already stored.
constexpr const char* kPrefix = "Glimmerbox";

// Puts the number together byte by byte, so the result does not depend on the machine's byte
// order: 2C 01 00 00 gives 0x12C, which is 300. The caller must have checked that four bytes
// follow `at`.
std::uint32_t Get32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 |
         std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24;
}

// The reverse of Get32: 400 is 0x190 and is written as 90 01 00 00. There must be room for four
// bytes at `out`.
void Put32(std::uint8_t* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = std::uint8_t(value >> (8 * i));
}

std::string Name(const char* value) {
  return std::string(kPrefix) + value;
}

std::string Text(const foundation::RegKey& key, const std::string& name) {
  DWORD size = 0;
  const auto data = key.GetString(name.c_str(), &size);
  if (!data) return {};
  const auto* chars = reinterpret_cast<const char*>(data.get());
  // The text ends at the first zero byte or at the stored size, whichever comes first, so data
  // without a terminator is not read past its end.
  return std::string(chars, strnlen(chars, size));
}

// A font record stored whole; anything else (missing, cut short, too long) is the default.
ui::LOGFONT Font(const foundation::RegKey& key, const std::string& name) {
  DWORD size = 0;
  const auto data = key.GetData(name.c_str(), &size);
  ui::LOGFONT font;
  if (!data || !ui::LogFontFromBytes(data.get(), size, font))
    font = CGlimmerboxOptions::DefaultFont();
  return font;
}

void PutFont(foundation::RegKey& key, const std::string& name, const ui::LOGFONT& font) {
  const auto bytes = ui::LogFontToBytes(font);
  key.SetBinary(name.c_str(), bytes.data(), DWORD(bytes.size()));
}

}  // namespace

// ---------------------------------------------------------------- the Flash block

COLORREF GlimmerboxFlashSettings::GetColorRef() const {
  // Swaps the outer two bytes: a stored 0x00FF8000 has red FF, green 80 and blue 00, and comes out
  // as the COLORREF 0x000080FF.
  const std::uint32_t red = (color >> 16) & 0xFF, green = (color >> 8) & 0xFF, blue = color & 0xFF;
  return COLORREF(red | green << 8 | blue << 16);
}

void GlimmerboxFlashSettings::SetColorRef(COLORREF colour) {
  const std::uint32_t red = colour & 0xFF, green = (colour >> 8) & 0xFF,
                      blue = (colour >> 16) & 0xFF;
  color = red << 16 | green << 8 | blue;
}

std::array<std::uint8_t, GlimmerboxFlashSettings::kSize> GlimmerboxFlashSettings::ToBytes() const {
  std::array<std::uint8_t, kSize> out{};
  // The offsets are written out instead of copying the struct, so the stored layout does not hang
  // on the compiler's padding. They must stay the same as in FromBytes.
  Put32(&out[0], transitionSeconds);
  Put32(&out[4], slideSeconds);
  Put32(&out[8], frameRate);
  out[12] = stretch;
  out[13] = autoReplay;
  out[14] = showControls;
  out[15] = writeHtml;
  out[16] = manualAdvance;
  // These three bytes fill the gap up to the width at offset 20 and go back as they were loaded.
  std::memcpy(&out[17], unused17.data(), unused17.size());
  Put32(&out[20], width);
  Put32(&out[24], height);
  Put32(&out[28], order);
  // The four-byte write covers offsets 32 to 35 and leaves 35 at zero, so the odd last byte has to
  // be put in after it.
  Put32(&out[32], color & 0xFFFFFF);
  out[35] = unused35;
  return out;
}

bool GlimmerboxFlashSettings::FromBytes(std::span<const std::uint8_t> bytes) {
  // The length is tested before any field is touched, so the reads below stay inside the data and
  // a short block changes nothing.
  if (bytes.size() < kSize) return false;
  transitionSeconds = Get32(bytes, 0);
  slideSeconds = Get32(bytes, 4);
  frameRate = Get32(bytes, 8);
  stretch = bytes[12];
  autoReplay = bytes[13];
  showControls = bytes[14];
  writeHtml = bytes[15];
  manualAdvance = bytes[16];
  std::memcpy(unused17.data(), &bytes[17], unused17.size());
  width = Get32(bytes, 20);
  height = Get32(bytes, 24);
  order = Get32(bytes, 28);
  // The fourth byte belongs to unused35 and is masked off, so that it cannot get into the colour.
  color = Get32(bytes, 32) & 0xFFFFFF;
  unused35 = bytes[35];
  return true;
}

// ---------------------------------------------------------------- the values

// One stored value, in the order they are read: a number, a text, a font, the transition
// list or the Flash block.
struct CGlimmerboxOptions::Value {
  // The kind tells Load and Save which of the member pointers to follow. A number, text or font
  // row must set the matching one, as it is used without a test for null; the other two kinds need
  // none.
  enum Kind { kNumber, kText, kFont, kTrans, kFlash };
  const char* name;
  Kind kind;
  DWORD CGlimmerboxOptions::*number = nullptr;
  std::string CGlimmerboxOptions::*text = nullptr;
  ui::LOGFONT CGlimmerboxOptions::*font = nullptr;
  // Used for numbers only, when the registry has no such value.
  DWORD defaultValue = 0;
};

std::span<const CGlimmerboxOptions::Value> CGlimmerboxOptions::Values() {
  using O = CGlimmerboxOptions;
  using V = Value;
  // COLORREF and DWORD are the same type, which is why colours can be rows of kind kNumber. A row
  // that names no default gets 0. Load overwrites the members' initial values from the header, so
  // a changed default has to be changed here to have an effect.
  static const Value kValues[] = {
      {"BGColor", V::kNumber, &O::BGColor},
      {"Delay", V::kNumber, &O::Delay, nullptr, nullptr, 3},
      {"AutoAdvance", V::kNumber, &O::AutoAdvance, nullptr, nullptr, 1},
      {"Trans", V::kTrans},
      {"PlayExif", V::kNumber, &O::PlayExif},
      {"StretchImages", V::kNumber, &O::StretchImages},
      {"StretchVideo", V::kNumber, &O::StretchVideo},
      {"CacheSize", V::kNumber, &O::CacheSize, nullptr, nullptr, 5},
      {"AutoHide", V::kNumber, &O::AutoHide},
      {"Direction", V::kNumber, &O::Direction},
      {"Repeat", V::kNumber, &O::Repeat, nullptr, nullptr, 1},
      {"OutputSize", V::kNumber, &O::OutputSize, nullptr, nullptr, 5},
      {"AudioMode", V::kNumber, &O::AudioMode},
      {"AudioFile", V::kText, nullptr, &O::AudioFile},
      {"UseHeader", V::kNumber, &O::UseHeader},
      {"UseHeaderBG", V::kNumber, &O::UseHeaderBG, nullptr, nullptr, 1},
      {"HeaderAlign", V::kNumber, &O::HeaderAlign, nullptr, nullptr, 1},
      {"HeaderText", V::kText, nullptr, &O::HeaderText},
      {"HeaderBGColor", V::kNumber, &O::HeaderBGColor},
      {"HeaderFontColor", V::kNumber, &O::HeaderFontColor, nullptr, nullptr, 0xFFFFFF},
      {"HeaderFont", V::kFont, nullptr, nullptr, &O::HeaderFont},
      {"UseFooter", V::kNumber, &O::UseFooter},
      {"UseFooterBG", V::kNumber, &O::UseFooterBG, nullptr, nullptr, 1},
      {"FooterAlign", V::kNumber, &O::FooterAlign, nullptr, nullptr, 1},
      {"FooterText", V::kText, nullptr, &O::FooterText},
      {"FooterBGColor", V::kNumber, &O::FooterBGColor},
      {"FooterFontColor", V::kNumber, &O::FooterFontColor, nullptr, nullptr, 0xFFFFFF},
      {"FooterFont", V::kFont, nullptr, nullptr, &O::FooterFont},
      {"UseCaptionBG", V::kNumber, &O::UseCaptionBG, nullptr, nullptr, 1},
      {"CaptionAlign", V::kNumber, &O::CaptionAlign, nullptr, nullptr, 1},
      {"CaptionText", V::kText, nullptr, &O::CaptionText},
      {"CaptionBGColor", V::kNumber, &O::CaptionBGColor},
      {"CaptionFontColor", V::kNumber, &O::CaptionFontColor, nullptr, nullptr, 0xFFFFFF},
      {"Flash", V::kFlash},
      {"CaptionFont", V::kFont, nullptr, nullptr, &O::CaptionFont},
  };
  return kValues;
}

CGlimmerboxOptions::CGlimmerboxOptions(std::string keyPath) : keyPath_(std::move(keyPath)) {
  // Every member in the table is replaced here, by its stored value or by its default.
  Load();
}

CGlimmerboxOptions::~CGlimmerboxOptions() {
  // Virtual calls in a destructor reach this class's own Save, as the settings must.
  CGlimmerboxOptions::Save();
}

std::string CGlimmerboxOptions::DefaultKeyPath() {
  return app::kRegistryRoot;
}

ui::LOGFONT CGlimmerboxOptions::DefaultFont() {
  return app::CSlideShowOptions::DefaultFont();
}

void CGlimmerboxOptions::Load() {
  foundation::RegKey key;
  key.Open(root_, keyPath_.c_str());
  for (const Value& value : Values()) {
    const std::string name = Name(value.name);
    switch (value.kind) {
      case Value::kNumber:
        this->*value.number = key.GetDWORD(name.c_str(), value.defaultValue);
        break;
      case Value::kText:
        this->*value.text = Text(key, name);
        break;
      case Value::kFont:
        this->*value.font = Font(key, name);
        break;
      case Value::kTrans:
        LoadTrans(key);
        break;
      case Value::kFlash: {
        DWORD size = 0;
        const auto data = key.GetData(name.c_str(), &size);
        // A block cut short leaves every field at its default.
        Flash = GlimmerboxFlashSettings{};
        // The result of FromBytes can be ignored, since the block was reset just above and a
        // refused one leaves it so.
        if (data) Flash.FromBytes(std::span<const std::uint8_t>(data.get(), size));
        break;
      }
    }
  }
}

// "GlimmerboxTransCount" numbers in "GlimmerboxTrans", taken only when the value holds exactly
// that many; a missing count gives the list 2, 5.
void CGlimmerboxOptions::LoadTrans(const foundation::RegKey& key) {
  Trans.clear();
  // The count is read as signed with -1 for a missing value, which keeps "never saved" apart from
  // a saved count of 0: the first gives the built-in list, the second an empty one.
  const auto count = std::int32_t(key.GetDWORD(Name("TransCount").c_str(), DWORD(-1)));
  if (count == -1) {
    Trans = {2, 5};
    return;
  }
  if (count < 1) return;
  DWORD size = 0;
  const auto data = key.GetData(Name("Trans").c_str(), &size);
  // The product is taken in 64 bits. In 32 bits a count of 0x40000001 times 4 would wrap to 4 and
  // match a four-byte value, and the loop would then read far past it.
  if (!data || size != std::uint64_t(count) * 4) return;
  const std::span<const std::uint8_t> bytes(data.get(), size);
  for (std::int32_t i = 0; i < count; ++i) Trans.push_back(Get32(bytes, std::size_t(i) * 4));
}

void CGlimmerboxOptions::Save() {
  foundation::RegKey key;
  key.Open(root_, keyPath_.c_str());
  for (const Value& value : Values()) {
    const std::string name = Name(value.name);
    switch (value.kind) {
      case Value::kNumber:
        key.SetDWORD(name.c_str(), this->*value.number);
        break;
      case Value::kText:
        key.SetString(name.c_str(), this->*value.text);
        break;
      case Value::kFont:
        PutFont(key, name, this->*value.font);
        break;
      case Value::kTrans: {
        // The count is written even for an empty list, because a missing count would bring the
        // built-in list back at the next load.
        key.SetDWORD(Name("TransCount").c_str(), DWORD(Trans.size()));
        // Old numbers may stay in the registry here, but with a count of 0 LoadTrans never looks
        // at them.
        if (Trans.empty()) break;
        std::vector<std::uint8_t> bytes(Trans.size() * 4);
        // Four bytes a number, the size LoadTrans insists on: a list of 2 and 5 is stored as a
        // count of 2 and eight bytes.
        for (std::size_t i = 0; i < Trans.size(); ++i) Put32(&bytes[i * 4], Trans[i]);
        key.SetBinary(name.c_str(), bytes.data(), DWORD(bytes.size()));
        break;
      }
      case Value::kFlash: {
        const auto bytes = Flash.ToBytes();
        key.SetBinary(name.c_str(), bytes.data(), DWORD(bytes.size()));
        break;
      }
    }
  }
}

}  // namespace create
