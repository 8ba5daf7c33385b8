/*
 * Drives a SANE scanner through a ladder of states: manager open, source open, dialog enabled,
 * transferring. StartTransfer copies the settings and starts a worker thread that reads, converts
 * and encodes each page to a temporary file. The worker posts every encoded page to PlacePage on
 * the window's thread, which names it and moves it into the target folder, and finally posts
 * TransferDone, which joins the worker and reports errors. While the worker runs the device handle
 * is its own, so setters refuse to act, and closing first cancels and joins.
 */
#include "acquire/twain/twain_connection.h"

#include <fcntl.h>
#include <sane/saneopts.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QObject>
#include <QWidget>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "acquire/twain/scan_dialog.h"
#include "acquire/twain/scan_files.h"
#include "acquire/wizard/acquire_duplicate_dlg.h"
#include "acquire/wizard/acquire_naming.h"
#include "foundation/util/format_helpers.h"
#include "foundation/util/path_helpers.h"
#include "model/data_manager.h"
#include "platform/trace.h"
#include "plugins/image/encode.h"
#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"
#include "ui/message_box.h"
#include "ui/ui_thread.h"

namespace acquire {
namespace {

// OpenSourceManager picks this up, so a test has to set it before the manager is opened.
const SaneCalls* g_testCalls = nullptr;

constexpr UINT kStringBadBytesPerLine = 26197;
constexpr UINT kStringPageTooLarge = 26198;
constexpr UINT kStringTooMuchData = 26199;
constexpr UINT kStringUnsupportedFrame = 26200;
constexpr UINT kStringScanFailed = 26201;
constexpr UINT kStringCannotSavePage = 26202;
constexpr UINT kStringNoData = 26205;
constexpr UINT kStringPagesKept = 26206;

// A line of the widest page at 16 bits per sample of colour, with room for the bytes some
// devices add at the end of each line.
constexpr std::int64_t kMaxBytesPerLine = std::int64_t(kMaxScanPixels) * 6 + 65536;
// A device that does not know its page's length is read to this many lines at most.
constexpr int kUnknownLinesChunk = 256;

int Channels(const SANE_Parameters& p) {
  return p.format == SANE_FRAME_RGB ? 3 : 1;
}

std::string StatusText(SANE_Status status) {
  const char* text = sane_strstatus(status);
  return text ? text : std::to_string(int(status));
}

}  // namespace

// The initialisers are positional and must stay in the order of the fields of SaneCalls.
const SaneCalls& RealSaneCalls() {
  static const SaneCalls calls{&sane_init,           &sane_exit,  &sane_get_devices,
                               &sane_open,           &sane_close, &sane_get_option_descriptor,
                               &sane_control_option, &sane_start, &sane_get_parameters,
                               &sane_read,           &sane_cancel};
  return calls;
}

// ---------------------------------------------------------------- one page's bytes

unsigned ReadScanFrame(const SaneCalls& sane, SANE_Handle handle, ScanFrame& frame,
                       std::string& detail) {
  // Starts from an empty frame, so nothing of an earlier page survives an early return.
  frame = ScanFrame{};
  SANE_Parameters& p = frame.params;
  const SANE_Status got = sane.getParameters(handle, &p);
  if (got != SANE_STATUS_GOOD) {
    detail = StatusText(got);
    return kStringScanFailed;
  }
  // One pass has to carry the whole page: SANE's separate red, green and blue frames are refused,
  // as is any depth ScanFrameToDib has no branch for.
  if (p.format != SANE_FRAME_GRAY && p.format != SANE_FRAME_RGB) return kStringUnsupportedFrame;
  if (p.depth != 1 && p.depth != 8 && p.depth != 16) return kStringUnsupportedFrame;
  if (p.format == SANE_FRAME_RGB && p.depth == 1) return kStringUnsupportedFrame;
  if (p.bytes_per_line <= 0) {
    detail = std::to_string(p.bytes_per_line);
    return kStringBadBytesPerLine;
  }
  // Zero lines is refused, but a negative count passes: SANE gives -1 when the length is not known
  // beforehand, as with a hand scanner.
  if (p.pixels_per_line <= 0 || p.pixels_per_line > kMaxScanPixels || p.lines == 0 ||
      p.lines > kMaxScanPixels) {
    detail = std::to_string(p.pixels_per_line) + " x " + std::to_string(p.lines);
    return kStringPageTooLarge;
  }
  // A line must hold its pixels, and no more than a bounded slack beyond them.
  const std::int64_t needed = (std::int64_t(p.pixels_per_line) * Channels(p) * p.depth + 7) / 8;
  // The sum above rounds up to whole bytes: 2481 grey pixels of 1 bit need (2481 + 7) / 8 = 311
  // bytes, and 100 RGB pixels of 8 bits need 300. A shorter line would make the row copies in
  // ScanFrameToDib run into the next line or past the end.
  if (p.bytes_per_line < needed || p.bytes_per_line > kMaxBytesPerLine) {
    detail = std::to_string(p.bytes_per_line);
    return kStringBadBytesPerLine;
  }
  const std::size_t stride = std::size_t(p.bytes_per_line);
  const bool knownLength = p.lines > 0;
  // A known length is reserved in full. An unknown one starts at 256 lines and doubles as data
  // arrives: 512, 1024 and so on, up to kMaxScanPixels lines.
  std::size_t capacity = std::size_t(knownLength ? p.lines : kUnknownLinesChunk) * stride;
  frame.bytes.resize(capacity);
  std::size_t filled = 0;
  std::vector<SANE_Byte> buffer(64 * 1024);
  for (;;) {
    SANE_Int length = 0;
    const SANE_Status status = sane.read(handle, buffer.data(), SANE_Int(buffer.size()), &length);
    // End of file is the normal way out of the loop; the other exits are failures that drop the
    // bytes read so far.
    if (status == SANE_STATUS_EOF) break;
    if (status != SANE_STATUS_GOOD) {
      detail = StatusText(status);
      frame.bytes.clear();
      return kStringScanFailed;
    }
    // The length comes from the device's driver and bounds the memcpy below, so it is checked
    // against the buffer first.
    if (length < 0 || std::size_t(length) > buffer.size()) {
      detail = std::to_string(length);
      frame.bytes.clear();
      return kStringScanFailed;
    }
    std::size_t offered = std::size_t(length);
    if (filled + offered > capacity) {
      // Data beyond an announced length is an error, since the page is not what the device
      // described. With an unknown length it is one only when the largest size is already full.
      if (knownLength || capacity >= std::size_t(kMaxScanPixels) * stride) {
        detail = std::to_string(knownLength ? p.lines : kMaxScanPixels);
        frame.bytes.clear();
        return knownLength ? kStringTooMuchData : kStringPageTooLarge;
      }
      capacity = std::min(capacity * 2, std::size_t(kMaxScanPixels) * stride);
      frame.bytes.resize(capacity);
      if (filled + offered > capacity) offered = capacity - filled;
    }
    std::memcpy(frame.bytes.data() + filled, buffer.data(), offered);
    filled += offered;
  }
  // A page that ends early keeps the whole lines it has.
  frame.lines = int(filled / stride);
  // Less than one full line counts as no data at all.
  if (frame.lines == 0) {
    frame.bytes.clear();
    return kStringNoData;
  }
  // A partial last line is cut off: 10,000 bytes at a stride of 300 make 33 lines, and the last
  // 100 bytes go. Writing the count into params.lines gives a page of unknown length a real one.
  frame.bytes.resize(std::size_t(frame.lines) * stride);
  frame.params.lines = frame.lines;
  return 0;
}

// Copies the frame row by row, since the device's stride and the bitmap's may differ. Returns
// false for an empty frame, for bytes that do not cover height times stride, and when the bitmap
// cannot be created.
bool ScanFrameToDib(const ScanFrame& frame, imaging::Dib& dib) {
  const SANE_Parameters& p = frame.params;
  const int width = p.pixels_per_line, height = frame.lines;
  const std::size_t stride = std::size_t(p.bytes_per_line);
  if (width <= 0 || height <= 0 || frame.bytes.size() < std::size_t(height) * stride) return false;
  if (p.format == SANE_FRAME_RGB && p.depth == 8) {
    dib.Create(width, height, 24);
    if (dib.IsEmpty()) return false;
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* in = frame.bytes.data() + std::size_t(y) * stride;
      BYTE* out = dib.RowFromTop(y);
      for (int x = 0; x < width; ++x, in += 3, out += 3) {
        // SANE delivers red, green, blue; the 24-bit bitmap stores blue first.
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
      }
    }
    return true;
  }
  if (p.format == SANE_FRAME_RGB && p.depth == 16) {
    dib.Create(width, height, 64);
    if (dib.IsEmpty()) return false;
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* in = frame.bytes.data() + std::size_t(y) * stride;
      BYTE* out = dib.RowFromTop(y);
      for (int x = 0; x < width; ++x, in += 6, out += 8) {
        std::memcpy(out, in, 6);  // red, green, blue in the machine's order
        // The fourth 16-bit sample of each pixel has no counterpart in the scan and is set to
        // zero.
        out[6] = out[7] = 0;
      }
    }
    return true;
  }
  if (p.format != SANE_FRAME_GRAY) return false;
  std::size_t rowBytes = 0;
  if (p.depth == 16) {
    dib.Create(width, height, 16, 0, nullptr, nullptr, 1);
    rowBytes = std::size_t(width) * 2;
  } else if (p.depth == 8) {
    imaging::RGBQUAD grey[256];
    // The palette is a plain ramp, so each sample serves as its own index and the rows can be
    // copied unchanged.
    for (int i = 0; i < 256; ++i) grey[i].rgbBlue = grey[i].rgbGreen = grey[i].rgbRed = BYTE(i);
    dib.Create(width, height, 8, 256, grey);
    rowBytes = std::size_t(width);
  } else {
    imaging::RGBQUAD art[2];
    art[0].rgbBlue = art[0].rgbGreen = art[0].rgbRed = 255;  // SANE's 0 is white
    dib.Create(width, height, 1, 2, art);
    // One bit per pixel, rounded up to bytes: 10 pixels take 2.
    rowBytes = (std::size_t(width) + 7) / 8;
  }
  if (dib.IsEmpty()) return false;
  const std::size_t dibStride = std::size_t(dib.GetStride());
  // The memcpy below writes rowBytes into each bitmap row, so a narrower row has to be refused
  // here.
  if (dibStride < rowBytes) return false;
  for (int y = 0; y < height; ++y) {
    BYTE* out = dib.RowFromTop(y);
    std::memcpy(out, frame.bytes.data() + std::size_t(y) * stride, rowBytes);
    // Clears the padding at the end of the row, which would otherwise hold undefined bytes.
    if (dibStride > rowBytes) std::memset(out + rowBytes, 0, dibStride - rowBytes);
  }
  return true;
}

