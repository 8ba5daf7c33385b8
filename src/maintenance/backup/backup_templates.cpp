/*
 * Builds the control layout of the backup wizard's pages, one independent function per page, with
 * no state between them. Control ids come from the page classes, so a page and its layout agree on
 * them. A label with empty text and an id is a place for text known only at run time, while
 * captions without an id stay fixed.
 */
#include "maintenance/backup/backup_templates.h"

#include "maintenance/backup/backup_pages.h"

namespace maintenance {

using namespace ui::tpl;

// The Group mark on the first radio opens a set of choices that the second one joins; a new choice
// belongs directly after them.
ui::DialogTemplate BackupWelcomeTemplate() {
  using P = CBackupWelcomePage;
  return Template(P::kTemplateId)
      .Row(Label({}, P::kTitle))
      .Row(Label({}, P::kBody))
      .Row(Stretch())
      .Row(Label("您要建立哪一種備份?"))
      .Row(Radio(P::kNewRadio, "建立新的備份(&C)").Group())
      .Row(Radio(P::kUpdateRadio, "更新現有的備份(&U)"))
      .Row(Stretch())
      .Row(Label("按「下一步」繼續。", 6115));
}

// The source caption has an id, unlike the captions above it, so it can be addressed along with
// its value: a catalog-only set has no scope to show. Path values are shortened with an ellipsis
// when they do not fit.
ui::DialogTemplate BackupUpdateTemplate() {
  using P = CBackupUpdatePage;
  return Template(P::kTemplateId)
      .Row(Label("選擇要更新的備份(&S):", 6157))
      .Row(DropList(P::kSetCombo).Stretch())
      .Row(Label("日期:"), Label({}, P::kDate).Stretch())
      .Row(Label("位置:"), Label({}, P::kLocation).Style(ui::SS_PATHELLIPSIS).Stretch())
      .Row(Label("縮圖:"), Label({}, P::kThumbnails).Stretch())
      .Row(Label("檔案類型:"), Label({}, P::kFileTypes).Stretch())
      .Row(Label("來源:", P::kScopeLabel),
           Label({}, P::kScope).Style(ui::SS_PATHELLIPSIS).Stretch());
}

// Two separate radio sets share this page: the three thumbnail choices, and the three source
// choices inside the group box. The second Group mark keeps them apart; without it, picking a
// source could clear the thumbnail choice. The access letters differ throughout the page, so a new
// control needs an unused one.
ui::DialogTemplate BackupTypeTemplate() {
  using P = CBackupTypePage;
  return Template(P::kTemplateId)
      .Row(Radio(P::kNoThumbnails, "不包含縮圖 (建議，以節省空間)(&N)").Group())
      .Row(Radio(P::kOfflineThumbnails, "只包含離線檔案的縮圖 (僅限相片光碟)(&O)"))
      .Row(Radio(P::kAllThumbnails, "包含縮圖(&T)"))
      .Row(Check(P::kFilesCheck, "要備份的檔案類型(&F):"))
      .Row(Check(P::kImages, "圖像(&I)"), Check(P::kMedia, "媒體(&M)"),
           Check(P::kArchives, "壓縮檔(&A)"))
      .Row(Group("來源檔案的位置", P::kSourceGroup)
               .Row(Radio(P::kLocalDisks, "硬碟上所選類型的所有檔案(&H)").Group())
               .Row(Radio(P::kNetworkDisks, "硬碟和網路磁碟機上的所有檔案(&W)"))
               .Row(Radio(P::kOneFolder, "在一個資料夾及其子資料夾中(&D):"))
               .Row(Edit(P::kFolderEdit).Stretch(), Push(P::kBrowse, "&...")));
}

ui::DialogTemplate BackupLocationTemplate() {
  using P = CBackupLocationPage;
  return Template(P::kTemplateId)
      .Row(Label({}, P::kPrompt))
      .Row(List(P::kList).Lines(6).Stretch(), Push(P::kBrowse, "瀏覽(&B)..."))
      .Row(Label("輸入備份的名稱(&N):", P::kNameLabel))
      .Row(Edit(P::kNameEdit).Stretch());
}

// Captions and path styles match the update page, with target and estimated size added, so a set
// reads alike on both.
ui::DialogTemplate BackupSummaryTemplate() {
  using P = CBackupSummaryPage;
  return Template(P::kTemplateId)
      .Row(Label("名稱:"), Label({}, P::kName).Stretch())
      .Row(Label("日期:"), Label({}, P::kDate).Stretch())
      .Row(Label("目的地:"), Label({}, P::kTarget).Style(ui::SS_PATHELLIPSIS).Stretch())
      .Row(Label("估計大小:"), Label({}, P::kSize).Stretch())
      .Row(Label("縮圖:"), Label({}, P::kThumbnails).Stretch())
      .Row(Label("檔案類型:"), Label({}, P::kFileTypes).Stretch())
      .Row(Label("來源:", P::kScopeLabel),
           Label({}, P::kScope).Style(ui::SS_PATHELLIPSIS).Stretch());
}

// The DVD note has an id, while the note on unclosed discs above it is fixed text.
ui::DialogTemplate BackupWriteTemplate() {
  using P = CBackupWritePage;
  return Template(P::kTemplateId)
      .Row(Label("寫入速度(&S):"), DropList(P::kSpeedCombo).Stretch())
      .Row(Check(P::kFinalizeCheck, "寫入後關閉光碟(&F)"))
      .Row(Label("未關閉的光碟只能在支援多工作階段的光碟機中讀取。"))
      .Row(Label("DVD 只能寫入一個工作階段。", P::kDvdNote));
}

// Each stage pairs an icon with a label, both with ids, so a stage can be changed as a unit. The
// bar takes percentages, 0 to 100.
ui::DialogTemplate BackupProgressTemplate() {
  using P = CBackupProgressPage;
  return Template(P::kTemplateId)
      .Row(Image(P::kCopyIcon), Label("正在複製檔案", P::kCopyLabel).Stretch())
      .Row(Image(P::kCompressIcon), Label("正在壓縮檔案", P::kCompressLabel).Stretch())
      .Row(Image(P::kBurnIcon), Label("正在燒錄光碟", P::kBurnLabel).Stretch())
      .Row(Stretch())
      .Row(Label({}, P::kActivity).Style(ui::SS_PATHELLIPSIS).Stretch())
      .Row(Progress(P::kBar).Range(0, 100).Stretch());
}

// The list of failed files starts hidden and takes up its role only when something shows it.
ui::DialogTemplate BackupFinishTemplate() {
  using P = CBackupFinishPage;
  return Template(P::kTemplateId)
      .Row(Label({}, P::kMessage))
      .Row(Label({}, P::kName))
      .Row(List(P::kFailedList).Lines(6).Stretch().Hidden());
}

}  // namespace maintenance
