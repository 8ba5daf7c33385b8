#pragma once
// The filter pages of the groups, each with its fixed facts: title, help topic and the
// DibPixelFormat codes it is meant to take. A page is admitted to its group only once it
// overrides SupportsFormat, that is once it is built (CBuiltPage); until then its group offers the
// pages that are.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "editor/filters/tab_filter_page.h"

namespace editor {

// What every page of the list knows of itself.
struct PageFacts {
  UINT titleId;
  int helpId;
  std::initializer_list<int> formats;  // empty: any format
  UINT presetKeyId = 0;                // the presets' registry key name; 0: the title
};

class CListedPage : public CTabFilterPage {
 public:
  CListedPage(const PageFacts& facts, ui::DialogTemplate pageTemplate);

  int Initialize(FilterInfo* info, IFilterCB* host) override;
  // The title (forHistory 0) as its undo step's text too.
  std::string GetDescription(int forHistory) override;
  std::string GetPresetKeyName() override;
  int GetHelpId() override { return helpId; }

  // A settings document of int parameters, in the order given.
  using IntSetting = std::pair<const char*, int>;
  static std::string IntDocument(const char* command, std::initializer_list<IntSetting> values);
  // Offers a built-in preset named by string `nameId`.
  static void AddDefaultPreset(IDefaultConfigListSet* set, UINT nameId, const std::string& text);

 protected:
  // Whether `format` is one the page is meant to take; a built page answers SupportsFormat
  // with it.
  int Listed(int format) const;
  // Gives the page's CFancySlider `id` its caption (string `captionId`, 0 for none), range and
  // value and builds its children; false when the page has no such slider.
  bool SetUpSlider(UINT id, UINT captionId, int min, int max, int value);
  // The value of slider `id`; `fallback` before the page's window exists.
  int SliderValue(UINT id, int fallback) const;
  // Sets slider `id` (held to its range); the value as held, or `value` without the slider.
  int SetSliderValue(UINT id, int value);
  // The flags and options the page states when it becomes current.
  std::uint32_t infoFlags = 0;
  std::uint32_t infoOptions = 0;

 private:
  UINT titleId;
  int helpId;
  std::vector<int> formats;
  UINT presetKeyId;
};

// A built page: it answers with the message map of its own class (Page::BaseMap()) and takes
// the formats of its facts, which admits it to its group. What is left to a page class is what
// it does differently.
template <class Page>
class CBuiltPage : public CListedPage {
 public:
  using CListedPage::CListedPage;

  const ui::MessageMap& GetMessageMap() const override { return Page::BaseMap(); }
  int SupportsFormat(int format) override { return Listed(format); }
};

}  // namespace editor
