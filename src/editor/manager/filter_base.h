#pragma once
// IFilterBase: a filter group (one tabbed sheet of filter pages) as the edit manager drives it.
// The slots keep the order the groups implement them in.
#include <string>

#include "imaging/dib.h"
#include "platform/wintypes.h"

class QWidget;

namespace editor {

class IFilterCB;
class SettingsBlob;
struct FilterInfo;

class IFilterBase {
 public:
  virtual ~IFilterBase() = default;

  // Fills flags 6, renderFlags 7 and the group's name, and keeps the callback.
  virtual void Initialize(FilterInfo* info, IFilterCB* callback);
  // Creates the group's sheet as a child of `parent`; *window receives it. Answers 1.
  virtual int CreateWindow(QWidget* parent, QWidget** window) = 0;
  // The image the next Apply works on.
  virtual void SetSourceImage(const imaging::Dib* image) = 0;
  // Computes the current page's effect on `rect` (source pixels, right and bottom exclusive)
  // of `source` at the ratio num : den into a new *output the caller owns. Nonzero on
  // success; 0 when it failed or the progress callback answered 0.
  virtual int Apply(const imaging::Dib* source, imaging::Dib** output, RECT* rect, int num, int den,
                    imaging::DibProgressProc progress, imaging::DibProgressContext context,
                    int* previewFlag) = 0;
  // The description of the current page's settings (flag 1: as an undo step's name).
  virtual std::string GetDescription(int flag) = 0;
  // The name the current page's presets are stored under.
  virtual std::string GetShortDescription() = 0;
  // The current page's settings as an editor command document.
  virtual void WriteSettings(SettingsBlob* blob) = 0;
  virtual void SelectPage(int /*page*/) {}
  virtual void KeepOnlyCurrentPage() {}
  virtual void ResetToDefaults() {}
  virtual int IsModified() = 0;
  // 0 when no presets are stored under `name`.
  virtual int LoadPresets(const std::string& /*name*/) { return 0; }
  virtual void SavePresets() {}
  virtual void LoadDefaultPresets() {}
  virtual int SupportsImageFormat(int /*format*/) { return 1; }
  virtual void SetFlags(int /*format*/) {}
  // Adds the current settings as the preset "上次使用" when the page has presets.
  virtual void StoreLastUsedPreset() {}
  virtual int OnImageChanged() { return 0; }
  // 999999: fit.
  virtual int GetDefaultZoom() { return 999999; }
  virtual int GetDefaultPreviewBarState() { return 0; }
  // The help context id of the current page; 0 when there is none.
  virtual int GetHelpId() { return 0; }
  // The group's name, also its settings key.
  virtual std::string GetName() = 0;

 protected:
  IFilterCB* callback_ = nullptr;
};

}  // namespace editor
