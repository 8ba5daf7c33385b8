/*
 * Turns fixed tables of command and state names into the buttons and context states of a task
 * pane. The constructor makes one button for each table row, then reads the states file and looks
 * its names up in those tables. The states hold plain pointers to buttons owned by the command
 * table, so the table is built first and has to outlive their use. A later SelectState makes one
 * loaded state current and measures its texts, which the button widths depend on.
 */
#include "panes/taskpane/state_manager.h"

#include <QCoreApplication>
#include <filesystem>

#include "resources/icons.h"
#include "resources/menus.h"
#include "resources/strings.h"

namespace {

// One row gives one CDDBarButton. The id does three jobs there: it is the command sent, the string
// the label is taken from and the icon drawn, so changing it changes all three.
struct PlainCommand {
  const char* name;
  UINT id;
  CStateManager::CommandCategory category;
};

using C = CStateManager;

// The plain buttons, by category, in the order the command table is built.
constexpr PlainCommand kPlainCommands[] = {
    {"FILE_NEW_FOLDER", 2025, C::File},
    {"FILE_NEW_SHORTCUT", 2026, C::File},
    {"FILE_NEW_WINDOW", 2024, C::File},
    {"FILE_OPEN", 2102, C::File},
    {"FILE_ADDTOFAVOURITES", 2027, C::File},
    {"FILE_ACQUIREIMAGES", 2028, C::File},
    {"FILE_EMAIL", 2071, C::File},
    {"FILE_SHELLOPEN", 2185, C::File},
    {"FILE_SHELLEDIT", 2186, C::File},
    {"FILE_PROPERTIES", 2029, C::File},
    {"FILE_EXIT", 2030, C::File},
    {"EDIT_COPY", 2104, C::Edit},
    {"EDIT_CUT", 2103, C::Edit},
    {"EDIT_PASTE", 2105, C::Edit},
    {"EDIT_DELETE", 2031, C::Edit},
    {"EDIT_RENAME", 2032, C::Edit},
    {"EDIT_ADDTOIMAGEBASKET", 2144, C::Edit},
    {"EDIT_COPYIMAGE", 2036, C::Edit},
    {"EDIT_COPYTOFOLDER", 2033, C::Edit},
    {"EDIT_MOVETOFOLDER", 2034, C::Edit},
    {"EDIT_DESCRIBE", 2412, C::Edit},
    {"EDIT_SEARCH", 2035, C::Edit},
    {"EDIT_SELECTALL", 2037, C::Edit},
    {"EDIT_SELECTALLFILES", 2038, C::Edit},
    {"EDIT_SELECTALLIMAGES", 2039, C::Edit},
    {"EDIT_SELECTNONE", 2040, C::Edit},
    {"EDIT_INVERTSELECTION", 2494, C::Edit},
    {"EDIT_CLEAR_IMAGEBASKET", 2381, C::Edit},
    {"AUTO_EXPOSURE", 2163, C::Edit},
    {"VIEW_FOLDERTREE", 2000, C::View},
    {"VIEW_CATEGORYTREE", 2001, C::View},
    {"VIEW_SEARCHBAR", 2006, C::View},
    {"VIEW_CALENDAR", 2004, C::View},
    {"VIEW_PREVIEW", 2005, C::View},
    {"VIEW_PROPERTIES", 2003, C::View},
    {"VIEW_MENU", 2149, C::View},
    {"VIEW_TOOLBAR", 2150, C::View},
    {"VIEW_FULLSCREEN", 2075, C::View},
    {"VIEW_FILTERS", 2061, C::View},
    {"VIEW_RESETLAYOUT", 2107, C::View},
    {"VIEW_REFRESHFILELIST", 2398, C::View},
    {"VIEW_AUTOCHECKFORNEWFILES", 2399, C::View},
    {"VIEW_REFRESH", 2143, C::View},
    {"VIEW_IMAGE", 2137, C::View},
    {"VIEW_IMAGES", 2142, C::View},
    {"BROWSEFOLDER", 2139, C::View},
    {"CREATE_GLIMMERBOX", 2193, C::Create},
    {"CREATE_GLIMMERBOX_SAVER", 2196, C::Create},
    {"CREATE_CREATECD", 2060, C::Create},
    {"CREATE_ARCHIVE", 2070, C::Create},
    {"CREATE_CONTACTSHEET", 2068, C::Create},
    {"CREATE_ALBUMLY", 2072, C::Create},
    {"CREATE_HTMLALBUM", 2069, C::Create},
    {"CREATE_SLIDESHOW", 2042, C::Create},
    {"CREATE_SLIDESHOWCONFIG", 2201, C::Create},
    {"CREATE_SCREENSAVER", 2049, C::Create},
    {"TOOLS_BATCHCONVERT", 2043, C::Manage},
    {"TOOLS_BATCHROTATE", 2044, C::Manage},
    {"TOOLS_BATCHRESIZE", 2045, C::Manage},
    {"TOOLS_BATCHEXPOSURE", 2046, C::Manage},
    {"TOOLS_BATCHTIMESTAMP", 2047, C::Manage},
    {"TOOLS_BATCHRENAME", 2220, C::Manage},
    {"TOOLS_FINDDUPLICATES", 2073, C::Manage},
    {"TOOLS_GENERATEFILELIST", 2048, C::Manage},
    {"TOOLS_SCREENCAPTURE", 2396, C::Manage},
    {"TOOLS_DEVICEDETECTOR", 2413, C::Manage},
    {"TOOLS_OPTIONS", 2050, C::Manage},
    {"TOOLS_PLUGINSETTINGS", 2051, C::Manage},
    {"TOOLS_FILEASSOC", 2052, C::Manage},
    {"TOOLS_COMPAREIMAGES", 2528, C::Manage},
    {"ROTATECCW", 2156, C::Manage},
    {"ROTATECW", 2155, C::Manage},
    {"DATABASE_CATALOGFILES", 2053, C::Database},
    {"PREVIMAGE", 2154, C::Database},
    {"NEXTIMAGE", 2153, C::Database},
    {"RATING_1", 2115, C::Database},
    {"RATING_2", 2116, C::Database},
    {"RATING_3", 2117, C::Database},
    {"RATING_4", 2118, C::Database},
    {"RATING_5", 2119, C::Database},
    {"FT_NEWPHOTODISC", 2082, C::Folders},
    {"FT_UPDATEPHOTODISC", 2382, C::Folders},
    {"CT_NEWCATEGORY", 2083, C::Categories},
    {"CT_REMOVECATEGORY", 2086, C::Categories},
    {"CALENDAR_YEAR_VIEW", 2146, C::Calendar},
    {"CALENDAR_MONTH_VIEW", 2147, C::Calendar},
    {"CALENDAR_DAY_VIEW", 2148, C::Calendar},
    {"CAL_MOVETO_PREV_DATE", 2377, C::Calendar},
    {"CAL_MOVETO_NEXT_DATE", 2378, C::Calendar},
};

// The sub-menu buttons. Text: the pop-up's own text, or the label of `textId`; a split
// button (command not 0) takes text and icon from its command.
struct MenuCommand {
  const char* name;
  CStateManager::CommandCategory category;
  // 0 makes a button that only opens its pop-up; otherwise a click on the text runs this command
  // and the pop-up hangs on the arrow.
  UINT command;
  // Read only when command is 0. An icon of 0, as in TOOLS_IMAGEAUDIO, ends up as the painter's
  // fallback icon.
  UINT icon;
  UINT menu;
  // Zero-based position among the top-level items of `menu`. An item inserted in front of it in
  // the menu resource makes the row open a different pop-up, without any error.
  int item;
  UINT textId;  // 0: the pop-up's text
};

// ADD_TO_CAT has command 0 and textId 2379, so its label is string 2379 and its pop-up item 16 of
// menu 400. EDITIMAGE has command 2138, so label and icon both come from 2138 and its pop-up is
// item 0 of menu 420.
constexpr MenuCommand kMenuCommands[] = {
    {"RATING_MENU", C::Database, 0, 2115, 400, 11, 0},
    {"TOOLS_WALLPAPER", C::Manage, 0, 2264, 400, 10, 0},
    {"TOOLS_IMAGEAUDIO", C::Manage, 0, 0, 400, 8, 0},
    {"VIEW_SORTMENU", C::View, 0, 2063, 400, 0, 0},
    {"VIEW_VIEWMODES", C::View, 0, 2062, 400, 1, 0},
    {"ADD_TO_CAT", C::Database, 0, 2379, 400, 16, 2379},
    {"EDITIMAGE", C::Manage, 2138, 2138, 420, 0, 0},
    {"MATCH_ANY_ALL", C::Categories, 0, 2087, 400, 6, 0},
    // The main menu's synchronise pop-up: the eighth of the browser's menu bar here.
    {"SYNC_MENU", C::File, 0, 2542, 2, 7, 0},
    {"FILE_PRINT", C::File, 2106, 2106, 423, 0, 0},
    {"FILE_SHAREWITHZAV", C::File, 0, 2391, 424, 0, 2391},
};

// The position is the state number: kDefaultState counts on "FileList_NoSelection" standing at 18
// and kBarStateNumber on the empty name at 26. A name inserted before the end renumbers those
// after it, and the length 42 is repeated in StateNumber.
const char* const kStateNames[42] = {
    "FolderPane_FolderSelected",
    "FolderPane_PhotoDiscSelected",
    "FolderPane_FavoriteSelected",
    "FolderPane_NoSelection",
    "CategoryPane_Locked",
    "CategoryPane_Locked_CanAddSubCats",
    "CategoryPane_NormalCategory",
    "CategoryPane_ImageWell",
    "CalendarPane_DayView",
    "CalendarPane_MonthView",
    "CalendarPane_YearView",
    "PropertyPane_NoSelection",
    "PropertyPane_SingleImageSelected",
    "PropertyPane_SingleImageSelected_NoEdit",
    "PropertyPane_MultipleImagesSelected",
    "PropertyPane_MultipleImagesSelected_NoEdit",
    "PropertyPane_MixedSelection",
    "PropertyPane_MixedSelection_NoEdit",
    "FileList_NoSelection",
    "ImageBasket_NoSelection",
    "ImageBasket_SingleImageSelected",
    "ImageBasket_SingleImageSelected_PhotoDisc",
    "ImageBasket_SingleImageSelected_Archive",
    "ImageBasket_MultipleImagesSelected",
    "ImageBasket_MultipleImagesSelected_PhotoDisc",
    "ImageBasket_MultipleImagesSelected_Archive",
    "",  // 26: the bar's own states
    "SearchPane",
    "FileList_SingleImageSelected",
    "FileList_SingleImageSelected_NonEncodable",
    "FileList_SingleImageSelected_PhotoDisc",
    "FileList_SingleImageSelected_Archive",
    "FileList_MultipleImagesSelected",
    "FileList_MultipleImagesSelected_NonEncodable",
    "FileList_MultipleImagesSelected_PhotoDisc",
    "FileList_MultipleImagesSelected_Archive",
    "FileList_FolderSelected",
    "FileList_FolderSelected_PhotoDisc",
    "FileList_FolderSelected_Archive",
    "FileList_MixedSelection",
    "FileList_MixedSelection_PhotoDisc",
    "FileList_MixedSelection_Archive",
};

// In the order of CommandCategory, since the constructor converts the index straight into the
// enum: entry 4 is "Manage" because Manage = 4.
const char* const kCategoryNames[9] = {"File",     "Edit",    "View",       "Create",  "Manage",
                                       "Database", "Folders", "Categories", "Calendar"};

// Icons of the task pane's commands: the desktop theme's where it has one, else a tile of
// our own. Ids that something else registered first keep their icon.
struct TaskIcon {
  UINT id;
  const char* theme;
  const char* glyph;
  COLORREF colour;
};

constexpr TaskIcon kTaskIcons[] = {
    {357, "", "•", 0x00808080},
    {2025, "folder-new", "夾", 0x0040A0E0},
    {2026, "insert-link", "捷", 0x0040A0E0},
    {2024, "window-new", "窗", 0x00A06020},
    {2102, "document-open", "開", 0x00A06020},
    {2027, "bookmark-new", "愛", 0x000080E0},
    {2028, "camera-photo", "相", 0x00606060},
    {2071, "mail-send", "郵", 0x00A06020},
    {2185, "document-open", "開", 0x00A06020},
    {2186, "document-edit", "編", 0x00A06020},
    {2029, "document-properties", "內", 0x00808080},
    {2030, "application-exit", "結", 0x000000C0},
    {2104, "edit-copy", "複", 0x00806040},
    {2103, "edit-cut", "剪", 0x00806040},
    {2105, "edit-paste", "貼", 0x00806040},
    {2031, "edit-delete", "刪", 0x000000C0},
    {2032, "", "名", 0x00806040},
    {2144, "list-add", "櫃", 0x00208020},
    {2036, "edit-copy", "複", 0x00806040},
    {2033, "", "複", 0x0040A0E0},
    {2034, "", "移", 0x0040A0E0},
    {2412, "", "題", 0x00806040},
    {2035, "edit-find", "搜", 0x00A06020},
    {2037, "edit-select-all", "全", 0x00806040},
    {2038, "edit-select-all", "全", 0x00806040},
    {2039, "edit-select-all", "全", 0x00806040},
    {2040, "", "無", 0x00806040},
    {2494, "", "反", 0x00806040},
    {2381, "edit-clear", "清", 0x00208020},
    {2163, "", "曝", 0x008030A0},
    {2000, "folder", "夾", 0x0040A0E0},
    {2001, "", "類", 0x00208020},
    {2006, "edit-find", "搜", 0x00A06020},
    {2004, "x-office-calendar", "曆", 0x00A06020},
    {2005, "image-x-generic", "預", 0x00A06020},
    {2003, "document-properties", "內", 0x00808080},
    {2149, "", "功", 0x00808080},
    {2150, "", "工", 0x00808080},
    {2075, "view-fullscreen", "全", 0x00808080},
    {2061, "", "篩", 0x00808080},
    {2107, "", "版", 0x00808080},
    {2398, "view-refresh", "新", 0x00208020},
    {2399, "", "自", 0x00208020},
    {2143, "view-refresh", "新", 0x00208020},
    {2137, "image-x-generic", "圖", 0x00A06020},
    {2142, "image-x-generic", "圖", 0x00A06020},
    {2139, "folder-open", "瀏", 0x0040A0E0},
    {2193, "", "片", 0x003070B0},
    {2196, "", "保", 0x003070B0},
    {2060, "media-optical", "光", 0x003070B0},
    {2070, "package-x-generic", "封", 0x003070B0},
    {2068, "", "目", 0x003070B0},
    {2072, "", "簿", 0x003070B0},
    {2069, "text-html", "網", 0x003070B0},
    {2042, "media-playback-start", "投", 0x003070B0},
    {2201, "", "設", 0x003070B0},
    {2049, "", "螢", 0x003070B0},
    {2043, "", "轉", 0x00707070},
    {2044, "object-rotate-right", "旋", 0x00707070},
    {2045, "", "大", 0x00707070},
    {2046, "", "曝", 0x00707070},
    {2047, "", "時", 0x00707070},
    {2220, "", "名", 0x00707070},
    {2073, "", "重", 0x00707070},
    {2048, "", "列", 0x00707070},
    {2396, "", "擷", 0x00707070},
    {2413, "", "偵", 0x00707070},
    {2050, "preferences-system", "選", 0x00806040},
    {2051, "", "外", 0x00806040},
    {2052, "", "關", 0x00806040},
    {2528, "", "比", 0x00806040},
    {2156, "object-rotate-left", "左", 0x00707070},
    {2155, "object-rotate-right", "右", 0x00707070},
    {2053, "", "編", 0x00208020},
    {2154, "go-previous", "上", 0x00808080},
    {2153, "go-next", "下", 0x00808080},
    {2115, "", "1", 0x000080E0},
    {2116, "", "2", 0x000080E0},
    {2117, "", "3", 0x000080E0},
    {2118, "", "4", 0x000080E0},
    {2119, "", "5", 0x000080E0},
    {2082, "media-optical", "碟", 0x0040A0E0},
    {2382, "media-optical", "碟", 0x0040A0E0},
    {2083, "", "類", 0x00208020},
    {2086, "", "除", 0x000000C0},
    {2146, "x-office-calendar", "年", 0x00A06020},
    {2147, "x-office-calendar", "月", 0x00A06020},
    {2148, "x-office-calendar", "日", 0x00A06020},
    {2377, "go-previous", "前", 0x00A06020},
    {2378, "go-next", "後", 0x00A06020},
    {2264, "", "桌", 0x003070B0},
    {2063, "view-sort-ascending", "排", 0x00808080},
    {2062, "", "檢", 0x00808080},
    {2379, "", "類", 0x00208020},
    {2138, "", "編", 0x008030A0},
    {2087, "", "符", 0x00208020},
    {2542, "", "同", 0x00208020},
    {2106, "document-print", "印", 0x00806040},
    {2391, "", "享", 0x00A06020},
    {2172, "go-previous", "←", 0x00A06020},
    {2021, "go-next", "→", 0x00A06020},
    {2022, "go-up", "↑", 0x00A06020},
    {2859, "camera-photo", "擷", 0x00606060},
    {2203, "", "訊", 0x00A06020},
};

// The work sits in the initialiser of a static local, so it runs once in the process, when the
// first manager is built; the managers of further windows find it done.
void RegisterTaskIcons() {
  static const bool done = [] {
    for (const TaskIcon& icon : kTaskIcons)
      if (!resources::FindIcon(icon.id))
        resources::RegisterIcon(icon.id, {icon.theme, icon.glyph, icon.colour});
    return true;
  }();
  (void)done;
}

// Item `index` of menu resource `menuId`; an empty pop-up when there is none.
resources::MenuItem MenuPopup(UINT menuId, int index) {
  // Returns a copy, so a button can keep its pop-up without pointing into the menu resource. With
  // three items, index 2 gives the last one, while 3 or -1 gives the empty pop-up.
  const resources::Menu* menu = resources::FindMenu(menuId);
  if (!menu || index < 0 || std::size_t(index) >= menu->items.size())
    return resources::Popup("", {});
  return menu->items[std::size_t(index)];
}

}  // namespace

