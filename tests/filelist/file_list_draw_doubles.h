/*
 * Rows added through the fixture put a real file on disk and an entry in the controller's table,
 * and the list learns of them when it is loaded. The list then asks the controller for names,
 * paths, looks and options, and what it reports back is kept in plain vectors and a counter that a
 * test compares afterwards. Option fields such as filmstrip and labels can be changed while the
 * window is open. The order is items, then Open, then input or Grab; rows added later need a
 * ReloadItems.
 */
#pragma once
// A file list over the files of a real temporary folder: the controller answers from its own
// item table (names as shown, files as stored), renames the real files and records what the
// list tells it; the fixture shows the list in a window of a chosen size.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controller_doubles.h"
#include "fetch_doubles.h"
#include "filelist/file_list_ctrl.h"
#include "foundation/controls/snake_ctrl.h"
#include "ui/draw.h"

namespace filelist_test {

struct ListItem {
  std::string name;  // as the list shows it
  std::string file;  // as the folder holds it
  bool folder = false;
  // 0 stands for no type colour, and GetItemTypeColor gives the same answer for an index outside
  // the table.
  COLORREF typeColour = 0;
  bool renamable = true;
};

class ListController : public TestController {
 public:
  explicit ListController(DataManager* hub) : TestController(hub, nullptr) {}

  // ---- items
  int GetItemCount(bool) override { return int(items.size()); }
  bool GetItemDisplayName(int item, std::string& text) override {
    text = Has(item) ? items[size_t(item)].name : std::string();
    return Has(item);
  }
  // The path is built from the stored name, so an item shown as "photo" can answer with a path
  // ending in photo.JPG; the renaming tests rest on that difference.
  bool GetItemPath(int item, std::string& text) override {
    text = Has(item) ? (folder / items[size_t(item)].file).string() : std::string();
    return Has(item);
  }
  bool IsItemFolder(int item) override { return Has(item) && items[size_t(item)].folder; }
  bool IsItemArchive(int) override { return false; }
  bool IsItemShortcut(int) override { return false; }
  // Asks the disk as well as the table, so an item whose file is gone no longer exists here.
  bool ItemExists(int item) override {
    return Has(item) && std::filesystem::exists(folder / items[size_t(item)].file);
  }
  COLORREF GetItemTypeColor(int item) override {
    return Has(item) ? items[size_t(item)].typeColour : 0;
  }
  bool CanRenameItem(int item) override { return Has(item) && items[size_t(item)].renamable; }
  // The requested name is recorded before any check, so failed attempts appear in renames too.
  // After a successful rename only the stored file name follows; the shown name stays as it was.
  // Returns 0 on success and -1 otherwise.
  int RenameItem(int item, const std::string& newName) override {
    renames.push_back(newName);
    if (!Has(item)) return -1;
    std::error_code error;
    // The error_code overload reports a failure instead of throwing, and the table is left
    // untouched then.
    std::filesystem::rename(folder / items[size_t(item)].file, folder / newName, error);
    if (error) return -1;
    items[size_t(item)].file = newName;
    return 0;
  }
  bool GetItemColumnText(int item, int column, std::string& text) override {
    if (!Has(item)) return false;
    text = column == 0 ? items[size_t(item)].name : std::string("x");
    return true;
  }
  imaging::SharedDib* GetItemThumbnail(int, bool) override { return nullptr; }
  imaging::SharedDib* QueryItemThumbnail(int, bool) override { return nullptr; }

  // ---- looks and options
  int GetViewMode() override { return mode; }
  bool IsFilmstripMode() override { return filmstrip; }
  int GetHighlightStyle() override { return highlightStyle; }
  bool IsSortColumnHighlighted() override { return sortShaded; }
  // The column is written even when the answer is false; the default of -1 means that no column is
  // sorted.
  bool GetSortColumn(int& column) override {
    column = sortColumn;
    return sortColumn >= 0;
  }
  bool IsGridShown() override { return false; }
  bool IsHotTracking() override { return true; }
  bool IsClickToRename() override { return true; }
  SIZE GetThumbSize() override { return thumb; }
  SIZE GetThumbSpacing() override { return SIZE{4, 4}; }
  int GetColumnCount() override { return 2; }
  int GetColumnWidth(int) override { return 150; }
  bool GetColumnTitle(int column, std::string& text) override {
    text = column == 0 ? "Name" : "Size";
    return true;
  }
  int GetColumnFormat(int) override { return 0; }
  std::vector<int> GetColumnOrder() override { return {0, 1}; }
  bool AreLabelsShown() override { return labels; }
  bool HasOverlays() override { return false; }
  COLORREF GetBackgroundColor() override { return RGB(255, 255, 255); }
  COLORREF GetLabelTextColor() override { return RGB(0, 0, 0); }

