#pragma once
// CSetCaptionDlg: edits the caption of one item. It names the item, holds the caption in a
// multi-line edit and, when the caller offers it, a box that gives the caption to every item
// of the command.
#include <string>

#include "ui/dialog.h"

class CSetCaptionDlg : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 170;
  static constexpr UINT kCaptionId = 3315;
  static constexpr UINT kTargetId = 3417;
  static constexpr UINT kApplyToAllId = 3440;

  explicit CSetCaptionDlg(QWidget* parent = nullptr);

  // Before the dialog runs.
  void SetCaption(const std::string& text) { caption_ = text; }
  void SetTarget(const std::string& text) { target_ = text; }
  void SetOfferApplyToAll(bool offer) { offerApplyToAll_ = offer; }
  // After IDOK.
  void GetCaption(std::string& text) const { text = caption_; }
  bool GetApplyToAll() const { return applyToAll_; }

  bool OnInitDialog() override;
  void OnOK() override;

 protected:
  const ui::MessageMap& GetMessageMap() const override;

 private:
  LRESULT OnHelp(WPARAM, LPARAM info);

  std::string caption_;
  std::string target_;
  bool offerApplyToAll_ = false;
  bool applyToAll_ = false;
};
