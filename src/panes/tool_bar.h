#pragma once
// The program's tool bar. Each command's string carries, after its prompt and label, flags
// that shape its button: "T" shows the label beside the image, "D<n>" makes it a drop-down
// with sub-menu n of menu 400. The bar may paint a gradient background in the classic look,
// shares its images with menus and with the images plug-ins add, and tells whether the
// cursor is on a button (and moves it there).
#include <QPixmap>
#include <map>
#include <string>
#include <vector>

#include "ui/frame/tool_bar.h"

// Commands whose drop-down button runs the command from the button and opens its menu only
// from the arrow.
inline constexpr UINT kSplitDropDownCommands[] = {2042, 2088, 2093, 2095, 2138, 2264, 2333};
// The command whose drop-down is sub-menu 3 of menu 2 (the Create menu) instead.
inline constexpr UINT CREATE = 2169;
inline constexpr UINT kDropDownMenu = 400;

// The three parts of a command's string: status prompt, label and flags.
struct ToolBarStringParts {
  std::string prompt, label, flags;
  bool hasFlags = false;
};
ToolBarStringParts SplitToolBarString(const std::string& text);
// The sub-menu index of "D<n>" in the flags: every digit after the first "D"; -1 when there
// is no "D", no digit after it, or the number is out of any menu's range.
int DropDownIndex(const std::string& flags);

class CPicoraToolBar : public ui::ToolBar {
 public:
  CPicoraToolBar(UINT id, const std::string& caption, QWidget* target, QWidget* parent = nullptr);

  // Loads the buttons and records which command each image of the resource shows.
  bool LoadToolBar(UINT resourceId);

  void SetGradientBackground(int on);
  void SetGradientHorizontal(int on) { gradientHorizontal_ = on; }
  // Appends the 16 x 16 images of `strip` to the shared image list after remembering where
  // this bar's added images start; answers that offset, -1 for an empty strip.
  int AddImages(const QPixmap& strip);
  int GetImageOffset() const { return imageOffset_; }
  // The shared image list of every program tool bar.
  static const std::vector<QPixmap>& SharedImages();
  // The command an image index of a loaded resource shows; 0 when none.
  static UINT CommandOfImage(UINT bitmap, int image);

  int IsCursorOnButton(UINT id) const;
  // Moves the pointer to the centre of the command's button. Has no effect where the
  // window system does not let programs move the pointer (Wayland).
  void MoveCursorToButton(UINT id) const;

  int listedForCustomization = 0;

 protected:
  void OnReset() override;
  void paintEvent(QPaintEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  QWidget* target_;
  int gradientHorizontal_ = 0;
  int gradientBackground_ = 0;
  int imageOffset_ = 0;
};