  // ---- what the list tells
  void OnHotItemChanged(int oldItem, int newItem) override {
    hotChanges.emplace_back(oldItem, newItem);
  }
  void StepThumbSize(bool larger) override { sizeSteps.push_back(larger); }
  void OnSelectionChangedDelayed() override { ++selectionNotices; }
  // Runs inside the list's own call, which lets a test look at the list halfway through a switch.
  // An empty std::function would throw when called, hence the check.
  void ReloadKeepSelection() override {
    if (onReload) onReload();
  }

  // With 3 items, 0 to 2 pass and 3 or -1 do not; the item queries rely on this before indexing
  // the table.
  bool Has(int item) const { return item >= 0 && item < int(items.size()); }

  std::filesystem::path folder;
  std::vector<ListItem> items;
  int mode = kViewThumbnails;
  bool filmstrip = false;
  int highlightStyle = 0;
  bool sortShaded = false;
  int sortColumn = -1;
  bool labels = true;
  SIZE thumb{60, 45};
  std::vector<std::pair<int, int>> hotChanges;
  std::vector<bool> sizeSteps;
  std::vector<std::string> renames;
  int selectionNotices = 0;
  std::function<void()> onReload;
};

class FileListFixture : public ::testing::Test {
 protected:
  // The process id and the test name keep parallel runs out of each other's folder, and remove_all
  // clears what an earlier run may have left under the same name.
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() /
             ("picora-file-list-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    controller = std::make_unique<ListController>(&hub);
    controller->folder = folder;
    // Fixed system colours make exact pixel values possible whatever the desktop theme: 70 % of
    // red 51 over white 255 is 35.7 + 76.5, expected as 112.
    ui::SetSysColorOverride(ui::COLOR_WINDOW, RGB(255, 255, 255));
    ui::SetSysColorOverride(ui::COLOR_HIGHLIGHT, RGB(51, 153, 255));
  }
  void TearDown() override {
    // The list was given a plain pointer to the controller in Open, so the window goes first and
    // takes the list with it.
    window.reset();
    controller.reset();
    ui::SetSysColorOverride(ui::COLOR_WINDOW, 0, true);
    ui::SetSysColorOverride(ui::COLOR_HIGHLIGHT, 0, true);
    std::filesystem::remove_all(folder);
  }

  // Items named as shown; each gets a real file (or folder) of that name, or `file`.
  void AddItem(const std::string& name, const std::string& file = {}, bool isFolder = false) {
    // Type colour and rename permission keep their defaults here; a test sets them in
    // controller->items afterwards.
    ListItem item{name, file.empty() ? name : file, isFolder};
    if (isFolder)
      std::filesystem::create_directory(folder / item.file);
    else
      std::ofstream(folder / item.file) << "x";
    controller->items.push_back(item);
  }
  void AddItems(int n) {
    for (int i = 0; i < n; ++i) AddItem("item" + std::to_string(i) + ".jpg");
  }

  // Shows the list in a window of its own at the size given.
  void Open(int mode, int width, int height) {
    controller->mode = mode;
    // Assigning destroys the window of an earlier Open, so a test may open again in a loop; list
    // is replaced right after.
    window = std::make_unique<QWidget>();
    list = new CFileListCtrl(window.get());
    ASSERT_TRUE(list->Create(window.get(), 100, controller.get(), false));
    controller->SetListCtrl(list, list->GetSafeHwnd());
    list->setGeometry(0, 0, width, height);
    window->resize(width, height);
    window->show();
    // Qt gives keyboard focus only within the active window, so this comes before setFocus.
    QApplication::setActiveWindow(window.get());
    list->setFocus();
    list->ReloadItems(0);
    // Delivers the pending show, layout and paint events, so that a test can measure and grab at
    // once.
    QApplication::processEvents();
  }

  QImage Grab() { return list->viewport()->grab().toImage(); }
  static COLORREF At(const QImage& image, int x, int y) {
    return ui::ToColorRef(image.pixelColor(x, y));
  }
  std::vector<int> Selected() const { return list->GetSelectedItems(); }
  int Focused() const { return list->GetNextItem(-1, ui::LVNI_FOCUSED); }
  void FocusOnly(int item) {
    // Index -1 addresses all items, so old selection and focus are cleared before one item gets
    // both.
    list->SetItemState(-1, 0, ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
    list->SetItemState(item, ui::LVIS_SELECTED | ui::LVIS_FOCUSED,
                       ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
  }

  std::filesystem::path folder;
  FakeHub hub;
  std::unique_ptr<ListController> controller;
  std::unique_ptr<QWidget> window;
  CFileListCtrl* list = nullptr;
};

}  // namespace filelist_test
