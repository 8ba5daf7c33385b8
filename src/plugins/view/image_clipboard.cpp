/*
 * Puts one page of an image on the clipboard and builds the short text that describes an image.
 * The copy runs in a fixed order: open, check the crop, decode, turn, cut out, then pack
 * everything into one PictureMimeData, which the clipboard takes over. The data must stand on its
 * own by then, because the reopened image is destroyed just before the hand-over. The description
 * is separate from the copy and asks only the plug-in manager about the format.
 */
#include "plugins/view/image_clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QMimeData>
#include <QString>
#include <QUrl>
#include <memory>

#include "foundation/controls/progress_dialog.h"
#include "foundation/util/window_helpers.h"
#include "imaging/clipboard.h"
#include "plugins/image/image.h"
#include "plugins/plugin.h"
#include "plugins/plugin_manager.h"
#include "resources/strings.h"
#include "ui/message_box.h"
#include "ui/wait_cursor.h"

namespace plugins {
namespace {

constexpr UINT kStringCopyTitle = 3209;
constexpr UINT kStringCopying = 3210;
constexpr UINT kStringCopyFailed = 3211;
constexpr uint32_t kFormatGif = PI_FORMAT_ID('G', 'I', 'F', 0);
// The media decoder answers 32 x 32 for items it has no picture size for.
constexpr const char* kMediaDecoder = "ID_Media_V2.apl";

// The picture as a PNG is made only when someone asks for it: encoding a large picture takes
// longer than the copy itself, and most pastes take Qt's image.
class PictureMimeData : public QMimeData {
 public:
  // Announces image/png once a picture is stored, although no PNG bytes exist yet; retrieveData
  // makes them. A PNG stored as data of its own is not listed twice.
  QStringList formats() const override {
    QStringList list = QMimeData::formats();
    if (HasPicture() && !list.contains(QStringLiteral("image/png")))
      list.prepend(QStringLiteral("image/png"));
    return list;
  }

 protected:
  QVariant retrieveData(const QString& type, QMetaType preferred) const override {
    // The base class is asked for the stored formats, because this class's formats() also lists
    // the PNG that is only promised. A PNG that was really stored goes to the base class below.
    if (type == QLatin1String("image/png") && HasPicture() &&
        !QMimeData::formats().contains(type)) {
      QByteArray png;
      QBuffer buffer(&png);
      buffer.open(QIODevice::WriteOnly);
      QImageWriter writer(&buffer, "png");
      // Low compression: the writer spends less time and the data gets larger.
      writer.setCompression(1);
      writer.write(qvariant_cast<QImage>(imageData()));
      return png;
    }
    return QMimeData::retrieveData(type, preferred);
  }

 private:
  // Asked of the stored formats: hasImage() itself asks formats().
  bool HasPicture() const {
    return QMimeData::formats().contains(QStringLiteral("application/x-qt-image"));
  }
};

int32_t DialogProgress(void* context, int32_t done, int32_t total) {
  return foundation::ProgressDialog::ProgressProc(imaging::DibProgressContext(context), done,
                                                  total);
}

// Replaces only the first "%d": "Error %d" with 5 gives "Error 5". Text without the mark comes
// back unchanged.
std::string ReplaceNumber(std::string text, int n) {
  const size_t at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(n));
  return text;
}

// The page's bitmap right side up, as a picture of its own (the bitmap goes after the copy).
QImage PictureOf(imaging::HBITMAP bitmap) {
  const QImage rows = imaging::StorageImage(bitmap);
  if (rows.isNull()) return {};
  return rows.mirrored(false, true);
}

}  // namespace

