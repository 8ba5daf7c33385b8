#pragma once
// CPropsFileDlg: the first page of the tab "檔案". It shows the name of the item (or how many
// files and folders), where the items are, their type, their total size, the three file times
// of one item and the read-only and hidden flags, the read-only one changeable for all items
// at once. One second after the items settle a walk on its own thread adds up the contents of
// selected folders and posts its running total to the page.
#include <QCheckBox>
#include <QLabel>
#include <functional>
#include <mutex>
#include <vector>

#include "foundation/threads/thread_store.h"
#include "properties/date_fields.h"
#include "properties/property_page.h"
#include "ui/messages.h"

// The location line: looks and acts like a hyperlink.
class CHyperlinkLabel : public QLabel {
 public:
  explicit CHyperlinkLabel(QWidget* parent);
  void SetClickHandler(std::function<void()> handler) { clicked_ = std::move(handler); }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> clicked_;
};

class CPropsFileDlg : public CPropertyDialog {
 public:
  static constexpr UINT kTemplate = 142;
  static constexpr UINT WM_FOLDER_SIZE_TEXT = ui::WM_APP;
  static constexpr UINT kWalkTimer = 1;
  static constexpr UINT kWalkDelayMs = 1000;
  enum : UINT {
    kReadOnlyId = 3303,
    kHiddenId = 3330,
    kSizeId = 3334,
    kModifiedId = 3336,
    kNameId = 3337,
    kCreatedId = 3339,
    kAccessedId = 3340,
    kTypeId = 3360,
    kLocationId = 3376,
  };

  CPropsFileDlg(CPropertyPageHost& host, QWidget* parent);
  ~CPropsFileDlg() override;

  bool TestItems(const CDirRefTable& items) override { return !items.empty(); }
  int RefreshFromSelection() override;
  const ui::MessageMap& GetMessageMap() const override;

  // Whether the folder lies on an optical disc (a CD-ROM); tests put their own answer in.
  using DiscTest = std::function<bool(const std::string& folder)>;
  static void SetDiscTestForTests(DiscTest test);

  QCheckBox* GetReadOnlyBox() const { return readOnlyBox_; }
  QCheckBox* GetHiddenBox() const { return hiddenBox_; }
  CDBDateEdit* GetDateEdit(UINT id) const;
  CHyperlinkLabel* GetLocationLink() const { return locationLink_; }
  int RunningWalks() const { return walkers_.GetCount(); }

  void OnReadOnlyClicked();
  void OnLocationClicked();

 private:
  void FillNameAndAttributes(const CDirRefTable& items);
  void FillLocation(const CDirRefTable& items);
  void FillType(const CDirRefTable& items);
  void FillSize(const CDirRefTable& items);
  void FillDates(const CDirRefTable& items);
  void SetFlagBox(QCheckBox* box, bool set, bool clear, bool enable);
  void OnTimer(UINT id);
  void StartWalk();
  LRESULT OnFolderSizeText(WPARAM, LPARAM text);
  void JoinWalks();
  static int RunWalk(void* context);

  foundation::CThreadStore walkers_;
  std::mutex threadsLock_;
  std::vector<DWORD> threads_;
  CHyperlinkLabel* locationLink_;
  QLineEdit* nameEdit_;
  QLineEdit* typeEdit_;
  QLineEdit* sizeEdit_;
  QCheckBox* readOnlyBox_;
  QCheckBox* hiddenBox_;
  CDBDateEdit* createdDate_;
  CDBDateEdit* modifiedDate_;
  CDBDateEdit* accessedDate_;
  bool readOnlyMixed_ = false;
};
