#include "foundation/controls/category_icons.h"

#include <QFile>
#include <map>

#include "resources/icons.h"
#include "ui/icons.h"

void RegisterCategoryIcons() {
  static const bool done = [] {
    const struct {
      UINT id;
      const char* theme;
      const char* glyph;
      COLORREF colour;
    } icons[] = {
        // The category icons, one colour each, so top-level categories tell apart at a glance.
        {342, "", "類", RGB(0x30, 0x70, 0xB0)},
        {343, "", "人", RGB(0xC0, 0x60, 0x30)},
        {344, "", "地", RGB(0x30, 0x90, 0x50)},
        {345, "", "類", RGB(0x80, 0x80, 0x80)},
        {346, "", "冊", RGB(0x90, 0x40, 0xA0)},
        {347, "", "碟", RGB(0x40, 0x60, 0x80)},
        {348, "", "家", RGB(0xC0, 0x40, 0x60)},
        {349, "", "旅", RGB(0x20, 0x90, 0xA0)},
        {350, "", "事", RGB(0xB0, 0x90, 0x20)},
        {351, "", "物", RGB(0x60, 0x80, 0x30)},
        {352, "", "星", RGB(0xD0, 0x80, 0x10)},
        {353, "", "★", RGB(0xE0, 0xA0, 0x10)},
        {354, "", "?", RGB(0x90, 0x90, 0x90)},
        {355, "", "0", RGB(0xA0, 0xA0, 0xA0)},
        // Markers: the category holds some (317) or all (318) of the selected items; a
        // collapsed category whose descendants do (319, 320).
        {317, "", "◐", RGB(0x20, 0x80, 0x20)},
        {318, "", "●", RGB(0x20, 0x80, 0x20)},
        {319, "", "◐", RGB(0x80, 0xA0, 0x80)},
        {320, "", "●", RGB(0x80, 0xA0, 0x80)},
        // Check-box states: none, all, some.
        {338, "", "", RGB(0xF0, 0xF0, 0xF0)},
        {314, "", "✓", RGB(0x20, 0x60, 0xB0)},
        {337, "", "–", RGB(0x70, 0x90, 0xC0)},
    };
    for (const auto& icon : icons)
      if (!resources::FindIcon(icon.id))
        resources::RegisterIcon(icon.id, {icon.theme, icon.glyph, icon.colour});
    return true;
  }();
  (void)done;
}

QPixmap CategoryIconPixmap(UINT id) {
  RegisterCategoryIcons();
  // Drawn once per id: every category tree of every window shows the same pictures.
  static std::map<UINT, QPixmap> made;
  if (const auto it = made.find(id); it != made.end()) return it->second;
  const QString file = QStringLiteral(":/icons/%1.png").arg(id);
  QPixmap pixmap = QFile::exists(file)
                       ? QPixmap(file).scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                       : ui::LoadIconPixmap(id, 16);
  made.emplace(id, pixmap);
  return pixmap;
}
