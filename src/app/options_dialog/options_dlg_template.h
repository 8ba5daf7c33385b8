#pragma once
// COptionsDlgTemplate: the base of the application's pages of the Options dialog (the page
// protocol is COptionsPage's, frames/options_page.h). A page is a child dialog that edits a
// few settings of the window's option groups in its own members: Load
// copies them in (keeping the loaded value beside each), Save writes back only what the user
// changed, each write under its group's lock, so an untouched value never overwrites what
// another window stored meanwhile. The frame collects the page's change bits after a Save
// that wrote something, and the opener refreshes what they name.
//
// A page is built with the context the frame hands to every page (or by a caller that shows
// it alone, without a frame), and is added to the frame as one row of the page table
// (options_pages.cpp).
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/settings/global_options.h"
#include "app/settings/options.h"
#include "frames/options_page.h"
#include "ui/dialog.h"

class DataManager;
class IBrowser;

namespace app {

class COptionsDlg;

// What a page may reach besides its option groups.
struct OptionsPageContext {
  COptions* options = nullptr;
  DataManager* dataManager = nullptr;
  COptionsDlg* frame = nullptr;  // null when the page runs by itself
  // The program-wide settings (tray, start-up, tips), from the application object.
  foundation::LockedShared<CGlobalOptions> globalOptions;
  // The browser that opened the dialog; null for the viewer.
  IBrowser* browser = nullptr;
};

class COptionsDlgTemplate : public COptionsPage {
 public:
  // `titleId` 0: no title. The page id is the template's dialog id.
  COptionsDlgTemplate(ui::DialogTemplate t, UINT titleId, COptions* options,
                      QWidget* parent = nullptr);
  ~COptionsDlgTemplate() override;

  COptions* GetOptions() const { return options_; }

  // The base walks the page's settings (Bind); a page adds what they do not cover.
  // Copies the page's values from the option groups into members and loaded copies, fills
  // lists and sets what data exchange does not cover.
  void Load() override;
  // After data exchange from the controls: writes each member that differs from its loaded
  // copy into its group, under the group's lock, marking the page changed.
  void Save() override;
  // The built-in defaults into members and controls; nothing reaches the groups until Save.
  void SetDefaults() override;

  // The settings' controls; a page adds the controls they do not cover.
  void DoDataExchange(ui::DataExchange& dx) override;

 protected:
  // How a setting meets its control in data exchange.
  enum class Shown {
    kCheck,      // a check box
    kSwitch,     // a check box for a number any value but 0 of which is on; written only
                 // when it is turned on or off
    kRadio,      // the first radio of a group: the value is the index of the checked one;
                 // a stored value no radio stands for checks none and is kept
    kListIndex,  // a drop-down list: the value is the selected item
    kByPage,     // the page shows and reads it itself
  };

  // One number of an option group the page edits, shown by `control`: Load reads it (and
  // keeps the loaded copy), Save writes it back only when it changed, SetDefaults sets
  // `reset`, and data exchange moves it as `shown` says. `group` is the COptions accessor of
  // the group, or a group shared with the page (an empty one is neither read nor written).
  // The page's settings are walked in the order they were bound.
  template <class Group, class Source>
  void Bind(UINT control, Shown shown, Source group, int Group::*member, int reset) {
    AddSetting(control, shown, nullptr, reset, SourceOf(group), member);
  }
  // The same for a number the page keeps in `value` and shows itself.
  template <class Group, class Source>
  void Bind(int& value, Source group, int Group::*member, int reset) {
    AddSetting(0, Shown::kByPage, &value, reset, SourceOf(group), member);
  }
  // The value of the setting bound to `control`, and whether it differs from the one loaded.
  int& Value(UINT control);
  bool Modified(UINT control);

  // Writes under the group's lock and marks the page changed.
  template <class Group, class T>
  void Write(const COptions::Handle<Group>& group, T Group::*member, const T& value) {
    auto access = group.Access();
    access.Get()->*member = value;
    MarkChanged();
  }
  template <class Group, class F>
  void WriteWith(const COptions::Handle<Group>& group, F&& write) {
    auto access = group.Access();
    write(*access.Get());
    MarkChanged();
  }
  // Writes only when `value` differs from `loaded`.
  template <class Group, class T>
  void WriteIfChanged(const COptions::Handle<Group>& group, T Group::*member, const T& value,
                      const T& loaded) {
    if (value != loaded) Write(group, member, value);
  }
  // Reads under the group's lock.
  template <class Group, class T>
  static T Read(const COptions::Handle<Group>& group, T Group::*member) {
    auto access = group.Access();
    return access.Get()->*member;
  }

 private:
  struct Setting {
    UINT control;
    Shown shown;
    int reset;
    // Read and write under the group's lock; false when there is no group to read.
    std::function<bool(int&)> read;
    std::function<void(int)> write;
    int* value;  // the page's member, or `own`
    int own = 0;
    int loaded = 0;
  };
  Setting& SettingOf(UINT control);
  template <class Group>
  auto SourceOf(COptions::Handle<Group> (COptions::*group)()) {
    return [this, group] {
      // The object goes into a local before the call through the member pointer: with the
      // undefined-behaviour checker, GCC 12 loads `options_` of an object expression only on
      // the virtual branch of such a call, and the non-virtual one called through garbage.
      COptions* options = options_;
      return (options->*group)();
    };
  }
  template <class Group>
  static auto SourceOf(const foundation::LockedShared<Group>& group) {
    return [group] { return group; };
  }
  template <class Source, class Group>
  void AddSetting(UINT control, Shown shown, int* value, int reset, Source source,
                  int Group::*member) {
    Setting& setting = settings_.emplace_back(Setting{control, shown, reset,
                                                      [source, member](int& out) {
                                                        const auto group = source();
                                                        if (group) out = Read(group, member);
                                                        return bool(group);
                                                      },
                                                      [this, source, member](int changed) {
                                                        if (const auto group = source())
                                                          Write(group, member, changed);
                                                      },
                                                      value});
    if (!setting.value) setting.value = &setting.own;
    setting.loaded = *setting.value = reset;
  }
  COptions* options_;
  std::deque<Setting> settings_;  // stable: values are handed out by reference
};

// Pop-up help for `control` from the pairs of `ids` (F1 or the context menu: the HH_TP_
// command); the nearest widget with an id below `stop` counts as the control. False when
// there is none.
bool ShowControlHelp(QWidget* control, UINT command, const std::vector<DWORD>& ids,
                     const QWidget* stop);
// The (control id, topic) pairs for every control of `t`, zero-terminated.
std::vector<DWORD> MakeHelpIds(const ui::DialogTemplate& t);

}  // namespace app