// ---------------------------------------------------------------- the connection

TwainConnection::TwainConnection(DataManager* hub) : hub_(hub), context_(new QObject) {}

// The worker uses this object and the device, so it is stopped and joined before either goes. The
// dialog goes last because closing the manager may still call its Close.
TwainConnection::~TwainConnection() {
  CancelTransfer();
  JoinWorker();
  CloseSourceManager();
  dialog_.reset();
}

void TwainConnection::SetSaneCallsForTesting(const SaneCalls* calls) {
  g_testCalls = calls;
}

const SaneCalls& TwainConnection::Sane() const {
  return sane_ ? *sane_ : RealSaneCalls();
}

bool TwainConnection::OpenSourceManager(QWidget* parent) {
  // Calling again while the manager is open succeeds and changes nothing, the parent included.
  if (state_ >= kStateManagerOpen) return true;
  sane_ = g_testCalls ? g_testCalls : &RealSaneCalls();
  // If init fails the state stays here, below kStateManagerOpen, so the calls that need the
  // manager refuse and opening can be tried again.
  state_ = kStateLoaded;
  SANE_Int version = 0;
  if (Sane().init(&version, nullptr) != SANE_STATUS_GOOD) return false;
  parent_ = parent;
  state_ = kStateManagerOpen;
  return true;
}

