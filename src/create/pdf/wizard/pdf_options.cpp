/*
 * Carries the PDF settings between the registry and the fields of one object. The constructor
 * loads them and the destructor saves them, so the object's lifetime frames one run of the wizard,
 * and whatever the fields hold at the end is what the next run finds.
 */
#include "create/pdf/wizard/pdf_options.h"

#include <cstring>

#include "app/settings/options_template.h"
#include "foundation/registry/reg_key.h"

namespace create {

PDFOptions::PDFOptions(std::string keyPath) : keyPath_(std::move(keyPath)) {
  Load();
}

PDFOptions::~PDFOptions() {
  // Virtual calls in a destructor reach this class's own Save, as the settings must.
  PDFOptions::Save();
}

std::string PDFOptions::DefaultKeyPath() {
  return app::kRegistryRoot;
}

void PDFOptions::Load() {
  foundation::RegKey key;
  key.Open(root_, keyPath_.c_str());
  const DWORD saved = key.GetDWORD("PDFTransTime", 0);
  if (saved == 0) return;
  transitionTime = saved;
  // The field itself is the fallback, so a value missing from the key leaves its default standing.
  delay = key.GetDWORD("PDFDelay", delay);
  repeat = key.GetDWORD("PDFRepeat", repeat) != 0;
  manual = key.GetDWORD("PDFManual", manual) != 0;
  fullScreen = key.GetDWORD("PDFFullscreen", fullScreen) != 0;
  direction = key.GetDWORD("PDFDirection", direction);
  backgroundColour = key.GetDWORD("PDFBGColor", backgroundColour);
  DWORD size = 0;
  const auto text = key.GetString("PDFDirPath", &size);
  dirPath.clear();
  if (text) {
    // The length stops at the first null or at `size`, so a stored terminator stays out of dirPath
    // and an unterminated value is not read past its end.
    const auto* chars = reinterpret_cast<const char*>(text.get());
    dirPath.assign(chars, strnlen(chars, size));
  }
}

void PDFOptions::Save() {
  foundation::RegKey key;
  key.Open(root_, keyPath_.c_str());
  key.SetDWORD("PDFTransTime", transitionTime);
  key.SetDWORD("PDFDelay", delay);
  key.SetDWORD("PDFRepeat", repeat ? 1 : 0);
  key.SetDWORD("PDFManual", manual ? 1 : 0);
  key.SetDWORD("PDFDirection", direction);
  key.SetDWORD("PDFBGColor", backgroundColour);
  key.SetDWORD("PDFFullscreen", fullScreen ? 1 : 0);
  key.SetString("PDFDirPath", dirPath);
}

}  // namespace create
