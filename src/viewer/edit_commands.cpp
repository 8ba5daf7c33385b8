/*
 * Maps edit command ids to fixed data and builds the undo and redo menu labels. An id found in the
 * filter group table gives a group, a page and a format requirement, which AcceptsFormat can test
 * against an image; the lookup itself does not test it. One-step edits and colour depths have
 * their own tables, keyed by separate ids. The tables are built once and never change, so
 * references and pointers into them stay valid between calls.
 */
#include "viewer/edit_commands.h"

#include "imaging/pixel_format.h"
#include "resources/strings.h"

namespace viewer {

namespace {

// String resource ids for LoadString, distinct from the command ids VIEWER_EDIT_UNDO and
// VIEWER_EDIT_REDO (2311 and 2312).
constexpr UINT kStringUndo = 940;
constexpr UINT kStringRedo = 941;

}  // namespace

bool AcceptsFormat(EditFormats needs, int format) {
  switch (needs) {
    case EditFormats::kAny:
      // Here -1 stands for no usable format, so even a command that takes any image refuses it.
      return format != -1;
    case EditFormats::kColour:
      return format == imaging::kFormatRgb24 || format == imaging::kFormatRgb64;
    case EditFormats::kColourOrGrey:
      return format == imaging::kFormatRgb24 || format == imaging::kFormatRgb64 ||
             format == imaging::kFormatGrey256;
    case EditFormats::kTrueColour:
      return format == imaging::kFormatRgb24;
  }
  // Reached only when needs holds a value outside the enumerators; such a value accepts nothing.
  return false;
}

const std::vector<FilterGroupCommand>& FilterGroupCommands() {
  using F = EditFormats;
  // Look entries up by id, not by text or position: "自動(&A)..." occurs under both EXPOSURE and
  // COLOR, and the ids do not ascend (2513, 2515, 2517, 2514), which rules out a binary search.
  // Pages are numbered within their group, so COLOR 3 can precede COLOR 2.
  static const std::vector<FilterGroupCommand> table = {
      {VIEWER_TOOLS_CROP, "裁剪(&C)...", "CROP", -1, F::kAny},
      {2358, "去紅眼(&D)...", "REDEYE", -1, F::kColour},
      {2359, "簡單模糊/清晰(&S)...", "SHARPNESS", 0, F::kColour},
      {2360, "清晰遮罩(&U)...", "SHARPNESS", 1, F::kColour},
      {2361, "模糊(&B)...", "SHARPNESS", 2, F::kTrueColour},
      {2362, "自動(&A)...", "EXPOSURE", 0, F::kColourOrGrey},
      {2363, "亮度(&B)...", "EXPOSURE", 1, F::kColourOrGrey},
      {2364, "色階(&L)...", "EXPOSURE", 2, F::kColour},
      {2530, "曲線式(&C)...", "EXPOSURE", 3, F::kColour},
      {2365, "自動(&A)...", "COLOR", 3, F::kTrueColour},
      {2366, "色偏(&C)...", "COLOR", 2, F::kColour},
      {2367, "&HSL...", "COLOR", 0, F::kColour},
      {2368, "&RGB...", "COLOR", 1, F::kColour},
      {2369, "添加雜點(&A)...", "NOISE", 1, F::kTrueColour},
      {2370, "移除雜點(&R)...", "NOISE", 0, F::kTrueColour},
      {2498, "色調分離(&P)...", "EFFECTS_COLOR", 0, F::kTrueColour},
      {2500, "曝光(&O)...", "EFFECTS_COLOR", 1, F::kTrueColour},
      {2502, "日光(&S)...", "LIGHT", 0, F::kTrueColour},
      {2503, "使用者定義(&U)...", "USER_DEFINED", 0, F::kTrueColour},
      {2504, "浴簾(&B)...", "DISTORT", 2, F::kTrueColour},
      {2505, "立體球突或陷入(&U)...", "DISTORT", 1, F::kTrueColour},
      {2506, "鏡子(&M)...", "DISTORT", 0, F::kTrueColour},
      {2507, "解析度(&P)...", "DISTORT", 3, F::kTrueColour},
      {2508, "漣漪(&I)...", "DISTORT", 4, F::kTrueColour},
      {2509, "碎紙機(&H)...", "DISTORT", 5, F::kTrueColour},
      {2510, "漩渦(&S)...", "DISTORT", 6, F::kTrueColour},
      {2513, "百葉窗遮蔽(&B)...", "ARTISTIC", 0, F::kTrueColour},
      {2515, "輪廓(&N)...", "ARTISTIC", 1, F::kTrueColour},
      {2517, "印象派(&D)...", "ARTISTIC", 2, F::kTrueColour},
      {2514, "有色邊緣化(&C)...", "ARTISTIC", 3, F::kTrueColour},
      {2518, "浮雕(&E)...", "ARTISTIC", 4, F::kTrueColour},
      {2519, "毛邊(&F)...", "ARTISTIC", 5, F::kTrueColour},
      {2520, "油畫(&O)...", "ARTISTIC", 6, F::kTrueColour},
      {2522, "像素爆炸(&X)...", "ARTISTIC", 7, F::kTrueColour},
      {2523, "散落的磚瓦(&S)...", "ARTISTIC", 8, F::kTrueColour},
      {2524, "鈑金(&M)...", "ARTISTIC", 9, F::kTrueColour},
      {2525, "地圖化(&T)...", "ARTISTIC", 10, F::kTrueColour},
      {2526, "風(&W)...", "ARTISTIC", 11, F::kTrueColour},
  };
  return table;
}

// Scans linearly and returns the first match, so a duplicate id would hide the later entry. The
// pointer refers to the static table; the caller must not free it.
const FilterGroupCommand* FindFilterGroupCommand(UINT id) {
  for (const FilterGroupCommand& command : FilterGroupCommands())
    if (command.id == id) return &command;
  return nullptr;
}

const std::vector<OneStepEdit>& OneStepEdits() {
  // The last number in each row is the description's string id, not a command id.
  static const std::vector<OneStepEdit> table = {
      {VIEWER_COLOR_NEGATIVE, "底片(&N)", 770},
      {VIEWER_COLOR_SEPIA, "舊相片(&S)", 769},
      {VIEWER_EDGE_DETECT, "邊緣偵測(&E)", 768},
      {VIEWER_ARTISTIC_CROSSHATCH, "交叉壓紋(&R)", 771},
      {VIEWER_ARTISTIC_PENCIL_DRAWING, "素描(&P)", 772},
      {VIEWER_ONE_CLICK_EXPOSURE, "自動曝光(&U)", 1524},
      {VIEWER_ROTATE_CW, "右轉", 729},
      {VIEWER_ROTATE_CCW, "左轉", 730},
  };
  return table;
}

int ColourDepthTarget(UINT id) {
  // Indexed by distance from VIEWER_COLOR_2GRAYS, so the order must follow the command ids: 2317 -
  // 2315 = 2 gives kFormatGrey256. The range 2315 to 2323 needs exactly these nine entries.
  static constexpr int kTargets[] = {
      imaging::kFormatBW,    imaging::kFormatGrey16,    imaging::kFormatGrey256,
      imaging::kFormatPal16, imaging::kFormatPal256,    imaging::kFormatRgb555,
      imaging::kFormatRgb24, imaging::kFormatGrey16Bit, imaging::kFormatRgb64,
  };
  // Must precede the subtraction: UINT is unsigned, so an id of 2314 would wrap to a huge index.
  if (id < VIEWER_COLOR_2GRAYS || id > VIEWER_COLOR_64_BIT) return imaging::kFormatNone;
  return kTargets[id - VIEWER_COLOR_2GRAYS];
}

namespace {

std::string HistoryMenuText(UINT command, const std::string& description, bool hasEntry,
                            const char* key) {
  std::string text = resources::LoadString(command);
  // Without an entry the description is ignored, whatever it holds.
  if (hasEntry) text += " " + description;
  // The key in the menu's shortcut column, apart from the label (blanks would run the two
  // together, "重做(E) 右轉 Ctrl+Y").
  return text + "\t" + key;
}

}  // namespace

std::string UndoMenuText(const std::string& description, bool hasEntry) {
  return HistoryMenuText(kStringUndo, description, hasEntry, "Ctrl+Z");
}

std::string RedoMenuText(const std::string& description, bool hasEntry) {
  return HistoryMenuText(kStringRedo, description, hasEntry, "Ctrl+Y");
}

}  // namespace viewer
