/*
 * Reads a packaged slide show back from a file and turns it into the show the engine plays. Open
 * checks the settings record, settles whether music comes next and lets ReadSlides walk the
 * remaining entries, while ExtractSound copies each sound to a temporary file. MakeShow then
 * combines the shared settings with each slide's texts. Pictures stay in the package and are
 * decoded on request through a shared handle, but sounds are passed on as paths, so this object
 * must outlive the playing of its show.
 */
#include "create/player/show_package.h"

#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <algorithm>
#include <cstring>

#include "platform/folders.h"

namespace create {

namespace {

// The stored name counts its closing zero, so "Audio" matches an entry with nameLength 6; a longer
// name that merely begins with the text does not match.
bool NameIs(const PackageEntry& entry, const char* text) {
  const std::size_t length = std::strlen(text) + 1;
  return entry.nameLength == length && std::memcmp(entry.name.get(), text, length) == 0;
}

PlayerCaption Caption(const TextLooks& looks, const std::string& text) {
  PlayerCaption caption;
  caption.text = text;
  caption.useBackground = looks.useBackground != 0;
  caption.background = looks.background;
  caption.textColor = looks.color;
  caption.align = int(looks.align);
  caption.font = looks.font;
  return caption;
}

// The entry's JPEG, decoded at most `box` large (the decoder reduces it while it reads).
QImage DecodePicture(PackageFile& package, int entry, QSize box) {
  std::vector<std::uint8_t> bytes;
  // An entry that cannot be read within the limit of 256 MiB gives a null image, and the show goes
  // on.
  if (!package.ReadEntryData(entry, bytes, ShowPackage::kLargestPicture)) return {};
  QByteArray data(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
  // The buffer reads from `data` without copying it, so `data` has to stay alive until the picture
  // is decoded.
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "jpeg");
  const QSize size = reader.size();
  if (!box.isEmpty() && size.isValid() &&
      (size.width() > box.width() || size.height() > box.height()))
    reader.setScaledSize(size.scaled(box, Qt::KeepAspectRatio));
  return reader.read();
}

}  // namespace

ShowPackage::~ShowPackage() {
  for (const std::string& path : madeFiles_) ::unlink(path.c_str());
}

// Nothing here empties slides_ first, so one object is meant to open one file.
bool ShowPackage::Open(const std::string& path, std::string& error) {
  package_ = std::make_shared<PackageFile>();
  if (!package_->Open(path, false)) {
    error = "the file holds no readable slide show (" + std::to_string(package_->GetError()) + ")";
    return false;
  }
  const PackageEntry* first = package_->GetEntry(0);
  std::vector<std::uint8_t> record;
  if (!first || !NameIs(*first, kGlobalPropertiesEntry) ||
      !package_->ReadEntryData(0, record, GlobalProperties::kSize)) {
    error = "the file holds no slide show";
    return false;
  }
  const auto properties = GlobalProperties::FromBytes(record);
  if (!properties) {
    error = "the show's settings are damaged";
    return false;
  }
  properties_ = *properties;
  // The music, when the show has one, stands before the first slide, which an "Audio" entry
  // follows.
  int next = 1;
  // With music the entries run settings, music, picture, "Audio", so entry 2 is a picture. Without
  // it they run settings, picture, "Audio", so an "Audio" at entry 2 shows that entry 1 is already
  // the first slide, whatever the sound mode says.
  const PackageEntry* second = package_->GetEntry(2);
  if (properties_.soundMode != 0 && package_->GetEntry(1) &&
      !(second && NameIs(*second, kAudioEntry))) {
    if (!ExtractSound(1, music_, error)) return false;
    next = 2;
  }
  return ReadSlides(next, error);
}

// A slide takes two entries, or three with a sound: when the first slide at entry 1 has a sound,
// the second begins at entry 4. The first fault ends the walk.
bool ShowPackage::ReadSlides(int first, std::string& error) {
  const int count = package_->GetCount();
  for (int at = first; at < count;) {
    Slide slide;
    const PackageEntry* picture = package_->GetEntry(at);
    // The slide's texts and transition are packed into the name of its picture entry.
    const auto texts = SlideEntryHeader::FromBytes(picture->Name());
    const PackageEntry* audio = package_->GetEntry(at + 1);
    std::vector<std::uint8_t> flagBytes;
    if (!texts || !audio || !NameIs(*audio, kAudioEntry) ||
        !package_->ReadEntryData(at + 1, flagBytes, 4)) {
      error = "slide " + std::to_string(slides_.size() + 1) + " is damaged";
      return false;
    }
    const auto hasSound = AudioFlagFromBytes(flagBytes);
    if (!hasSound) {
      error = "slide " + std::to_string(slides_.size() + 1) + " is damaged";
      return false;
    }
    if (*hasSound && at + 2 >= count) {
      error = "the sound of slide " + std::to_string(slides_.size() + 1) + " is missing";
      return false;
    }
    slide.texts = *texts;
    slide.picture = at;
    at += 2;
    if (*hasSound) {
      if (!ExtractSound(at, slide.sound, error)) return false;
      ++at;
    }
    // Added only when complete, which is why the messages above number the slide in hand as size()
    // + 1.
    slides_.push_back(std::move(slide));
  }
  if (slides_.empty()) {
    error = "the show has no slides";
    return false;
  }
  return true;
}

bool ShowPackage::ExtractSound(int entry, std::string& path, std::string& error) {
  path = platform::MakeTempFile("sls", ".wma");
  if (path.empty()) {
    error = "no temporary file can be made for a sound";
    return false;
  }
  // Noted before the copy, so the destructor also removes a file whose copy failed halfway.
  madeFiles_.push_back(path);
  if (!package_->CopyEntryToFile(entry, path)) {
    error = "a sound cannot be read";
    return false;
  }
  return true;
}

PlayerShow ShowPackage::MakeShow(bool screenSaver) const {
  PlayerShow show;
  show.background = properties_.background;
  // Capped at one day, 86,400,000 ms. A larger DWORD could turn negative as an int.
  show.delayMs = int(std::min<DWORD>(properties_.slideTimeMs, 24u * 3600 * 1000));
  show.transitionQuality = int(std::min<DWORD>(properties_.quality, 25));
  show.manualAdvance = properties_.manualAdvance != 0;
  show.repeat = properties_.repeat != 0;
  show.stretchImages = properties_.stretchImages != 0;
  show.autoHideControlBar = properties_.autoHide != 0;
  show.screenSaver = screenSaver || properties_.screenSaver != 0;
  show.backgroundSound = music_;
  // Played once in mode 2; looped under the slides otherwise.
  show.loopBackgroundSound = properties_.soundMode != 2;
  // Each picture function holds its own share of the package, which keeps the entries readable for
  // as long as the show exists.
  const std::shared_ptr<PackageFile> package = package_;
  for (const Slide& from : slides_) {
    PlayerSlide slide;
    const int entry = from.picture;
    slide.picture = [package, entry](QSize box) { return DecodePicture(*package, entry, box); };
    slide.header = Caption(properties_.header, from.texts.header);
    slide.footer = Caption(properties_.footer, from.texts.footer);
    slide.caption = Caption(properties_.caption, from.texts.caption);
    slide.transition = from.texts.transition;
    slide.soundFile = from.sound;
    show.slides.push_back(std::move(slide));
  }
  return show;
}

}  // namespace create