// Steps down in order: dialog, source, then the SANE library. Exit must come last, because it ends
// the use of every handle.
void TwainConnection::CloseSourceManager() {
  DisableSource();
  if (state_ > kStateManagerOpen) CloseSource();
  if (state_ >= kStateManagerOpen) {
    Sane().exit();
    state_ = kStateLoaded;
  }
}

// Appends to the caller's list. OpenSource takes positions in sources_, so the positions in names
// match only if the list came in empty.
void TwainConnection::GetSourceNames(std::vector<std::string>& names) {
  if (state_ < kStateManagerOpen) return;
  if (!enumerated_) {
    // Set before the search, so a failed search is not repeated either; later calls answer from
    // sources_. The names are copied because SANE's own list lives only until the next getDevices
    // or exit.
    enumerated_ = true;
    const SANE_Device** devices = nullptr;
    if (Sane().getDevices(&devices, SANE_FALSE) == SANE_STATUS_GOOD && devices)
      for (int i = 0; devices[i]; ++i)
        if (devices[i]->name && *devices[i]->name) sources_.emplace_back(devices[i]->name);
  }
  names.insert(names.end(), sources_.begin(), sources_.end());
}

bool TwainConnection::OpenSource(int index) {
  // An index means something only after GetSourceNames has filled sources_.
  if (state_ != kStateManagerOpen || !enumerated_ || index < 0 || index >= int(sources_.size()))
    return false;
  SANE_Handle handle = nullptr;
  if (Sane().open(sources_[std::size_t(index)].c_str(), &handle) != SANE_STATUS_GOOD || !handle)
    return false;
  handle_ = handle;
  sourceIndex_ = index;
  // The state must change before the defaults are set, because SetCapability does nothing below
  // kStateSourceOpen; FindOptions must also have run, or there would be no option to set.
  state_ = kStateSourceOpen;
  FindOptions();
  // What the program stores best unless the user chooses otherwise: colour of 8 bits from
  // the flatbed.
  SetCapability(kCapPixelType, kPixelRgb);
  SetCapability(kCapBitDepth, 8);
  SetCapability(kCapFeeder, 0);
  return true;
}

void TwainConnection::CloseSource() {
  if (state_ < kStateSourceOpen) return;
  DisableSource();
  CancelTransfer();
  // The worker reads through handle_, so it has to be finished before the handle is closed.
  JoinWorker();
  Sane().close(handle_);
  handle_ = nullptr;
  // The option numbers and source names belong to this device; another one numbers its options
  // differently.
  options_ = OptionIds{};
  feederSource_.clear();
  flatbedSource_.clear();
  state_ = kStateManagerOpen;
}