// One path for the whole process. Callers set it by assigning to the reference; that takes effect
// at the next LoadStates, while states already loaded stay as they are.
std::string& StatesFilePathSlot() {
  static std::string path;
  return path;
}

std::string StatesFilePath() {
  if (!StatesFilePathSlot().empty()) return StatesFilePathSlot();
  return (std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) /
          "PicoraStates.xml")
      .string();
}

// The order matters: LoadStates binds the names in the file through FindCommand, and with an empty
// table it would find no button and leave every command out. No state is current when the
// constructor ends; that takes a call of SelectState.
CStateManager::CStateManager(IBrowser* host) : host_(host) {
  for (int i = 0; i < 9; ++i) categories_[CommandCategory(i)] = kCategoryNames[i];
  RegisterTaskIcons();
  BuildCommandTable();
  LoadStates();
}

// Members are destroyed in reverse order of declaration, so the buttons in commands_ go before
// states_. The entries then hold stale pointers for a moment, which works because an entry neither
// owns its button nor touches it while being destroyed.
CStateManager::~CStateManager() = default;

// Copied once from the table, empty name included: dropping it would shift "SearchPane" from 27 to
// 26 and the later names with it.
const std::vector<std::string>& CStateManager::StateNames() {
  static const std::vector<std::string> names(std::begin(kStateNames), std::end(kStateNames));
  return names;
}

