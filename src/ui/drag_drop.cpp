/*
 * Maps numbered clipboard formats to MIME types and carries files, raw bytes and drop effects
 * between those numbers and Qt's QMimeData. A format number goes through MimeTypeOfFormat before
 * bytes are stored, read or looked for, so a private format must first get its number from
 * RegisterClipboardFormat. Names and numbers live in one process-wide table behind a mutex. File
 * lists take their own path: SetFiles writes the URLs plus a cut-or-copy mark, which
 * PreferredDropEffect reads back.
 */
#include "ui/drag_drop.h"

#include <QClipboard>
#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <map>
#include <mutex>

namespace ui {
namespace {

const char* const kGnomeCopied = "x-special/gnome-copied-files";

// Both maps and the counter change together under `mutex`; Registered() hands the table out
// unlocked, so its callers take the lock.
struct Formats {
  std::mutex mutex;
  std::map<std::string, UINT> byName;  // lower-case name -> number
  std::map<UINT, std::string> names;   // number -> name as first registered
  UINT next = 0xC000;
};

Formats& Registered() {
  static Formats f;
  return f;
}

// Folds ASCII letters alone; the bytes of other UTF-8 characters stay as they are.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

}  // namespace

UINT RegisterClipboardFormat(const std::string& name) {
  if (name.empty()) return 0;
  Formats& f = Registered();
  std::lock_guard lock(f.mutex);
  const std::string key = Lower(name);
  // A known name keeps its number: in an empty table "Foo" gets 0xC000, and a later "FOO" finds
  // the key "foo" and gets 0xC000 too.
  if (const auto it = f.byName.find(key); it != f.byName.end()) return it->second;
  const UINT number = f.next++;
  f.byName.emplace(key, number);
  f.names.emplace(number, name);
  return number;
}

std::string MimeTypeOfFormat(UINT format) {
  switch (format) {
    case CF_TEXT:
    case CF_UNICODETEXT:
      return "text/plain";
    case CF_DIB:
      return "image/bmp";
    case CF_HDROP:
      return "text/uri-list";
    default:
      break;
  }
  Formats& f = Registered();
  // The mutex is not recursive, so a caller must not hold it already.
  std::lock_guard lock(f.mutex);
  const auto it = f.names.find(format);
  // Names compare without case, so the MIME type uses the lower-case form.
  return it == f.names.end() ? std::string() : "application/x-picora-" + Lower(it->second);
}

void SetFormatData(QMimeData& data, UINT format, const QByteArray& bytes) {
  const std::string mime = MimeTypeOfFormat(format);
  if (!mime.empty()) data.setData(QString::fromStdString(mime), bytes);
}

QByteArray GetFormatData(const QMimeData& data, UINT format) {
  const std::string mime = MimeTypeOfFormat(format);
  // Empty bytes can also mean an unknown format or absent data; HasFormat tells whether the data
  // is there.
  return mime.empty() ? QByteArray() : data.data(QString::fromStdString(mime));
}

bool HasFormat(const QMimeData& data, UINT format) {
  const std::string mime = MimeTypeOfFormat(format);
  return !mime.empty() && data.hasFormat(QString::fromStdString(mime));
}

void SetFiles(QMimeData& data, const std::vector<std::string>& paths, bool cut) {
  QList<QUrl> urls;
  QByteArray copied = cut ? "cut" : "copy";
  for (const auto& p : paths) {
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(p));
    urls.push_back(url);
    // The newline goes before each URL, so two cut files give "cut", newline, first URL, newline,
    // second URL, with none at the end.
    copied += '\n';
    copied += url.toEncoded();
  }
  data.setUrls(urls);
  data.setData(kGnomeCopied, copied);
}

std::vector<std::string> GetFiles(const QMimeData& data) {
  std::vector<std::string> out;
  for (const QUrl& url : data.urls())
    if (url.isLocalFile()) out.push_back(url.toLocalFile().toStdString());
  return out;
}

DWORD PreferredDropEffect(const QMimeData& data) {
  const QByteArray copied = data.data(kGnomeCopied);
  // Absent data reads as an empty array, so files without the mark count as copied.
  return copied.startsWith("cut") ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
}

Qt::DropActions ToDropActions(DWORD effects) {
  Qt::DropActions a;
  if (effects & DROPEFFECT_COPY) a |= Qt::CopyAction;
  if (effects & DROPEFFECT_MOVE) a |= Qt::MoveAction;
  if (effects & DROPEFFECT_LINK) a |= Qt::LinkAction;
  return a;
}

DWORD ToDropEffect(Qt::DropAction action) {
  switch (action) {
    case Qt::CopyAction:
      return DROPEFFECT_COPY;
    case Qt::MoveAction:
    case Qt::TargetMoveAction:
      return DROPEFFECT_MOVE;
    case Qt::LinkAction:
      return DROPEFFECT_LINK;
    default:
      return DROPEFFECT_NONE;
  }
}

void SetClipboardData(QMimeData* data) {
  QGuiApplication::clipboard()->setMimeData(data);
}

const QMimeData* GetClipboardData() {
  return QGuiApplication::clipboard()->mimeData();
}

bool IsClipboardFormatAvailable(UINT format) {
  const QMimeData* data = GetClipboardData();
  if (!data) return false;
  if (format == CF_HDROP) return data->hasUrls();
  if (format == CF_TEXT || format == CF_UNICODETEXT) return data->hasText();
  if (format == CF_DIB) return data->hasImage() || HasFormat(*data, format);
  return HasFormat(*data, format);
}

DWORD DoDragDrop(QWidget* source, QMimeData* data, DWORD allowedEffects, const QPixmap& image) {
  // Allocated with new because Qt deletes the drag object itself; exec() below returns once the
  // drag has ended.
  auto* drag = new QDrag(source);
  drag->setMimeData(data);
  if (!image.isNull()) drag->setPixmap(image);
  const Qt::DropActions allowed = ToDropActions(allowedEffects);
  const Qt::DropAction def = (allowedEffects & DROPEFFECT_MOVE) ? Qt::MoveAction : Qt::CopyAction;
  return ToDropEffect(drag->exec(allowed, def));
}

}  // namespace ui
