#include "model/drop_data.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include "model/dir_entries_data_object.h"
#include "platform/file_uri.h"
#include "ui/drag_drop.h"

namespace dropformats {

namespace {

// Appends the file URI of an absolute path.
void AppendFileUri(QByteArray& out, const std::string& path) {
  out += QByteArray::fromStdString(platform::FileUri(path));
}

}  // namespace

QByteArray EncodeUriList(const std::vector<std::string>& paths) {
  std::size_t size = 0;
  for (const std::string& path : paths) size += path.size() + 16;
  QByteArray out;
  out.reserve(qsizetype(size));
  for (const std::string& path : paths) {
    AppendFileUri(out, path);
    out += "\r\n";
  }
  return out;
}

std::vector<std::string> DecodeUriList(const QByteArray& bytes) {
  std::vector<std::string> out;
  for (QByteArray line : bytes.split('\n')) {
    line = line.trimmed();
    if (line.endsWith('\0')) line.chop(1);
    if (line.isEmpty() || line.startsWith('#')) continue;
    const QUrl url = QUrl::fromEncoded(line, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("file")) continue;
    // A file on another machine is no local file.
    if (!url.host().isEmpty() && url.host() != QLatin1String("localhost")) continue;
    const std::string path = url.path(QUrl::FullyDecoded).toStdString();
    if (!path.empty() && path.find('\0') == std::string::npos) out.push_back(path);
  }
  return out;
}

QByteArray EncodeCategoryFiles(const std::vector<std::string>& paths) {
  QByteArray out;
  for (const std::string& path : paths) {
    out.append(path.data(), qsizetype(path.size()));
    out.append('\0');
  }
  return out;
}

std::vector<std::string> DecodeCategoryFiles(const QByteArray& bytes) {
  std::vector<std::string> out;
  qsizetype start = 0;
  while (start < bytes.size()) {
    qsizetype end = bytes.indexOf('\0', start);
    if (end < 0) end = bytes.size();
    if (end > start) out.emplace_back(bytes.constData() + start, std::size_t(end - start));
    start = end + 1;
  }
  return out;
}

QByteArray EncodeCategoryId(std::int64_t id) {
  QByteArray out(8, '\0');
  auto value = std::uint64_t(id);
  for (int i = 0; i < 8; ++i, value >>= 8) out[i] = char(value & 0xFF);
  return out;
}

std::optional<std::int64_t> DecodeCategoryId(const QByteArray& bytes) {
  if (bytes.size() != 8) return std::nullopt;
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | std::uint8_t(bytes[i]);
  return std::int64_t(value);
}

QByteArray EncodeGnomeCopiedFiles(const std::vector<std::string>& paths, bool cut) {
  QByteArray out = cut ? "cut" : "copy";
  for (const std::string& path : paths) {
    out += '\n';
    AppendFileUri(out, path);
  }
  return out;
}

QByteArray EncodeHtmlImages(const std::vector<std::string>& paths) {
  QByteArray out = "<html><body>";
  for (const std::string& path : paths) {
    QByteArray uri;
    AppendFileUri(uri, path);
    // The URI holds no quote, angle bracket or ampersand; escaping keeps it so whatever
    // the encoder lets through.
    out += "<img src=\"" + QString::fromUtf8(uri).toHtmlEscaped().toUtf8() + "\">";
  }
  out += "</body></html>";
  return out;
}

QByteArray EncodePlainPaths(const std::vector<std::string>& paths) {
  QByteArray out;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (i) out += '\n';
    out += QByteArray::fromStdString(paths[i]);
  }
  return out;
}

std::string SanitizeDroppedName(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.size() > 255) return {};
  if (name.find('/') != std::string::npos || name.find('\0') != std::string::npos) return {};
  return name;
}

}  // namespace dropformats

bool CDropData::Attach(const QMimeData* data) {
  Clear();
  data_ = data;
  if (!data) return false;
  hasUriList_ = data->hasFormat(QLatin1String(dropformats::kUriList));
  hasCategoryFiles_ = data->hasFormat(QLatin1String(dropformats::kFilesToCategory));
  hasCopiedFiles_ = data->hasFormat(QLatin1String(dropformats::kGnomeCopiedFiles));
  if (hasCopiedFiles_) {
    const QByteArray copied = data->data(QLatin1String(dropformats::kGnomeCopiedFiles));
    if (copied.startsWith("cut"))
      preferredEffect_ = ui::DROPEFFECT_MOVE;
    else if (copied.startsWith("copy"))
      preferredEffect_ = ui::DROPEFFECT_COPY;
  }
  if (!preferredEffect_ && data->hasFormat(QLatin1String(dropformats::kKdeCutSelection))) {
    const QByteArray cut = data->data(QLatin1String(dropformats::kKdeCutSelection)).trimmed();
    preferredEffect_ = cut == "1" ? ui::DROPEFFECT_MOVE : ui::DROPEFFECT_COPY;
  }
  return HasData();
}

bool CDropData::ReadFiles(bool writeVirtualFiles, bool preferCategoryFormat) {
  files_.clear();
  flags_ = 0;
  if (!data_) return false;
  // The program's own drag: while the mouse only moves, its items' paths are enough; the
  // local files (extracted members) are made when the drop asks for them.
  if (const auto* own = dynamic_cast<const DirEntriesDataObject*>(data_)) {
    if (preferCategoryFormat || !writeVirtualFiles) {
      files_ = own->GetItemPaths();
    } else if (!own->GetLocalFiles(files_)) {
      files_.clear();
    }
    return !files_.empty();
  }
  if (preferCategoryFormat && hasCategoryFiles_) {
    files_ =
        dropformats::DecodeCategoryFiles(data_->data(QLatin1String(dropformats::kFilesToCategory)));
    if (!files_.empty()) return true;
  }
  if (hasUriList_) {
    files_ = dropformats::DecodeUriList(data_->data(QLatin1String(dropformats::kUriList)));
    if (!files_.empty()) return true;
  }
  // A file manager's cut or copy may carry its files only there: the URIs after the first
  // line.
  if (hasCopiedFiles_) {
    QByteArray copied = data_->data(QLatin1String(dropformats::kGnomeCopiedFiles));
    const qsizetype firstLine = copied.indexOf('\n');
    files_ = firstLine < 0 ? std::vector<std::string>{}
                           : dropformats::DecodeUriList(copied.mid(firstLine + 1));
    if (!files_.empty()) return true;
  }
  return false;
}

bool CDropData::GetPreferredDropEffect(DWORD& out) const {
  if (!preferredEffect_) return false;
  out = *preferredEffect_;
  return true;
}

void CDropData::Clear() {
  files_.clear();
  flags_ = 0;
  data_ = nullptr;
  hasUriList_ = hasCategoryFiles_ = hasCopiedFiles_ = false;
  preferredEffect_.reset();
}

bool CanPasteFrom(const QMimeData* data, bool noImages) {
  if (!data) return false;
  CDropData reader;
  reader.Attach(data);
  // Offered only when a file can really be read: a web link is no file.
  if (reader.HasData() && reader.ReadFiles(false, true)) return true;
  if (data->hasFormat(QLatin1String(dropformats::kCategoryId)) &&
      dropformats::DecodeCategoryId(data->data(QLatin1String(dropformats::kCategoryId))))
    return true;
  return !noImages && data->hasImage();
}

bool CanPasteFromClipboard(bool noImages) {
  if (!QGuiApplication::instance()) return false;
  return CanPasteFrom(QGuiApplication::clipboard()->mimeData(), noImages);
}
