#pragma once
// The status bar with panes: text panes by indicator id (0 = the stretching message pane),
// widths, icons, a progress pane and the size grip. Text set from outside can be ignored.
#include <QStatusBar>
#include <string>
#include <vector>

#include "platform/wintypes.h"

class QIcon;
class QLabel;
class QProgressBar;

namespace ui {

inline constexpr UINT ID_SEPARATOR = 0;

// Pane styles.
inline constexpr UINT SBPS_NOBORDERS = 0x0100;
inline constexpr UINT SBPS_STRETCH = 0x0800;

class StatusBar : public QStatusBar {
 public:
  explicit StatusBar(QWidget* parent = nullptr);

  // One pane per id; the text of an id comes from the string table.
  void SetIndicators(const std::vector<UINT>& ids);
  int GetCount() const { return int(panes_.size()); }
  int CommandToIndex(UINT id) const;
  bool SetPaneText(int index, const std::string& text);
  std::string GetPaneText(int index) const;
  void SetPaneWidth(int index, int width);
  void SetPaneIcon(int index, const QIcon& icon);
  // SBPS_STRETCH makes that pane the one that takes the spare width (instead of the first),
  // the panes keeping their order; SBPS_NOBORDERS draws it without a frame.
  void SetPaneStyle(int index, UINT style);
  UINT GetPaneStyle(int index) const;
  // A progress bar in the pane (total 0 removes it) and its position.
  void EnablePaneProgressBar(int index, int total);
  void SetPaneProgress(int index, int position);
  QProgressBar* GetPaneProgressBar(int index) const;
  void ShowSizeGrip(bool show);
  bool IsSizeGripShown() const { return isSizeGripEnabled(); }
  void SetIgnoreSetText(bool ignore) { ignoreSetText_ = ignore; }
  // The message shown over the first pane (status prompts); ignored while SetIgnoreSetText.
  void SetWindowText(const std::string& text);

 private:
  struct Pane {
    UINT id = 0;
    QWidget* box = nullptr;  // holds the label and, when enabled, the progress bar
    QLabel* label = nullptr;
    QLabel* icon = nullptr;  // before the text, made when the pane is given an icon
    QProgressBar* progress = nullptr;
    UINT style = 0;
  };
  std::vector<Pane> panes_;
  bool ignoreSetText_ = false;
};

}  // namespace ui