bool CopyImageToClipboard(Image* image, int page, const RECT* crop, const DecodeParams* size,
                          QWidget* window, int rotationFlags) {
  if (!window || !image) return false;
  // A file is opened once more, so that the shown image keeps its pages and its decode.
  const std::string path = image->GetFilePath();
  std::unique_ptr<Image> own;
  if (!path.empty()) {
    // From here on `image` means the reopened copy, which `own` keeps alive. An image without a
    // path is worked on directly.
    own = std::make_unique<Image>(path.c_str());
    image = own.get();
  }
  const int angle = rotationFlags & kCopyTurnHalf    ? 180
                    : rotationFlags & kCopyTurnLeft  ? -90
                    : rotationFlags & kCopyTurnRight ? 90
                                                     : 0;
  if (!image->EnsureOpen()) return false;
  int width = image->GetDecodedWidth(), height = image->GetDecodedHeight();
  // The crop is given in turned coordinates, so it is checked against the turned size: a 640 x 480
  // page turned a quarter allows a bottom edge up to 639.
  if (angle == 90 || angle == -90) std::swap(width, height);
  if (crop && !(crop->left >= 0 && crop->top >= 0 && crop->right < width && crop->bottom < height &&
                crop->left < crop->right && crop->top < crop->bottom))
    return false;

  foundation::ProgressDialog progress;
  progress.Create(window, 500, false);
  progress.SetTitleFromId(kStringCopyTitle);
  progress.SetTextFromId(kStringCopying);
  // For a GIF the `page` argument is not applied; the image's current page is decoded.
  if (image->GetFormatId() != kFormatGif) image->SetCurrentPage(page);

  DecodeParams params;
  if (size) {
    params.width = size->width;
    params.height = size->height;
  }
  params.progress = &DialogProgress;
  params.progressContext = &progress;
  auto wait = std::make_unique<ui::WaitCursor>();
  if (!image->DecodePage(params)) {
    // The wait cursor and the progress window go first, so that neither stays up with the message
    // box. A cancel also ends in a failed decode and is told apart here, without a message.
    wait.reset();
    progress.Destroy();
    if (progress.IsCancelled()) return true;
    ui::MessageBox(
        window, ReplaceNumber(resources::LoadString(kStringCopyFailed), int(image->GetLastError())),
        resources::LoadString(kStringCopyTitle), ui::MB_OK);
    return false;
  }
  // Turned before the bitmap is detached, so that the crop below cuts from the turned picture.
  if (angle) image->RotatePage(angle);

  auto data = std::make_unique<PictureMimeData>();
  if (OwnedBitmap bitmap = image->DetachPageBitmap()) {
    QImage picture = PictureOf(bitmap.get());
    // Right and bottom are inclusive, hence the + 1: left 10 and right 19 cut out 10 columns.
    if (crop)
      picture =
          foundation::CopyBitmapRect(picture, crop->left, crop->top, crop->right - crop->left + 1,
                                     crop->bottom - crop->top + 1);
    // Without a stored picture HasPicture() stays false and no PNG is announced; the other formats
    // can still be offered.
    if (!picture.isNull()) data->setImageData(picture);
  }
  if (const HMETAFILE metafile = image->GetPageMetafile())
    data->setData(QStringLiteral("image/svg+xml"),
                  QByteArray(metafile->svg.data(), qsizetype(metafile->svg.size())));
  if (!path.empty()) {
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(path));
    data->setUrls({url});
    // File managers paste a file offered this way as a copy, not a move.
    data->setData(QStringLiteral("x-special/gnome-copied-files"),
                  QByteArray("copy\n") + url.toEncoded());
  }
  own.reset();
  // The clipboard takes ownership of the data, hence release().
  QGuiApplication::clipboard()->setMimeData(data.release());
  wait.reset();
  progress.Destroy();
  return true;
}

std::string FormatImageDescription(const std::string& path, std::uint32_t formatKey, int width,
                                   int height, int bitsPerPixel, int pageCount, bool parenthesise,
                                   bool withFolder, bool withFormatName) {
  std::string text;
  if (!path.empty()) {
    const size_t slash = path.find_last_of('/');
    if (withFolder && slash != std::string::npos) text = path.substr(0, slash) + "/";
    // "/home/a/B.JPG" gives "B.JPG " here, or "/home/a/B.JPG " with the folder. The space
    // separates the name from what follows.
    text += slash == std::string::npos ? path : path.substr(slash + 1);
    text += " ";
  }
  const auto lower = [](const std::string& s) {
    // Goes through QString so that letters outside ASCII are lowered too.
    return QString::fromStdString(s).toLower().toStdString();
  };
  bool placeholder = false;
  PlugInManager* manager = Image::GetPlugInManager();
  bool media = false;
  // The decoder is looked up only at width 32, the one width at which the placeholder size can
  // occur.
  if (withFormatName && manager && width == 32) {
    int index = -1;
    const ID_PlugIn* decoder = manager->FindDecoderByFormat(formatKey, &index);
    media = decoder && QString::fromStdString(decoder->FileName())
                               .compare(QLatin1String(kMediaDecoder), Qt::CaseInsensitive) == 0;
  }
  // A media item of 32 x 32 leaves out size and depth and keeps the format name. Any other image
  // with a zero side ends with the path alone; for media the width is already known to be 32, so
  // only the height is tested.
  if (media && height == 32) {
    placeholder = true;
  } else if (media ? height == 0 : width == 0 || height == 0) {
    return lower(text);
  }
  if (parenthesise) text += "(";
  if (!placeholder) {
    if (pageCount > 1) text += std::to_string(pageCount) + "@";
    text += std::to_string(width) + "x" + std::to_string(height);
    switch (bitsPerPixel) {
      case 1:
      case 2:
      case 3:
      case 4:
      case 5:
      case 6:
      case 7:
      case 8:
        // Up to 8 bits the number of colours is shown, so 8 gives "x256" and 1 gives "x2". The
        // depths listed below show their bits, as in "x24b", and others add nothing.
        text += "x" + std::to_string(1 << bitsPerPixel);
        break;
      case 12:
      case 15:
      case 16:
      case 18:
      case 24:
      case 32:
      case 48:
        text += "x" + std::to_string(bitsPerPixel) + "b";
        break;
      default:
        break;
    }
    text += " ";
  }
  if (withFormatName && manager) {
    std::string name;
    if (manager->GetDecoderFormatName(name, formatKey, false)) text += name;
  }
  if (parenthesise) text += ")";
  return lower(text);
}

}  // namespace plugins
