/*
 * Lays out the rows that the output options dialogs share, and edits the JPEG encoder's stored
 * options block. The layout only creates controls; their values come later through the dialog's
 * data exchange.
 */
#include "batch/output_options_dialog.h"

#include <cstdint>

#include "batch/transform_and_save.h"
#include "plugins/image/image.h"
#include "plugins/plugin.h"
#include "plugins/plugin_manager.h"

namespace batch {

ui::DialogTemplate OutputOptionsTemplate(UINT templateId, const std::string& title, bool jpegButton,
                                         const OptionsCheck& first, const OptionsCheck& afterDate) {
  using namespace ui::tpl;
  using D = OutputOptionsIds;
  ui::DialogTemplate t = Template(templateId, title);
  // Id 0 marks an absent check box, so a tool that passes none gets no empty row.
  if (first.id) t.Row(Check(first.id, first.text));
  t.Row(Radio(D::kReplaceRadio, "取代原始檔案(&R)").Group())
      .Row(Radio(D::kBesideRadio, "在原始資料夾中以新名稱儲存(&N)"))
      .Row(Radio(D::kFolderRadio, "放在此資料夾(&F):"), DropDown(D::kFolderCombo).Chars(40),
           Push(D::kBrowseButton, "..."))
      .Row(Label("目標檔案已存在時:"), DropList(D::kOverwriteCombo))
      .Row(Check(D::kKeepTimeCheck, "保留最後修改日期(&M)"));
  if (afterDate.id) t.Row(Check(afterDate.id, afterDate.text));
  t.Row(Check(D::kAutoCloseCheck, "完成後自動關閉(&C)"))
      .Row(Check(D::kSaveCheck, "將目前設定儲存為預設值(&S)"));
  if (jpegButton) t.Row(Push(D::kJpegButton, "JPEG 選項(&J)..."));
  t.Buttons({ui::IDOK, ui::IDCANCEL, ui::ID_HELP});
  return t;
}

void EditJpegOptions(QWidget* owner, const std::string& keyPath, const std::string& valueName) {
  plugins::PlugInManager* manager = plugins::Image::GetPlugInManager();
  int index = -1;
  plugins::IE_PlugIn* encoder = manager ? manager->FindEncoderById(kJpegFormatId, &index) : nullptr;
  if (!encoder) return;
  plugins::EncoderOptions block = plugins::LoadEncoderOptions(keyPath, valueName, kJpegFormatId);
  // Byte 4 is read below, so a block of fewer than five bytes is left alone.
  if (block.size() < 5) return;
  if (encoder->ShowEncodeParamsDialog(kJpegFormatId, owner, block.data()) < 0) return;
  // Bit 0 of byte 4 is the request to remember the options. It is cleared before saving, so the
  // stored block does not carry it; without it the edited block is dropped on return.
  if (block[4] & 1) {
    block[4] &= ~uint8_t(1);
    plugins::SaveEncoderOptions(keyPath, valueName, kJpegFormatId, block);
  }
}

}  // namespace batch
