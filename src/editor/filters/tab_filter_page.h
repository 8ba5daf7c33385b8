#pragma once
// CTabFilterPage: one operation of a filter group, shown as one tab of the group's sheet: its
// controls, its settings as a command document, its presets bar and the routine that turns
// the source image into a new one. The group forwards most of IFilterBase to the page of the
// selected tab. A page is also an IObserver of the editing tool it selects.
//
// A page whose SupportsFormat is the base's is never admitted to a group: declaring a page
// class is not building it.
#include <memory>
#include <string>
#include <string_view>

#include "editor/filters/preset_controls_dialog.h"
#include "editor/manager/filter_info.h"
#include "editor/tools/subject.h"
#include "imaging/dib.h"
#include "ui/dialog.h"

namespace editor {

class CommandDocument;
class IFilterCB;
class SettingsBlob;

// What a page renders from: the image (never null), the preview's scale (scaleNum/scaleDen
// of the full size) and the progress callback.
struct PageRender {
  const imaging::Dib* source;
  int scaleNum, scaleDen;
  imaging::DibProgressProc progress;
  imaging::DibProgressContext context;
  // A preview, not the application: the clipping warning may show, and a running file-size
  // estimate may go on.
  bool preview;
};

class CTabFilterPage : public ui::Dialog, public IObserver {
 public:
  // The page's own child template (its dialog resource).
  explicit CTabFilterPage(ui::DialogTemplate pageTemplate, QWidget* parent = nullptr);
  ~CTabFilterPage() override;

  // ---- the page's operations, in this order
  // 1: the page's window as a child of `parent` (the group's tab area). The page lives in the
  // editor's narrow panel: once the page has given its push buttons their texts and icons,
  // they may narrow to what those need when the panel is short of width.
  virtual bool Create(QWidget* parent);
  // 2: keeps the host; pages write their flags, options and title into `info`.
  virtual int Initialize(FilterInfo* info, IFilterCB* host);
  // 3: a new image from `source` with the current settings into *result (the caller owns
  // it); 0 on failure or when the progress callback answered 0. The base checks the call and
  // asks Render.
  virtual int Process(const imaging::Dib* source, imaging::Dib** result, const RECT* area,
                      int scaleNum, int scaleDen, imaging::DibProgressProc progress,
                      imaging::DibProgressContext context, int* previewFlag);
  // 4: the operation's name; forHistory 1: the undo step's text.
  virtual std::string GetDescription(int forHistory);
  // 5: the registry key name of the presets.
  virtual std::string GetPresetKeyName() { return GetDescription(0); }
  // 6: the settings of `blob`, then the editor hears of the change. Stored presets are
  // outside input: what cannot be read keeps its current value.
  virtual int ReadSettings(SettingsBlob* blob);
  // 7: Serialize's text with its NUL into `blob`. 1.
  virtual int WriteSettings(SettingsBlob* blob);
  // 8: the built-in presets.
  virtual void GetDefaultPresets(IDefaultConfigListSet* /*set*/) {}
  // 9: the current settings as a command document text.
  virtual void Serialize(std::string* /*text*/) {}
  // 10: every time the page is shown.
  virtual void Activate() {}
  // 11
  virtual void ResetToDefaults() {}
  // 12: whether applying would change the image.
  virtual int IsModified() { return 1; }
  // 13
  virtual int HasPresets() { return 1; }
  // 14: whether the page processes images of this DibPixelFormat code.
  virtual int SupportsFormat(int /*format*/) { return 0; }
  // 15-17
  virtual void UpdateHistogram(const imaging::Dib* /*image*/) {}
  virtual void OnImageChanged() {}
  virtual int GetHelpId() { return 0; }

  // ---- IObserver: the tool's reports; the base ignores them.
  void OnNotify(int /*code*/, void* /*data*/) override {}

  // ---- what the group forwards to the presets bar (0 for a page without presets)
  int LoadPresets(const std::string& keyName);
  int SavePresets();
  int LoadDefaultPresets();
  void RememberLastUsed();
  void CheckPresetSelection();

  // The accelerator table the pages translate with, loaded once.
  void LoadAccelerators(UINT id);
  UINT GetAcceleratorTable() const { return acceleratorId; }
  void SetSourceImage(const imaging::Dib* image) { sourceImage = image; }
  const imaging::Dib* GetSourceImage() const { return sourceImage; }
  IFilterCB* GetHost() const { return host; }
  CPresetControlsDialog& GetPresets() { return presets; }
  // Stops observing the editor's tool and lets the editor release it.
  void DetachFromTool();

 protected:
  bool OnInitDialog() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  // Writes flags, options and the title of string `titleId` (cut to 255 bytes).
  static void FillInfo(FilterInfo* info, std::uint32_t flags, std::uint32_t options, UINT titleId);
  // The blob's text into `document` (a fresh one): false when the blob holds no text that
  // ends inside its bytes or the text does not parse.
  static bool ParseSettings(const SettingsBlob* blob, CommandDocument* document);
  // The int parameter `id` when its text is a whole decimal number, held to the int range;
  // false, with *value untouched, when it is absent or anything else.
  static bool ReadIntSetting(CommandDocument& document, std::string_view id, int* value);
  // Tells the editor that the settings changed.
  void SettingsChanged();
  // What Process makes of a checked call: the new image (the caller owns it), null on failure
  // or when the progress callback stopped it. The base makes none.
  virtual imaging::Dib* Render(const PageRender& /*run*/) { return nullptr; }
  // A copy of `source` for a page whose settings leave the picture as it is; null when the
  // copy cannot be made.
  static imaging::Dib* UnchangedCopy(const imaging::Dib& source);

  // ---- fields, in this order
  CPresetControlsDialog presets;
  IFilterCB* host = nullptr;
  UINT acceleratorId = 0;
  const imaging::Dib* sourceImage = nullptr;

 private:
  // The Z key held down shows the unedited image: true when the key was taken.
  bool PreTranslateKey(QWidget* target, QKeyEvent* key);
  bool compareKeyDown = false;
};

}  // namespace editor
