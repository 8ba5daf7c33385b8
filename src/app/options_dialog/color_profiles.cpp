/*
 * Finds ICC profile files below a list of folders, reads their header fields and text tags with
 * lcms2, and turns them into a plain-text report. The gathering step keeps only paths; the report
 * opens each file again by path, loads its bytes and passes them to the in-memory reader, which
 * ends in InfoOf. Nothing is cached between calls, so a file that has gone or become unreadable
 * since the walk is left out of the report. Labels and the "unknown" text come from string
 * resources.
 */
#include "app/options_dialog/color_profiles.h"

#include <lcms2.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <system_error>

#include "app/settings/color_manager.h"
#include "platform/text_case.h"
#include "platform/utf8.h"
#include "resources/strings.h"

namespace app {
namespace {

// A colour folder holds a few hundred profiles at most; a walk that meets far more (a link
// to a huge tree) stops rather than keep the dialog waiting.
constexpr std::size_t kMaxProfiles = 4096;
// Counts entries of every kind, and over all the directories together, so a huge tree with hardly
// any profiles ends the walk too.
constexpr std::size_t kMaxEntriesWalked = 200000;

// The size test must come first: for a text shorter than the suffix the unsigned subtraction would
// wrap round and substr would throw.
bool EndsWithNoCase(const std::string& text, const char* suffix) {
  const std::size_t n = std::char_traits<char>::length(suffix);
  return text.size() >= n &&
         platform::EqualsNoCase(std::string_view(text).substr(text.size() - n), suffix);
}

// `present` tells whether the tag exists, not whether it gave text: a tag lcms2 cannot read leaves
// it true and returns an empty string.
std::string ReadText(cmsHPROFILE profile, cmsTagSignature tag, bool* present) {
  *present = cmsIsTag(profile, tag) != 0;
  if (!*present) return {};
  const auto* mlu = static_cast<const cmsMLU*>(cmsReadTag(profile, tag));
  if (!mlu) return {};
  // With a null buffer lcms2 returns the size needed in bytes, terminator included. "sRGB" with a
  // 4-byte wchar_t gives 20, so five characters are allocated and the resize below cuts the text
  // back to four.
  const cmsUInt32Number bytes = cmsMLUgetWide(mlu, cmsNoLanguage, cmsNoCountry, nullptr, 0);
  if (bytes < sizeof(wchar_t)) return {};
  std::wstring wide(bytes / sizeof(wchar_t), L'\0');
  cmsMLUgetWide(mlu, cmsNoLanguage, cmsNoCountry, wide.data(), bytes);
  wide.resize(wcsnlen(wide.c_str(), wide.size()));
  std::string out;
  for (wchar_t w : wide) platform::utf8::Encode(static_cast<char32_t>(w), out);
  return out;
}

// Intents 0 to 3 are consecutive string ids, so intent 1 loads 893; any larger header value gets
// the fallback text 903.
std::string IntentText(std::uint32_t intent) {
  return intent <= 3 ? resources::LoadString(892 + intent) : resources::LoadString(903);
}

std::string ClassText(std::uint32_t cls) {
  struct Row {
    cmsProfileClassSignature sig;
    unsigned id;
  };
  static constexpr Row kRows[] = {
      {cmsSigInputClass, 896},      {cmsSigDisplayClass, 897},  {cmsSigOutputClass, 898},
      {cmsSigLinkClass, 899},       {cmsSigAbstractClass, 900}, {cmsSigColorSpaceClass, 901},
      {cmsSigNamedColorClass, 902},
  };
  for (const Row& row : kRows)
    if (row.sig == cls) return resources::LoadString(row.id);
  return resources::LoadString(903);
}

std::string SpaceText(std::uint32_t space) {
  struct Row {
    cmsColorSpaceSignature sig;
    const char* text;
  };
  static constexpr Row kRows[] = {
      {cmsSigXYZData, "XYZ"},     {cmsSigLabData, "Lab"}, {cmsSigLuvData, "Luv"},
      {cmsSigYCbCrData, "YCbCr"}, {cmsSigYxyData, "Yxy"}, {cmsSigRgbData, "RGB"},
      {cmsSigGrayData, "Gray"},   {cmsSigHsvData, "Hsv"}, {cmsSigHlsData, "Hls"},
      {cmsSigCmykData, "CMYK"},   {cmsSigCmyData, "CMY"},
  };
  for (const Row& row : kRows)
    if (row.sig == space) return row.text;
  return resources::LoadString(903);
}

// Takes over the handle and closes it, so callers must not use it afterwards. The texts are copied
// out before the close because what cmsReadTag returns belongs to the profile. A null handle,
// meaning lcms2 refused the data, gives an empty result.
std::optional<ColorProfileInfo> InfoOf(cmsHPROFILE profile) {
  if (!profile) return std::nullopt;
  ColorProfileInfo info;
  info.deviceClass = cmsGetDeviceClass(profile);
  info.colorSpace = cmsGetColorSpace(profile);
  info.intent = cmsGetHeaderRenderingIntent(profile);
  info.description = ReadText(profile, cmsSigProfileDescriptionTag, &info.hasDescription);
  info.manufacturer = ReadText(profile, cmsSigDeviceMfgDescTag, &info.hasManufacturer);
  info.model = ReadText(profile, cmsSigDeviceModelDescTag, &info.hasModel);
  cmsCloseProfile(profile);
  return info;
}

}  // namespace

std::vector<std::string> ColorProfileDirectories() {
  std::vector<std::string> dirs = {"/usr/share/color/icc", "/usr/local/share/color/icc"};
  // Only an absolute XDG_DATA_HOME counts; an empty or relative one falls through to HOME. With
  // neither usable, just the two system folders remain.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
    dirs.push_back(std::string(data) + "/icc");
  else if (const char* home = std::getenv("HOME"); home && *home)
    dirs.push_back(std::string(home) + "/.local/share/icc");
  return dirs;
}

bool IsColorProfileName(const std::string& path) {
  return EndsWithNoCase(path, ".icc") || EndsWithNoCase(path, ".icm");
}

std::string ProfileFileName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::vector<ColorProfileFile> GatherColorProfiles(const std::vector<std::string>& directories) {
  namespace fs = std::filesystem;
  std::vector<ColorProfileFile> found;
  // Declared outside the loop so that the limit holds for the whole call and does not start again
  // with each directory.
  std::size_t walked = 0;
  for (const std::string& dir : directories) {
    std::error_code error;
    // The error_code forms keep a missing folder from throwing. Each directory has its own code: a
    // failure ends that directory's walk, keeps what it found so far and lets the next one start.
    fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, error);
    const fs::recursive_directory_iterator end;
    for (; !error && it != end && walked < kMaxEntriesWalked && found.size() < kMaxProfiles;
         it.increment(error)) {
      ++walked;
      std::error_code typeError;
      // This follows links, so a link to a profile file is accepted although linked folders are
      // not entered. The separate error code makes a bad entry, such as a dangling link, cost only
      // itself and not the rest of the walk.
      if (!it->is_regular_file(typeError) || typeError) continue;
      const std::string path = it->path().string();
      if (!IsColorProfileName(path)) continue;
      // Below /usr/share/color/icc the file /usr/share/color/icc/print/a.icc is shown as
      // "print/a.icc". If no path below the folder can be formed, the bare file name stands in.
      std::string display = it->path().lexically_relative(dir).string();
      if (display.empty() || display.starts_with("..")) display = ProfileFileName(path);
      found.push_back({path, std::move(display)});
    }
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const ColorProfileFile& a, const ColorProfileFile& b) {
                     return platform::FoldCase(a.path) < platform::FoldCase(b.path);
                   });
  return found;
}

