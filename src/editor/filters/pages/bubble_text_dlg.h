#pragma once
// CBubbleTextDlg: the "Add Text" group's page. It holds a text with its font, colours and
// bubble (none, speech or thought); the text-bubble tool shows the bubble as a layer the user
// moves and resizes over the picture, and applying draws it into the picture through its
// mask with the chosen opacity.
#include <QLocale>
#include <QTimer>
#include <string>
#include <utility>

#include "editor/filters/pages/page_classes.h"
#include "editor/tools/text_bubble.h"

namespace editor {

class CBubbleTextTool;

class CBubbleTextDlg : public CBuiltPage<CBubbleTextDlg> {
 public:
  static constexpr UINT kTemplateId = 26028;
  static constexpr UINT kStyle = 26414, kText = 26741, kOpacity = 26760, kFont = 26751;
  static constexpr UINT kTextColour = 26427, kFontSize = 26753;
  static constexpr UINT kBold = 26757, kItalic = 26749, kUnderline = 26755;
  static constexpr UINT kFillColour = 26428, kBorderColour = 26426, kStemAngle = 26743;
  static constexpr UINT kBorderWidth = 26745, kStemLength = 26455;
  static constexpr UINT kIdsPresetKey = 26743;
  static constexpr const char* kCommand = "TextTool";
  static constexpr int kPreviewDelayMs = 100;
  static constexpr int kMaxRectText = 260;
  static constexpr int kMaxText = 0xFFFF;
  // The faces that stand for the defaults: a Latin face and one for East Asian scripts.
  static constexpr const char* kLatinFace = "Liberation Sans";
  static constexpr const char* kEastAsianFace = "Noto Sans CJK TC";

  CBubbleTextDlg();
  ~CBubbleTextDlg() override;

  static const ui::MessageMap& BaseMap();

  imaging::Dib* Render(const PageRender& run) override;
  int ReadSettings(SettingsBlob* blob) override;
  void GetDefaultPresets(IDefaultConfigListSet* /*set*/) override {}
  void Serialize(std::string* text) override;
  void ResetToDefaults() override;
  // The tool's rectangle (code 0).
  void OnNotify(int code, void* data) override;

  // The character set and face (empty: none chosen) of the user's language.
  static std::pair<BYTE, std::string> DefaultFontFor(const QLocale& locale);
  void SelectDefaultFont();
  void FillFontSizes();
  // Restarts the preview timer (only while the page has its tool).
  void SchedulePreview();
  // The page's bubble: its settings with the given rectangle.
  TextBubble MakeBubble(const RECT& rect) const;
  RECT GetRect() const { return rect; }
  int GetFontSize() const { return fontSize; }
  int GetStemLength() const { return stemLength; }
  BYTE GetCharset() const { return charset; }
  bool IsPreviewPending() const { return previewTimer.isActive(); }
  // Runs a pending preview at once (for the tests and the page's start).
  void FlushPreview();

 protected:
  bool OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}

 private:
  CBubbleTextTool* Tool() const;
  int Style() const;
  int Opacity() const;
  void ApplyStyle();
  void ReadColours();
  void OnStyle();
  void OnChanged() { SchedulePreview(); }
  void OnFace();
  void OnSize();
  LRESULT OnScroll(WPARAM, LPARAM);
  LRESULT OnAngle(WPARAM, LPARAM lParam);
  LRESULT OnColour(WPARAM, LPARAM);
  void RunPreview();

  int borderWidth = 0;
  int stemLength = 2;
  int fontSize = 20;
  int stemAngle = 0;
  BYTE charset = 1;
  RECT rect{0, 0, 100, 100};
  COLORREF borderColor = 0, textColor = 0, fillColor = 0xFFFFFF;
  QTimer previewTimer;
};

}  // namespace editor
