#pragma once
// The one Save-As of the program: a file-save dialog whose types are the formats of the
// enabled encoders, with a button for the chosen encoder's own options and a check box that
// embeds the colour profile. After the user chooses a file it prepares the page (decoded,
// cropped, with its metadata), warns about audio or a profile the format cannot keep, and
// writes the file through an EncodeSession under a progress window, copying the other pages
// of a multi-page source when the format holds several. An existing file is replaced only
// by a complete new one.
//
// The caller fills the public fields (defaults as constructed) and calls Run.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/wintypes.h"
#include "plugins/image/encoder_options.h"

class QWidget;

namespace imaging {
class Dib;
}

namespace plugins {

class Image;
class Metadata;
class MetadataBlockList;

class SaveImageAsDialog {
 public:
  // Control ids of the parts added to the file dialog.
  enum : UINT { kOptionsButton = 3402, kProfileName = 3421, kEmbedProfile = 3422 };
  // The help table passed to the help function: {control, context} pairs ending in zeros.
  static constexpr DWORD kHelpTable[4] = {3402, 2186, 0, 0};
  static constexpr UINT kHelpCommand = 12;
  using HelpFunction = std::function<void(QWidget* control, UINT command, const DWORD* table)>;

  SaveImageAsDialog();
  ~SaveImageAsDialog();
  SaveImageAsDialog(const SaveImageAsDialog&) = delete;
  SaveImageAsDialog& operator=(const SaveImageAsDialog&) = delete;

  // 1 when the file was written; 0 when the user cancelled or anything failed (after the
  // message that says so).
  int Run();

  QWidget* owner = nullptr;
  Image* image = nullptr;                     // the image whose page is saved; null saves `dib`
  const imaging::Dib* dib = nullptr;          // the bitmap saved when there is no image
  int page = 0;                               // the page of `image` to save
  Metadata* metadata = nullptr;               // null takes the page's own
  MetadataBlockList* embeddedData = nullptr;  // null takes the page's own
  std::string audioPath;         // an audio file to embed; when set the page counts as having audio
  int embedProfile = 1;          // bound to the check box
  std::string profilePath;       // a colour-profile file to embed
  std::string profileName;       // shown beside the check box; without it the box stays hidden
  std::optional<RECT> cropRect;  // left, top (from the top), right, bottom (exclusive)
  uint32_t formatId = 0;         // the format to preselect; the user's choice after Run
  std::string sourcePath;        // the file the page came from (its other pages are copied)
  std::string initialDir;
  std::string optionsKey;       // key below HKEY_CURRENT_USER of the stored encoder options
  std::string optionsName;      // value-name stem of the stored encoder options
  std::string fileName;         // in: the proposed name; out: the chosen file
  EncoderOptions encodeParams;  // the options the file was written with
  HelpFunction helpFunction;
  std::string title;      // empty: string 3412
  int highPrecision = 1;  // decode deep pages at their own depth instead of 24 bits
};

}  // namespace plugins
