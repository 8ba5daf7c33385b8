#include "create/slideshow/show_records.h"

#include <algorithm>
#include <cstring>

namespace create {

namespace {

void Put32(std::uint8_t* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = std::uint8_t(value >> (8 * i));
}

std::uint32_t Get32(const std::uint8_t* in) {
  return std::uint32_t(in[0]) | std::uint32_t(in[1]) << 8 | std::uint32_t(in[2]) << 16 |
         std::uint32_t(in[3]) << 24;
}

// The looks of one text: four numbers and the font record, 76 bytes.
constexpr std::size_t kLooksSize = 16 + 60;

void PutLooks(std::uint8_t* out, const TextLooks& looks) {
  Put32(out, looks.color);
  Put32(out + 4, looks.useBackground);
  Put32(out + 8, looks.background);
  Put32(out + 12, looks.align);
  const auto font = ui::LogFontToBytes(looks.font);
  std::memcpy(out + 16, font.data(), font.size());
}

TextLooks GetLooks(const std::uint8_t* in) {
  TextLooks looks;
  looks.color = Get32(in);
  looks.useBackground = Get32(in + 4);
  looks.background = Get32(in + 8);
  looks.align = Get32(in + 12);
  ui::LogFontFromBytes(in + 16, 60, looks.font);
  return looks;
}

// The text up to its first zero byte.
std::string_view Cut(const std::string& text) {
  return std::string_view(text.data(), strnlen(text.data(), text.size()));
}

}  // namespace

std::vector<std::uint8_t> EntryName(std::string_view text) {
  std::vector<std::uint8_t> name(text.begin(), text.end());
  name.push_back(0);
  return name;
}

std::array<std::uint8_t, GlobalProperties::kSize> GlobalProperties::ToBytes() const {
  std::array<std::uint8_t, kSize> out{};
  const DWORD head[] = {stretchImages, reserved,   autoHide, repeat,        effect,
                        slideTimeMs,   background, quality,  manualAdvance, screenSaver};
  for (std::size_t i = 0; i < std::size(head); ++i) Put32(&out[i * 4], head[i]);
  PutLooks(&out[40], header);
  PutLooks(&out[116], footer);
  PutLooks(&out[192], caption);
  Put32(&out[268], soundMode);
  return out;
}

std::optional<GlobalProperties> GlobalProperties::FromBytes(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != kSize) return std::nullopt;
  const std::uint8_t* in = bytes.data();
  GlobalProperties p;
  DWORD* head[] = {&p.stretchImages, &p.reserved,   &p.autoHide, &p.repeat,        &p.effect,
                   &p.slideTimeMs,   &p.background, &p.quality,  &p.manualAdvance, &p.screenSaver};
  for (std::size_t i = 0; i < std::size(head); ++i) *head[i] = Get32(in + i * 4);
  static_assert(40 + 3 * kLooksSize == 268);
  p.header = GetLooks(in + 40);
  p.footer = GetLooks(in + 116);
  p.caption = GetLooks(in + 192);
  p.soundMode = Get32(in + 268);
  return p;
}

std::vector<std::uint8_t> SlideEntryHeader::ToBytes() const {
  std::vector<std::uint8_t> out(4);
  Put32(out.data(), std::uint32_t(transition));
  for (const std::string* text : {&header, &footer, &caption}) {
    const std::string_view cut = Cut(*text);
    out.insert(out.end(), cut.begin(), cut.end());
    out.push_back(0);
  }
  return out;
}

std::optional<SlideEntryHeader> SlideEntryHeader::FromBytes(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 4 + 3) return std::nullopt;
  SlideEntryHeader slide;
  slide.transition = std::int32_t(Get32(bytes.data()));
  std::size_t at = 4;
  for (std::string* text : {&slide.header, &slide.footer, &slide.caption}) {
    const auto begin = bytes.begin() + std::ptrdiff_t(at);
    const auto end = std::find(begin, bytes.end(), std::uint8_t(0));
    if (end == bytes.end()) return std::nullopt;
    text->assign(begin, end);
    at = std::size_t(end - bytes.begin()) + 1;
  }
  if (at != bytes.size()) return std::nullopt;
  return slide;
}

std::array<std::uint8_t, 4> AudioFlagBytes(bool hasSound) {
  std::array<std::uint8_t, 4> out{};
  Put32(out.data(), hasSound ? 1 : 0);
  return out;
}

std::optional<bool> AudioFlagFromBytes(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != 4) return std::nullopt;
  return Get32(bytes.data()) != 0;
}

}  // namespace create