// SANE options have no fixed numbers, so each is looked up by its well-known name and accepted
// only with a type the setters can handle. Options not found keep the default of OptionIds, and
// the accessors take a negative number as absent.
void TwainConnection::FindOptions() {
  options_ = OptionIds{};
  SANE_Int count = 0;
  // Option 0 of each SANE device holds the number of options, itself included, which is why the
  // loop starts at 1.
  const SANE_Option_Descriptor* first = Sane().getOptionDescriptor(handle_, 0);
  if (!first || first->type != SANE_TYPE_INT ||
      Sane().controlOption(handle_, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
    return;
  // Bounds the loop, whatever count the driver reports.
  count = std::clamp<SANE_Int>(count, 0, 1024);
  for (SANE_Int i = 1; i < count; ++i) {
    const SANE_Option_Descriptor* d = Sane().getOptionDescriptor(handle_, i);
    if (!d || !d->name) continue;
    const std::string name = d->name;
    int* slot = nullptr;
    if (name == SANE_NAME_SCAN_MODE && d->type == SANE_TYPE_STRING) slot = &options_.mode;
    if (name == SANE_NAME_BIT_DEPTH && d->type == SANE_TYPE_INT) slot = &options_.depth;
    if (name == SANE_NAME_SCAN_RESOLUTION &&
        (d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED))
      slot = &options_.resolution;
    if (name == SANE_NAME_SCAN_SOURCE && d->type == SANE_TYPE_STRING) slot = &options_.source;
    const bool number = d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED;
    if (number && name == SANE_NAME_SCAN_TL_X) slot = &options_.tlx;
    if (number && name == SANE_NAME_SCAN_TL_Y) slot = &options_.tly;
    if (number && name == SANE_NAME_SCAN_BR_X) slot = &options_.brx;
    if (number && name == SANE_NAME_SCAN_BR_Y) slot = &options_.bry;
    if (slot && d->size >= 1) *slot = int(i);
  }
  // The feeder is the source whose name says so; the flatbed the first other one.
  for (const std::string& source : StringChoices(options_.source)) {
    std::string lower = source;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    // "ADF Duplex" and "Automatic Document Feeder" both count as feeders, and the first in the
    // list is kept; "Flatbed" goes to the other branch. The original spelling is stored because
    // the device expects its own text back.
    if (lower.find("feeder") != std::string::npos || lower.find("adf") != std::string::npos) {
      if (feederSource_.empty()) feederSource_ = source;
    } else if (flatbedSource_.empty()) {
      flatbedSource_ = source;
    }
  }
}

// Gives the values a text option lists, or nothing when the option is absent or has no such list.
// SANE ends the list with a null pointer; no more than 256 entries are taken.
std::vector<std::string> TwainConnection::StringChoices(int option) const {
  std::vector<std::string> out;
  if (option < 0 || !handle_) return out;
  const SANE_Option_Descriptor* d = Sane().getOptionDescriptor(handle_, option);
  if (!d || d->constraint_type != SANE_CONSTRAINT_STRING_LIST || !d->constraint.string_list)
    return out;
  for (int i = 0; d->constraint.string_list[i] && i < 256; ++i)
    out.emplace_back(d->constraint.string_list[i]);
  return out;
}

bool TwainConnection::SetStringOption(int option, const std::string& value) {
  if (option < 0 || !handle_) return false;
  const SANE_Option_Descriptor* d = Sane().getOptionDescriptor(handle_, option);
  if (!d || !SANE_OPTION_IS_SETTABLE(d->cap) || d->size <= 0) return false;
  std::vector<char> buffer(std::size_t(d->size) + 1, 0);
  // The driver may read d->size bytes, so the buffer is zero-filled to more than that. At most
  // size - 1 bytes are copied to keep a terminator: with a size of 6, "Color" fits whole and a
  // longer text is cut to 5 characters.
  std::memcpy(buffer.data(), value.data(), std::min(value.size(), std::size_t(d->size) - 1));
  return Sane().controlOption(handle_, option, SANE_ACTION_SET_VALUE, buffer.data(), nullptr) ==
         SANE_STATUS_GOOD;
}

std::string TwainConnection::GetStringOption(int option) const {
  if (option < 0 || !handle_) return {};
  const SANE_Option_Descriptor* d = Sane().getOptionDescriptor(handle_, option);
  // Without a plausible size there is no telling how much the driver will write, so the option
  // reads as empty.
  if (!d || d->size <= 0 || d->size > 4096) return {};
  std::vector<char> buffer(std::size_t(d->size) + 1, 0);
  if (Sane().controlOption(handle_, option, SANE_ACTION_GET_VALUE, buffer.data(), nullptr) !=
      SANE_STATUS_GOOD)
    return {};
  return std::string(buffer.data());
}

// Sets a numeric option to the closest value its constraint allows. True means that the device
// accepted a value, not that it took exactly the one asked for.
bool TwainConnection::SetNumberOption(int option, double value) {
  if (option < 0 || !handle_) return false;
  const SANE_Option_Descriptor* d = Sane().getOptionDescriptor(handle_, option);
  // An option may be inactive under the present settings, for instance a depth that applies to
  // certain modes only; SANE does not accept a value for it then.
  if (!d || !SANE_OPTION_IS_SETTABLE(d->cap) || !SANE_OPTION_IS_ACTIVE(d->cap)) return false;
  // Fixed-point words carry 16 fraction bits, so 25.4 becomes 1664614 (25.4 x 65536, cut to a
  // whole number). Constraints are in the same unit, so clamping comes after this conversion.
  SANE_Word word = d->type == SANE_TYPE_FIXED ? SANE_FIX(value) : SANE_Word(std::lround(value));
  // Within the device's range, or its nearest listed value.
  if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
    word = std::clamp(word, d->constraint.range->min, d->constraint.range->max);
  } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list) {
    const SANE_Word* list = d->constraint.word_list;
    // The first word of the list is its length. From {3, 150, 300, 600} a wish for 400 has
    // distances 250, 100 and 200 and takes 300. On a tie the earlier entry wins, as 225 takes 150.
    const int n = std::clamp<int>(list[0], 0, 1024);
    SANE_Word best = word;
    std::int64_t bestDistance = -1;
    for (int i = 1; i <= n; ++i) {
      const std::int64_t distance = std::llabs(std::int64_t(list[i]) - word);
      if (bestDistance < 0 || distance < bestDistance) {
        best = list[i];
        bestDistance = distance;
      }
    }
    word = best;
  }
  // The local word is all the memory the driver gets, so an option holding an array is refused.
  if (d->size != SANE_Int(sizeof(SANE_Word))) return false;  // one value only
  return Sane().controlOption(handle_, option, SANE_ACTION_SET_VALUE, &word, nullptr) ==
         SANE_STATUS_GOOD;
}

