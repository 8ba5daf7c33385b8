#include "plugins/plugin_strings.h"

#include <map>

#include "resources/strings.h"

namespace plugins {
namespace {

const std::map<UINT, const char*>& OwnTexts() {
  static const std::map<UINT, const char*> texts = {
      {6719, "%s 偵測到此外掛程式已造成無法復原的錯誤。外掛程式已終止。"},
      {6742, "操作成功完成。"},
      {6743, "發生一個內部錯誤。"},
      {6744, "在這個時間操作不能執行。"},
      {6745, "參數無效。"},
      {6746, "功能或特色未完成。"},
      {6747, "原始資料流被截去。"},
      {6748, "原始資料格式不可識別。"},
      {6749, "原始資料流已破壞"},
      {6750, "位圖尺寸太大。"},
      {6751, "指定頁面不存在。"},
      {6752, "位圖無法建立。"},
      {6753, "%s: %s 插件導致一個未處理過的意外故障。\n"},
      {6754, "指定檔案在壓縮檔案中不存在。"},
      {6755, "因為密碼無效或沒有輸入, 資料不能解壓縮。"},
      {6756, "指定壓縮檔案不存在或無法存取。"},
      {6757, "操作已取消。"},
      {6758, "輸出檔案無法寫入。"},
      {6759, "插件不支援請求命令。"},
      {6761, "當嘗試寫入到目標地時發生一個錯誤。目標盤已滿或寫保護。"},
      {6762, "像素格式的原始位圖資料是無效的。"},
      {6763, "編碼器不支援編碼多頁圖像。"},
      {6764, "大小的參數結構無效。"},
      {6765, "指定音效檔案不存在或無效。"},
      {6766, "全部圖像檔案"},
      {6769, "檔案名稱"},
      {6770, "路徑"},
  };
  return texts;
}

}  // namespace

std::string PlugInString(UINT id) {
  if (resources::HasString(id)) return resources::LoadString(id);
  const auto& own = OwnTexts();
  auto it = own.find(id);
  return it == own.end() ? std::string() : std::string(it->second);
}

std::string FormatString(UINT id, const std::string& first, const std::string& second) {
  std::string text = PlugInString(id);
  const std::string* args[] = {&first, &second};
  size_t pos = 0;
  for (const std::string* arg : args) {
    pos = text.find("%s", pos);
    if (pos == std::string::npos) break;
    text.replace(pos, 2, *arg);
    pos += arg->size();
  }
  return text;
}

}  // namespace plugins