std::optional<int> CStateManager::StateNumber(const std::string& name) {
  // Without this test an empty name would match the empty slot and return 26, and a state in the
  // file could pass for one of the bar's own.
  if (name.empty()) return std::nullopt;
  // The comparison is exact: "SearchPane" gives 27, "searchpane" gives nullopt.
  for (int i = 0; i < 42; ++i)
    if (name == kStateNames[i]) return i;
  return std::nullopt;
}

// Goes through the tables instead of commands_, whose map would give the names in sorted order.
std::vector<std::string> CStateManager::CommandNames() {
  std::vector<std::string> names;
  for (const PlainCommand& c : kPlainCommands) names.emplace_back(c.name);
  for (const MenuCommand& c : kMenuCommands) names.emplace_back(c.name);
  return names;
}

const std::string& CStateManager::CategoryName(CommandCategory category) const {
  // Static because a reference is returned, which must still be valid after the call when the
  // category is unknown.
  static const std::string none;
  const auto it = categories_.find(category);
  return it == categories_.end() ? none : it->second;
}

void CStateManager::BuildCommandTable() {
  // Destroys the old buttons while loaded states still point to them, so a rebuild has to be
  // followed by LoadStates before a state is used again.
  commands_.clear();
  for (const PlainCommand& c : kPlainCommands)
    commands_[c.name] = std::make_unique<CDDBarButton>(c.id, c.category);
  for (const MenuCommand& c : kMenuCommands) {
    // A missing menu resource yields an empty pop-up here, not a missing button, so the command
    // name stays known to the states file.
    resources::MenuItem popup = MenuPopup(c.menu, c.item);
    if (c.command) {
      commands_[c.name] = std::make_unique<CDDBarMenuButton>(c.command, c.category, popup);
      continue;
    }
    const std::string text = c.textId ? resources::LoadString(c.textId) : popup.text;
    commands_[c.name] = std::make_unique<CDDBarMenuButton>(text, c.category, popup, c.icon);
  }
}