// Returns -1 for an option that is absent, inactive, an array or unreadable. A reading of -1 from
// the device itself looks the same.
double TwainConnection::GetNumberOption(int option) const {
  if (option < 0 || !handle_) return -1;
  const SANE_Option_Descriptor* d = Sane().getOptionDescriptor(handle_, option);
  if (!d || d->size != SANE_Int(sizeof(SANE_Word)) || !SANE_OPTION_IS_ACTIVE(d->cap)) return -1;
  SANE_Word word = 0;
  if (Sane().controlOption(handle_, option, SANE_ACTION_GET_VALUE, &word, nullptr) !=
      SANE_STATUS_GOOD)
    return -1;
  return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(word) : double(word);
}

// Returns what the device holds afterwards rather than what was asked, so a caller can see a value
// that was refused or adjusted. During a scan nothing is set and the present value is returned.
int TwainConnection::SetCapability(Capability capability, int value) {
  if (state_ < kStateSourceOpen || IsTransferring()) return GetCapability(capability);
  switch (capability) {
    case kCapPixelType: {
      const std::vector<std::string> modes = StringChoices(options_.mode);
      auto offered = [&](const char* mode) {
        return std::find(modes.begin(), modes.end(), mode) != modes.end();
      };
      // Line art may have been made from grey at depth 1, so a change to grey or colour also has
      // to raise the depth; with one bit left, GetCapability would go on reporting grey as line
      // art.
      if (value == kPixelLineart) {
        // Line art is a mode of its own, or grey of one bit.
        if (offered(SANE_VALUE_SCAN_MODE_LINEART)) {
          SetStringOption(options_.mode, SANE_VALUE_SCAN_MODE_LINEART);
        } else if (offered(SANE_VALUE_SCAN_MODE_GRAY)) {
          SetStringOption(options_.mode, SANE_VALUE_SCAN_MODE_GRAY);
          SetNumberOption(options_.depth, 1);
        }
      } else {
        const char* mode =
            value == kPixelGray ? SANE_VALUE_SCAN_MODE_GRAY : SANE_VALUE_SCAN_MODE_COLOR;
        if (offered(mode)) SetStringOption(options_.mode, mode);
        // One bit is line art's; another type takes 8 bits.
        if (GetNumberOption(options_.depth) == 1) SetNumberOption(options_.depth, 8);
      }
      break;
    }
    case kCapBitDepth:
      if (value == 1 || value == 8 || value == 16) SetNumberOption(options_.depth, value);
      break;
    case kCapResolution:
      if (value > 0) SetNumberOption(options_.resolution, value);
      break;
    case kCapFeeder:
      // Asking for a feeder the device lacks falls through to the flatbed.
      if (value && !feederSource_.empty())
        SetStringOption(options_.source, feederSource_);
      else if (!flatbedSource_.empty())
        SetStringOption(options_.source, flatbedSource_);
      break;
  }
  return GetCapability(capability);
}