std::optional<ColorProfileInfo> ReadColorProfileInfo(const void* data, std::size_t size) {
  // A header is 128 bytes and a tag count 4: anything shorter is no profile.
  if (!data || size < 132 || size > 0xFFFFFFFFu) return std::nullopt;
  // The size limit above keeps this cast from cutting off high bits.
  return InfoOf(cmsOpenProfileFromMem(data, static_cast<cmsUInt32Number>(size)));
}

std::optional<ColorProfileInfo> ReadColorProfileInfo(const std::string& path) {
  const auto bytes = CPicoraColorManager::LoadProfileFile(path);
  if (!bytes) return std::nullopt;
  return ReadColorProfileInfo(bytes->data(), bytes->size());
}

std::string ColorProfileReport(const std::vector<std::string>& directories,
                               const std::vector<ColorProfileFile>& profiles) {
  std::string text = "Color Profile Folders:\n";
  for (const std::string& dir : directories) text += dir + "\n";
  text += "\n";
  const std::string unknown = resources::LoadString(903);
  for (const ColorProfileFile& file : profiles) {
    const auto info = ReadColorProfileInfo(file.path);
    if (!info) continue;
    const std::string desc = info->hasDescription ? info->description : unknown;
    std::string name;
    // The name is the manufacturer, joined with the model if there is one: "Maker" and "M1" give
    // "Maker - M1". A model without a manufacturer is not used; the description takes its place.
    if (info->hasManufacturer) {
      name = info->manufacturer;
      if (info->hasModel) name += " - " + info->model;
    } else {
      name = desc;
    }
    text += resources::LoadString(904) + ":\t\t" + file.path + "\n";
    text += resources::LoadString(905) + ":\t\t" + name + "\n";
    text += resources::LoadString(906) + ":\t" + desc + "\n";
    text += resources::LoadString(907) + ":\t\t" + IntentText(info->intent) + "\n";
    text += resources::LoadString(908) + ":\t\t" + ClassText(info->deviceClass) + "\n";
    // String 901 serves twice: as the label of this line and, in ClassText, as the name of the
    // colour space class. A change to its wording shows in both places.
    text += resources::LoadString(901) + ":\t" + SpaceText(info->colorSpace) + "\n\n";
  }
  return text;
}

}  // namespace app