// The table keeps ownership; the pointer lasts until the next BuildCommandTable or the manager's
// end. Two states that name EDIT_COPY get the same button, so its hot and disabled flags, text
// size and rectangle are shared between them.
CDDBarButton* CStateManager::FindCommand(const std::string& name) const {
  const auto it = commands_.find(name);
  return it == commands_.end() ? nullptr : it->second.get();
}

void CStateManager::LoadStates() {
  // current_ points into states_, so it is cleared before the states go. It stays null after a
  // reload, even a successful one, until SelectState is called again.
  current_ = nullptr;
  states_.clear();
  std::unique_ptr<taskpane::xmlStateCollection> root =
      taskpane::ParseStatesFile(StatesFilePath(), &loadError_);
  // A broken file gives no state at all and tells nobody: the pane just stays empty.
  if (!root) return;
  // The callbacks tie the file to this manager's vocabulary; the entries that come back point into
  // commands_.
  states_ = taskpane::BuildStates(
      *root, [](const std::string& name) { return StateNumber(name); },
      [this](const std::string& name) { return FindCommand(name); });
}

// Takes the first match in list order, so a second state with the same number is never reached.
// Number 26 isn't found here, because StateNumber gives it to no name.
CPicoraState* CStateManager::FindState(int number) const {
  for (const auto& state : states_)
    if (state->GetNumber() == number) return state.get();
  return nullptr;
}

// A number without a loaded state makes the current state null; the earlier one isn't kept.
void CStateManager::SelectState(int number) {
  current_ = FindState(number);
  // Done here so that the text sizes GetWidth builds on are there before the state is laid out.
  // Selecting the same state again doesn't measure a second time.
  if (current_) current_->Measure();
}