// The value is -1 when no source is open or the device does not tell.
int TwainConnection::GetCapability(Capability capability) const {
  if (state_ < kStateSourceOpen) return -1;
  switch (capability) {
    case kCapPixelType: {
      const std::string mode = GetStringOption(options_.mode);
      if (mode == SANE_VALUE_SCAN_MODE_LINEART) return kPixelLineart;
      // Mirrors SetCapability, where grey at one bit stands in for a missing line art mode.
      if (mode == SANE_VALUE_SCAN_MODE_GRAY)
        return GetNumberOption(options_.depth) == 1 ? kPixelLineart : kPixelGray;
      // Any mode other than line art and grey counts as colour, whatever the device calls it.
      return mode.empty() ? -1 : kPixelRgb;
    }
    case kCapBitDepth: {
      const double depth = GetNumberOption(options_.depth);
      return depth < 0 ? -1 : int(depth);
    }
    case kCapResolution: {
      const double dpi = GetNumberOption(options_.resolution);
      return dpi < 0 ? -1 : int(std::lround(dpi));
    }
    case kCapFeeder:
      if (options_.source < 0) return -1;
      // Compares with the very text FindOptions stored, so another feeder entry, such as a duplex
      // one, reads as 0.
      return !feederSource_.empty() && GetStringOption(options_.source) == feederSource_ ? 1 : 0;
  }
  return -1;
}

// The limits come from the ranges of the four corner options: the lowest left and top, the highest
// right and bottom. On false some sides may already have been written, so the result is to be used
// only on true.
bool TwainConnection::GetAreaLimits(Area& limits) const {
  auto range = [&](int option, double& low, double& high) {
    const SANE_Option_Descriptor* d =
        option >= 0 && handle_ ? Sane().getOptionDescriptor(handle_, option) : nullptr;
    if (!d || d->constraint_type != SANE_CONSTRAINT_RANGE || !d->constraint.range) return false;
    const bool fixed = d->type == SANE_TYPE_FIXED;
    low = fixed ? SANE_UNFIX(d->constraint.range->min) : d->constraint.range->min;
    high = fixed ? SANE_UNFIX(d->constraint.range->max) : d->constraint.range->max;
    return true;
  };
  double ignored = 0;
  return range(options_.tlx, limits.left, ignored) && range(options_.tly, limits.top, ignored) &&
         range(options_.brx, ignored, limits.right) && range(options_.bry, ignored, limits.bottom);
}

// A side the device does not report is -1.
TwainConnection::Area TwainConnection::GetArea() const {
  Area area;
  area.left = GetNumberOption(options_.tlx);
  area.top = GetNumberOption(options_.tly);
  area.right = GetNumberOption(options_.brx);
  area.bottom = GetNumberOption(options_.bry);
  return area;
}

void TwainConnection::SetArea(const Area& area) {
  // The worker has the device during a scan, so the area stays as it is.
  if (state_ < kStateSourceOpen || IsTransferring()) return;
  // Each side is fitted to its own option's range separately; nothing here compares left with
  // right or top with bottom.
  SetNumberOption(options_.tlx, area.left);
  SetNumberOption(options_.tly, area.top);
  SetNumberOption(options_.brx, area.right);
  SetNumberOption(options_.bry, area.bottom);
}

// ---------------------------------------------------------------- the scan dialog

bool TwainConnection::EnableSource() {
  if (state_ == kStateSourceOpen) {
    // A close request left from an earlier session must not end the new one after its first scan.
    closeRequested_ = false;
    if (!dialog_) dialog_ = std::make_unique<CScanDialog>(*this, parent_);
    if (dialog_->Open()) state_ = kStateSourceEnabled;
  }
  return state_ >= kStateSourceEnabled;
}

// Waits on the calling thread until the worker has finished the page it is reading. The
// TransferDone that the worker posted runs later and finds the state already lowered, which it
// leaves alone.
void TwainConnection::DisableSource() {
  if (state_ < kStateSourceEnabled) return;
  CancelTransfer();
  JoinWorker();
  if (dialog_) dialog_->Close();
  state_ = kStateSourceOpen;
}

void TwainConnection::RequestClose() {
  if (state_ < kStateSourceEnabled) return;
  if (IsTransferring()) {
    // The scan stops first; its end closes.
    closeRequested_ = true;
    CancelTransfer();
    return;
  }
  DisableSource();
  // Called last, when the dialog is closed and the state is back at source open.
  if (callback_) callback_->OnSourceClosed(pageTransferred_);
}

// ---------------------------------------------------------------- a scan

