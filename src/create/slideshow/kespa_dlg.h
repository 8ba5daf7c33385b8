#pragma once
// CKespaDlg: the screen saver's set-up. The user gathers the pictures the screen saver shows
// (the browser's selection and the pictures of the last set-up), sets its texts and timing
// (the slide-show settings with the prefix "Kespa"), and on OK the list goes into
// "kespa.data" with each picture's header and footer worked out; the screen saver (the
// slide-show player run with -s) plays that file. With the box ticked it becomes the screen
// saver XScreenSaver runs.
#include <memory>
#include <string>

#include "ui/dialog.h"

class IBrowser;

namespace create {

class CKespaFileList;

class CKespaDlg : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 140;
  static constexpr UINT kPlaceholder = 3385;
  static constexpr UINT kAdd = 3309, kRemove = 3314, kConfigure = 3420;
  static constexpr UINT kSetDefault = 3419, kHelp = 3418;
  static constexpr UINT kHelpTopic = 7000;

  // `dataPath` is where the list is kept; `configPath` XScreenSaver's settings file.
  CKespaDlg(IBrowser* browser, QWidget* parent, std::string dataPath = {},
            std::string configPath = {});
  ~CKespaDlg() override;
  const ui::MessageMap& GetMessageMap() const override;

  bool OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(ui::DataExchange& dx) override;

  CKespaFileList* GetFileList() const { return list_.get(); }
  void OnAdd();
  void OnRemove();
  void OnConfigure();

 private:
  LRESULT OnSelChanged(WPARAM, LPARAM);
  LRESULT OnHelp(WPARAM, LPARAM info);
  void OnHelpButton();
  // The pictures of the list as the data file keeps them: the texts worked out per picture.
  bool WriteList();
  void MakeDefault();

  IBrowser* browser_;
  std::unique_ptr<CKespaFileList> list_;
  std::string dataPath_;
  std::string configPath_;
  int setDefault_ = 0;
};

}  // namespace create
