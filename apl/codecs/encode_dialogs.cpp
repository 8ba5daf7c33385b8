// The encoders' options dialogs: one small modal form per format over the host's window,
// editing the caller's options block in place only when the user confirms it.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWidget>
#include <cstring>

#include "encoder.h"

namespace codecs {
namespace {

// Shows a modal Qt form for one format's options and copies the result back over the caller's raw
// block. The exported entry at the end picks an editor by format id, and EditBlock checks the
// block's size and hands that editor a typed copy. Each editor fills the shared dialog frame from
// the copy, runs it, and touches the copy only after OK. Cancel therefore leaves the caller's
// bytes as they were, and the entry still returns IEP_OK.
constexpr uint32_t kPng = PI_FORMAT_ID('P', 'N', 'G', 0);
constexpr uint32_t kTif = PI_FORMAT_ID('T', 'I', 'F', 0);
constexpr uint32_t kGif = PI_FORMAT_ID('G', 'I', 'F', 0);
constexpr uint32_t kWebp = PI_FORMAT_ID('W', 'E', 'B', 'P');

// The range must be set before the value: a new QSpinBox stops at 99, so a quality of 100 would
// otherwise be cut. A stored value outside the range is shown at the nearer end, so a JPEG quality
// of 250 appears as 100 and is saved as 100 on OK.
QSpinBox* Spin(QWidget* parent, const char* name, int low, int high, int value) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(name);
  spin->setRange(low, high);
  spin->setValue(value < low ? low : value > high ? high : value);
  return spin;
}

QCheckBox* Check(QWidget* parent, const char* name, const QString& text, bool on) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(name);
  box->setChecked(on);
  return box;
}

// The frame every form shares: the fields, "remember" and the OK and Cancel buttons.
class OptionsDialog : public QDialog {
 public:
  OptionsDialog(QWidget* parent, const QString& title, uint32_t flags) : QDialog(parent) {
    setWindowTitle(title);
    setObjectName("encodeOptions");
    auto* layout = new QVBoxLayout(this);
    // Added while still empty, ahead of the check box and buttons, so the rows an editor adds
    // later appear above them. The outer layout takes ownership.
    form = new QFormLayout;
    layout->addLayout(form);
    remember = Check(this, "remember", QString::fromUtf8("記住這些選項"),
                     (flags & IEP_PARAMS_REMEMBER) != 0);
    layout->addWidget(remember);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  }
  // Changes just the remember bit; the other flag bits of the caller's block pass through
  // unchanged.
  uint32_t Flags(uint32_t flags) const {
    return remember->isChecked() ? flags | IEP_PARAMS_REMEMBER : flags & ~IEP_PARAMS_REMEMBER;
  }

  QFormLayout* form;
  QCheckBox* remember;
};

// The widgets belong to the dialog on the stack, so their values have to be read before this
// function returns.
bool EditJpeg(QWidget* parent, JpegOptions& o) {
  OptionsDialog d(parent, QString::fromUtf8("JPEG 選項"), o.flags);
  auto* quality = Spin(&d, "quality", 1, 100, o.quality);
  auto* progressive = Check(&d, "progressive", QString::fromUtf8("漸進式"), o.progressive != 0);
  auto* sampling = new QComboBox(&d);
  sampling->setObjectName("subsampling");
  sampling->addItems({"4:2:0", "4:2:2", "4:4:4"});
  // The list index is itself the stored code, so the item order must match the option's numbering:
  // 4:2:2 is item 1 and is saved as 1. An unknown code selects 4:2:0.
  sampling->setCurrentIndex(o.subsampling >= 0 && o.subsampling <= 2 ? o.subsampling : 0);
  d.form->addRow(QString::fromUtf8("品質"), quality);
  d.form->addRow(QString::fromUtf8("色度取樣"), sampling);
  d.form->addRow(progressive);
  if (d.exec() != QDialog::Accepted) return false;
  o.quality = quality->value();
  o.progressive = progressive->isChecked();
  o.subsampling = sampling->currentIndex();
  o.flags = d.Flags(o.flags);
  return true;
}

bool EditPng(QWidget* parent, PngOptions& o) {
  OptionsDialog d(parent, QString::fromUtf8("PNG 選項"), o.flags);
  auto* level = Spin(&d, "compression", 0, 9, o.compression);
  auto* interlace = Check(&d, "interlace", QString::fromUtf8("交錯"), o.interlace != 0);
  auto* palette = Check(&d, "palette", QString::fromUtf8("保留調色盤"), o.palette != 0);
  auto* deep = Check(&d, "deep", QString::fromUtf8("保留每色 16 位元"), o.deep != 0);
  d.form->addRow(QString::fromUtf8("壓縮等級"), level);
  d.form->addRow(interlace);
  d.form->addRow(palette);
  d.form->addRow(deep);
  if (d.exec() != QDialog::Accepted) return false;
  o.compression = level->value();
  o.interlace = interlace->isChecked();
  o.palette = palette->isChecked();
  o.deep = deep->isChecked();
  o.flags = d.Flags(o.flags);
  return true;
}