bool TwainConnection::StartTransfer() {
  // A scan can also start without the dialog, straight from an open source.
  if (state_ != kStateSourceEnabled && state_ != kStateSourceOpen) return false;
  // A worker that has ended is still joinable until it is joined, and assigning a new std::thread
  // over a joinable one terminates the program.
  JoinWorker();
  state_ = kStateTransferReady;
  lastError_.clear();
  failure_.clear();
  kept_.clear();
  pageFailed_ = false;
  // An answer given for duplicates holds for one scan at most.
  duplicateChoice_ = kAskDuplicate;
  cancel_.store(false);
  pending_.store(0);
  // The worker uses these copies, so changing the format or the parameters during a scan does not
  // touch data it is reading.
  scanFormat_ = formatId_;
  scanParams_ = encodeParams_;
  scanFeeder_ = GetCapability(kCapFeeder) == 1;
  // The encoder is loaded here, on the window's thread, before the worker encodes with it.
  scanExtension_.clear();
  if (plugins::PlugInManager* manager = plugins::Image::GetPlugInManager()) {
    int index = -1;
    manager->FindEncoderById(scanFormat_, &index);
    manager->GetEncoderExtension(scanFormat_, &scanExtension_);
  }
  if (dialog_) dialog_->SetScanning(true);
  state_ = kStateTransferring;
  worker_ = std::thread([this] { TransferImages(); });
  return true;
}

void TwainConnection::CancelTransfer() {
  if (!worker_.joinable()) return;
  // The worker stops after the page it reads and then ends the pass itself: nothing calls
  // the device from this thread while it scans. A device's pass ended while its reader
  // still runs has that reader cancelled asynchronously (SANE's reader threads allow it
  // anywhere), which may leave a lock of the allocator held for good and every later scan
  // of the process hanging.
  cancel_.store(true);
}

// Waits for the worker to return; without a started worker it does nothing.
void TwainConnection::JoinWorker() {
  if (worker_.joinable()) worker_.join();
}

int TwainConnection::GetPendingCount() const {
  // Pages encoded but not yet placed, and at least 1 during a scan for the page under way: 0
  // pending reads as 1, 3 as 3.
  return IsTransferring() ? std::max(1, pending_.load()) : 0;
}

// Runs on the worker thread. Each round starts a page, reads it, turns it into a bitmap and
// encodes it; a flatbed makes one round, a feeder goes on until it is empty. It shows no window
// itself: pages and the final error are posted to the window's thread.
void TwainConnection::TransferImages() {
  const SaneCalls& sane = Sane();
  std::string error;
  int pages = 0;
  const std::string& extension = scanExtension_;
  while (!cancel_.load()) {
    const SANE_Status started = sane.start(handle_);
    // An empty feeder is the normal end after at least one page. Before the first page it falls
    // through to the error below, so the user hears that nothing was loaded.
    if (started == SANE_STATUS_NO_DOCS && pages > 0) break;  // the feeder's end
    if (started == SANE_STATUS_CANCELLED) break;
    if (started != SANE_STATUS_GOOD) {
      error = foundation::FormatResString(kStringScanFailed, StatusText(started).c_str());
      break;
    }
    ScanFrame frame;
    std::string detail;
    const unsigned failure = ReadScanFrame(sane, handle_, frame, detail);
    // Looked at before the failure, so a page that breaks off because of the stop is not reported
    // as an error.
    if (cancel_.load()) break;
    if (failure) {
      error = foundation::FormatResString(failure, detail.c_str());
      break;
    }
    imaging::Dib dib;
    if (!ScanFrameToDib(frame, dib)) {
      error = foundation::FormatResString(kStringUnsupportedFrame);
      break;
    }
    frame.bytes = {};
    std::string temporary;
    if (!foundation::MakeTempFileName(temporary, "zav")) {
      error = foundation::FormatResString(kStringCannotSavePage, std::strerror(errno));
      break;
    }
    std::string named = temporary;
    const std::size_t dot = named.rfind('.');
    // Only a dot in the last path component is an extension: "/tmp/zav1.tmp" loses ".tmp", while
    // "/tmp/a.d/zav1" stays whole.
    if (dot != std::string::npos && named.find('/', dot) == std::string::npos) named.resize(dot);
    named += "." + (extension.empty() ? std::string("tmp") : extension);
    // If the rename fails the page is encoded under the temporary name; PlacePage gives the target
    // its extension regardless.
    if (named != temporary && ::rename(temporary.c_str(), named.c_str()) != 0) named = temporary;
    const int encoded = plugins::EncodeDibToFile(dib, scanFormat_,
                                                 scanParams_.empty() ? nullptr : scanParams_.data(),
                                                 named.c_str(), nullptr, nullptr);
    if (encoded != 0) {
      ::unlink(named.c_str());
      error = foundation::FormatResString(kStringCannotSavePage,
                                          ("encoder " + std::to_string(encoded)).c_str());
      break;
    }
    ++pages;
    // Counted before posting, because PlacePage may run at once and subtracts one.
    pending_.fetch_add(1);
    ui::PostToUiThread(context_.get(), [this, named] { PlacePage(named); });
    if (!scanFeeder_) break;
  }
  // The page was read to its end (its reader is done): the pass ends here, once.
  sane.cancel(handle_);
  // Posted after the pages, and on every way out of the loop, since TransferDone is what leaves
  // the transferring state. The error is copied, as the local ends with this thread.
  ui::PostToUiThread(context_.get(), [this, error] { TransferDone(error); });
}

