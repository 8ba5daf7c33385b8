/*
 * Fills an owner-drawn drop-down with the installed font families and paints each row in the face
 * it names. FillFonts adds the names with their type codes; the selection methods then work on the
 * list's own strings, so no separate table is kept.
 */
#include "editor/controls/font_combo_box.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QPainter>

#include "ui/draw.h"

namespace editor {

CFontComboBox::CFontComboBox(QWidget* parent)
    : ui::ComboBox(ui::ComboBox::Kind::DropList, true, parent) {
  SetOwnerDraw(true, kFontItemHeight);
}

void CFontComboBox::FillFonts() {
  setFont(QApplication::font());
  for (const QString& family : QFontDatabase::families()) {
    const int index = AddString(family.toStdString());
    if (index < 0) continue;
    // The type goes to the index AddString returned, not to a loop count, so it stays with its
    // name wherever the list put it.
    SetItemData(index,
                QFontDatabase::isSmoothlyScalable(family) ? kTrueTypeFontType : kRasterFontType);
  }
  SetCurSel(-1);  // filled, nothing chosen yet
}

std::string CFontComboBox::GetSelectedFont() const {
  const int index = GetCurSel();
  return index < 0 ? std::string() : GetLBText(index);
}

int CFontComboBox::SelectFont(const std::string& name) {
  return SelectString(-1, name);
}

void CFontComboBox::MeasureItem(ui::MEASUREITEMSTRUCT& item) {
  item.itemHeight = kFontItemHeight;
}

void CFontComboBox::DrawItem(ui::DRAWITEMSTRUCT& item) {
  QPainter& p = *item.hDC;
  p.save();
  const QRect rect = ui::ToQRect(item.rcItem);
  if (item.itemState & ui::ODS_SELECTED) {
    p.fillRect(rect, ui::ToQColor(ui::GetSysColor(ui::COLOR_HIGHLIGHT)));
    p.setPen(ui::ToQColor(ui::GetSysColor(ui::COLOR_HIGHLIGHTTEXT)));
  } else {
    p.fillRect(rect, palette().color(QPalette::Base));
    p.setPen(palette().color(QPalette::Text));
  }
  // An item id outside the list, such as -1 for no selection, gets the background alone.
  if (item.itemID >= 0 && item.itemID < GetCount()) {
    const std::string face = GetLBText(item.itemID);
    QFont font(QString::fromStdString(face));
    font.setPixelSize(16);
    font.setWeight(QFont::Normal);
    font.setStyleStrategy(QFont::PreferAntialias);
    p.setFont(font);
    RECT text = item.rcItem;
    text.left += 20;
    // DT_NOPREFIX keeps an ampersand in a face name as a plain character.
    ui::DrawText(p, face, text, ui::DT_SINGLELINE | ui::DT_VCENTER | ui::DT_NOPREFIX);
  }
  p.restore();
  item.drawn = true;
}

}  // namespace editor