bool EditTiff(QWidget* parent, TiffOptions& o) {
  OptionsDialog d(parent, QString::fromUtf8("TIFF 選項"), o.flags);
  auto* compression = new QComboBox(&d);
  compression->setObjectName("compression");
  compression->addItems({QString::fromUtf8("無"), "LZW", "Deflate", "JPEG"});
  // Items follow the order of TiffCompression, which lets the index be stored directly. A code
  // outside the enum falls back to LZW, the default of a fresh block.
  compression->setCurrentIndex(
      o.compression >= kTiffNone && o.compression <= kTiffJpeg ? o.compression : kTiffLzw);
  // Editable whatever compression is chosen, and saved even when that is not JPEG.
  auto* quality = Spin(&d, "jpegQuality", 1, 100, o.jpegQuality);
  auto* deep = Check(&d, "deep", QString::fromUtf8("保留每色 16 位元"), o.deep != 0);
  d.form->addRow(QString::fromUtf8("壓縮"), compression);
  d.form->addRow(QString::fromUtf8("JPEG 品質"), quality);
  d.form->addRow(deep);
  if (d.exec() != QDialog::Accepted) return false;
  o.compression = compression->currentIndex();
  o.jpegQuality = quality->value();
  o.deep = deep->isChecked();
  o.flags = d.Flags(o.flags);
  return true;
}

bool EditWebp(QWidget* parent, WebpOptions& o) {
  OptionsDialog d(parent, QString::fromUtf8("WebP 選項"), o.flags);
  auto* lossless = Check(&d, "lossless", QString::fromUtf8("無損"), o.lossless != 0);
  auto* quality = Spin(&d, "quality", 0, 100, o.quality);
  d.form->addRow(lossless);
  d.form->addRow(QString::fromUtf8("品質"), quality);
  if (d.exec() != QDialog::Accepted) return false;
  o.lossless = lossless->isChecked();
  o.quality = quality->value();
  o.flags = d.Flags(o.flags);
  return true;
}

bool EditGif(QWidget* parent, GifOptions& o) {
  OptionsDialog d(parent, QString::fromUtf8("GIF 選項"), o.flags);
  auto* interlace = Check(&d, "interlace", QString::fromUtf8("交錯"), o.interlace != 0);
  // GIF stores a delay as a 16-bit count of hundredths of a second, so the longest is 65535 * 10 =
  // 655350 ms.
  auto* delay = Spin(&d, "frameDelay", 0, 655350, o.frameDelay);
  d.form->addRow(interlace);
  d.form->addRow(QString::fromUtf8("畫格間隔 (毫秒)"), delay);
  if (d.exec() != QDialog::Accepted) return false;
  o.interlace = interlace->isChecked();
  o.frameDelay = delay->value();
  o.flags = d.Flags(o.flags);
  return true;
}

// Reads the caller's block, edits a copy, and writes it back when confirmed.
template <typename Options, typename Edit>
int EditBlock(void* block, QWidget* parent, Edit edit) {
  Options options;
  if (!OptionsFrom(block, options)) return IEP_ERR_PARAM_SIZE;
  // Copying bytes asks no alignment of the caller's block. Its size field is rewritten with the
  // same value, since OptionsFrom has just matched it.
  if (edit(parent, options)) std::memcpy(block, &options, sizeof options);
  return IEP_OK;
}

}  // namespace
}  // namespace codecs

extern "C" int32_t IEP_ShowEncodeParamsDialog(uint32_t formatId, void* parent, void* params) {
  using namespace codecs;
  // OptionsFrom takes a null block to mean the defaults, which would leave EditBlock with nowhere
  // to write the answer.
  if (!params) return IEP_ERR_PARAM;
  // The host must pass a pointer that was a QWidget* when it became void*, as this cast cannot
  // adjust one of a derived type.
  auto* owner = static_cast<QWidget*>(parent);
  switch (formatId) {
    case PI_FORMAT_JPG:
      return EditBlock<JpegOptions>(params, owner, EditJpeg);
    case kPng:
      return EditBlock<PngOptions>(params, owner, EditPng);
    case kTif:
      return EditBlock<TiffOptions>(params, owner, EditTiff);
    case kWebp:
      return EditBlock<WebpOptions>(params, owner, EditWebp);
    case kGif:
      return EditBlock<GifOptions>(params, owner, EditGif);
    default:
      return IEP_ERR_NOT_IMPLEMENTED;
  }
}