// Runs on the window's thread, once for each encoded page. The page ends up in the target folder,
// is deleted at the user's choice to skip it, or stays at its temporary path and is listed in
// kept_.
void TwainConnection::PlacePage(const std::string& temporary) {
  pending_.fetch_sub(1);
  if (pageFailed_) {
    // The scan was stopped at an earlier page: this one stays where it was encoded.
    kept_.push_back(temporary);
    return;
  }
  std::string extension;
  if (plugins::PlugInManager* manager = plugins::Image::GetPlugInManager())
    manager->GetEncoderExtension(formatId_, &extension);
  DirEntryRefCountPtr item = hub_ ? hub_->LookupItem(temporary) : DirEntryRefCountPtr();
  const std::string fallback = ScanDateTimeName();
  std::string name;
  ExpandAcquireNameTemplate(nameTemplate_, name, item, pageCounter_, fallback);
  // Advances before the outcome is known, so a skipped or failed page uses up its number too.
  ++pageCounter_;
  if (name.empty() || name == " ") name = fallback;
  std::string folder = targetFolder_;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // Folder "/home/scans/" with name "Page 3" and extension "jpg" gives "/home/scans/Page 3.jpg".
  std::string target = folder + "/" + name + (extension.empty() ? "" : "." + extension);
  bool cancel = false, skip = false;
  const bool go = ResolveDuplicateFileName(
      duplicateChoice_, target,
      [this] { return AskDuplicateName(dialog_ ? dialog_.get() : parent_); }, cancel, skip);
  if (go && skip) {
    ::unlink(temporary.c_str());
    // A skipped page counts as transferred, because the device did deliver it.
    pageTransferred_ = true;
    return;
  }
  int error = 0;
  // Error stays 0 when the user declined, so the message then names only the target; after a
  // failed move it adds the system's reason. A file that appeared at the target since the
  // duplicate check shows up here as EEXIST.
  if (!go || (error = MoveFileNoReplace(temporary, target)) != 0) {
    // The page stays where it was encoded; the scan stops and the user hears where it is.
    pageFailed_ = true;
    // Pages the worker has already posted still arrive after this; pageFailed_ sends them to the
    // branch at the top.
    CancelTransfer();
    failure_ = foundation::FormatResString(
        kStringCannotSavePage,
        (target + (error ? std::string(": ") + std::strerror(error) : std::string())).c_str());
    kept_.push_back(temporary);
    platform::DebugTrace("scan: page kept at %s\n", temporary.c_str());
    return;
  }
  pageTransferred_ = true;
  produced_.push_back(target);
}

void TwainConnection::TransferDone(const std::string& error) {
  // This is the last thing the worker posts, so the wait is short.
  JoinWorker();
  // The failure to place a page is the cause, and the worker's own error at most a consequence, so
  // it takes precedence.
  lastError_ = pageFailed_ ? failure_ : error;
  // PlacePage sets cancel_ as well when it fails, so the flag alone does not prove that the user
  // stopped the scan.
  if (cancel_.load() && !pageFailed_) lastError_.clear();  // the user's own stop
  if (!kept_.empty()) {
    std::string list;
    for (const std::string& path : kept_) list += "\n" + path;
    // Appended to whatever error there is, so the user learns where the pages left behind can be
    // found.
    lastError_ += "\n" + foundation::FormatResString(kStringPagesKept, list.c_str());
    kept_.clear();
  }
  // A scan stopped by closing the device has left the states already.
  if (state_ >= kStateTransferReady)
    state_ = dialog_ && dialog_->IsOpen() ? kStateSourceEnabled : kStateSourceOpen;
  if (dialog_) dialog_->SetScanning(false);
  if (!lastError_.empty()) ShowError(lastError_);
  if (transferEnded_) transferEnded_();
  // Carries out a RequestClose that came during the scan. It comes last, so the error box has been
  // shown over the dialog before that closes.
  if (closeRequested_) {
    closeRequested_ = false;
    DisableSource();
    if (callback_) callback_->OnSourceClosed(pageTransferred_);
  }
}

void TwainConnection::ShowError(const std::string& text) {
  // The box belongs to the dialog while it is open, and otherwise to the window given to
  // OpenSourceManager.
  QWidget* owner = dialog_ && dialog_->IsOpen() ? static_cast<QWidget*>(dialog_.get()) : parent_;
  ui::MessageBox(owner, text, {}, ui::MB_ICONERROR);
}

// Hands over each placed file once: the paths are appended to the caller's list and then forgotten
// here.
void TwainConnection::TakeFiles(std::vector<std::string>& out) {
  out.insert(out.end(), produced_.begin(), produced_.end());
  produced_.clear();
}

}  // namespace acquire
