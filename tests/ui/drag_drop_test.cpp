/*
 * Exercises clipboard formats and file lists carried in Qt MIME data. Registered format numbers
 * map to private MIME types, under which bytes are stored and read back. File paths travel as URLs
 * beside a cut-or-copy list, and the drop effect tells a cut from a copy. The last test sends both
 * kinds through the clipboard.
 */
#include "ui/drag_drop.h"

#include <gtest/gtest.h>

#include <QMimeData>

namespace {

TEST(DragDrop, RegisteredFormatsBecomePrivateMimeTypes) {
  const UINT f = ui::RegisterClipboardFormat("PicoraSYSTEMTIME");
  // Registered formats start at 0xC000, so 0xBFFF below has no MIME type.
  EXPECT_GE(f, 0xC000u);
  EXPECT_EQ(ui::RegisterClipboardFormat("picorasystemtime"), f);
  EXPECT_NE(ui::RegisterClipboardFormat("PicoraItems"), f);
  // Names match whatever their case, so the MIME type carries the lower-case form.
  EXPECT_EQ(ui::MimeTypeOfFormat(f), "application/x-picora-picorasystemtime");
  EXPECT_EQ(ui::MimeTypeOfFormat(ui::CF_HDROP), "text/uri-list");
  EXPECT_EQ(ui::MimeTypeOfFormat(0xBFFF), "");
  QMimeData data;
  const QByteArray record(16, '\x07');
  ui::SetFormatData(data, f, record);
  EXPECT_TRUE(ui::HasFormat(data, f));
  EXPECT_EQ(ui::GetFormatData(data, f), record);
  EXPECT_FALSE(ui::HasFormat(data, ui::RegisterClipboardFormat("PicoraItems")));
}

TEST(DragDrop, FilesTravelAsUrlsAndAsTheFileManagersCutOrCopyList) {
  QMimeData data;
  ui::SetFiles(data, {"/home/u/相片/a b.jpg", "/tmp/c.png"}, true);
  EXPECT_EQ(ui::GetFiles(data), (std::vector<std::string>{"/home/u/相片/a b.jpg", "/tmp/c.png"}));
  // The first line is the verb, then comes one percent-encoded UTF-8 URL per line with no newline
  // at the end; 相 becomes %E7%9B%B8.
  EXPECT_EQ(data.data("x-special/gnome-copied-files"),
            QByteArray("cut\nfile:///home/u/%E7%9B%B8%E7%89%87/a%20b.jpg\nfile:///tmp/c.png"));
  EXPECT_EQ(ui::PreferredDropEffect(data), ui::DROPEFFECT_MOVE);
  QMimeData copied;
  ui::SetFiles(copied, {"/x"});
  EXPECT_EQ(ui::PreferredDropEffect(copied), ui::DROPEFFECT_COPY);
  EXPECT_EQ(ui::ToDropEffect(Qt::MoveAction), ui::DROPEFFECT_MOVE);
  EXPECT_EQ(ui::ToDropActions(ui::DROPEFFECT_COPY | ui::DROPEFFECT_LINK),
            Qt::CopyAction | Qt::LinkAction);
}

TEST(DragDrop, TheClipboardHoldsPrivateFormatsAndFiles) {
  auto* data = new QMimeData;
  const UINT f = ui::RegisterClipboardFormat("PicoraSYSTEMTIME");
  ui::SetFormatData(*data, f, "2004-02-29");
  ui::SetFiles(*data, {"/tmp/x.jpg"});
  ui::SetClipboardData(data);
  EXPECT_TRUE(ui::IsClipboardFormatAvailable(f));
  EXPECT_TRUE(ui::IsClipboardFormatAvailable(ui::CF_HDROP));
  ASSERT_NE(ui::GetClipboardData(), nullptr);
  EXPECT_EQ(ui::GetFormatData(*ui::GetClipboardData(), f), QByteArray("2004-02-29"));
}

}  // namespace
