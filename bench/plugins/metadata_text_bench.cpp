// The texts of a photograph's metadata: every caption item of an EXIF JPEG tagged by exiftool
// turned into its text, and a Canon maker note decoded into setting names and values, beside
// libexiv2 parsing the same files and printing every value it found (the peer).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exiv2/exiv2.hpp>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "browse/maker_note.h"
#include "plugins/image/image.h"
#include "plugins/image/metadata.h"
#include "plugins/plugin_manager.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string Fixture(const char* name) {
  return std::string(PICORA_SOURCE_DIR) + "/tests/data/metadata/" + name;
}

void Put16(Bytes& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A Canon maker note as cameras write it: camera settings and shot information arrays, the
// image type, firmware, image number, owner and serial number; offsets from the TIFF header.
Bytes CanonNote(uint32_t noteOffset) {
  struct Entry {
    uint16_t tag, type;
    uint32_t count;
    Bytes values;
  };
  auto shorts = [](uint16_t tag, std::vector<uint16_t> v) {
    Bytes b(v.size() * 2);
    std::memcpy(b.data(), v.data(), b.size());
    return Entry{tag, PI_TYPE_SHORT, uint32_t(v.size()), b};
  };
  auto ascii = [](uint16_t tag, std::string t) {
    return Entry{tag, PI_TYPE_ASCII, uint32_t(t.size() + 1), Bytes(t.begin(), t.end() + 1)};
  };
  auto longValue = [](uint16_t tag, uint32_t v) {
    Bytes b(4);
    std::memcpy(b.data(), &v, 4);
    return Entry{tag, PI_TYPE_LONG, 1, b};
  };
  std::vector<uint16_t> settings(46, 0), shots(34, 0);
  settings[0] = 92;
  settings[1] = 2, settings[2] = 0, settings[4] = 1, settings[7] = 1, settings[10] = 0;
  settings[11] = 1, settings[16] = 17, settings[17] = 3, settings[19] = 0x3001, settings[20] = 1;
  shots[0] = 68;
  shots[7] = 0, shots[15] = 0xFFF4;
  const std::vector<Entry> entries = {shorts(1, settings),
                                      shorts(4, shots),
                                      ascii(6, "Canon EOS test JPEG"),
                                      ascii(7, "Firmware Version 1.0.9"),
                                      longValue(8, 1001234),
                                      ascii(9, "Photographer"),
                                      longValue(12, 0x00A21234)};
  Bytes note(2 + 12 * entries.size() + 4, 0);
  Put16(note, 0, uint32_t(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    const size_t at = 2 + 12 * i;
    Put16(note, at, e.tag);
    Put16(note, at + 2, e.type);
    Put32(note, at + 4, e.count);
    if (e.values.size() <= 4) {
      std::memcpy(note.data() + at + 8, e.values.data(), e.values.size());
    } else {
      Put32(note, at + 8, noteOffset + uint32_t(note.size()));
      note.insert(note.end(), e.values.begin(), e.values.end());
      if (note.size() % 2) note.push_back(0);
    }
  }
  return note;
}

// The plain fixture picture with an EXIF block holding Make "Canon" and the note.
std::string WriteCanonJpeg() {
  const std::string make = "Canon";
  Bytes tiff(8 + 2 + 24 + 4, 0);
  tiff[0] = tiff[1] = 'I';
  Put16(tiff, 2, 42);
  Put32(tiff, 4, 8);
  const size_t makeAt = tiff.size();
  tiff.insert(tiff.end(), make.begin(), make.end());
  tiff.push_back(0);
  if (tiff.size() % 2) tiff.push_back(0);
  const size_t exifAt = tiff.size();
  tiff.resize(exifAt + 18, 0);
  const size_t noteAt = tiff.size();
  const Bytes note = CanonNote(uint32_t(noteAt));
  Put16(tiff, 8, 2);
  Put16(tiff, 10, 271), Put16(tiff, 12, PI_TYPE_ASCII), Put32(tiff, 14, uint32_t(make.size() + 1));
  Put32(tiff, 18, uint32_t(makeAt));
  Put16(tiff, 22, 34665), Put16(tiff, 24, PI_TYPE_LONG), Put32(tiff, 26, 1);
  Put32(tiff, 30, uint32_t(exifAt));
  Put16(tiff, exifAt, 1);
  Put16(tiff, exifAt + 2, 37500), Put16(tiff, exifAt + 4, PI_TYPE_UNDEFINED);
  Put32(tiff, exifAt + 6, uint32_t(note.size())), Put32(tiff, exifAt + 10, uint32_t(noteAt));
  tiff.insert(tiff.end(), note.begin(), note.end());

  const std::string plain = ReadAll(Fixture("plain.jpg"));
  std::string segment("Exif\0\0", 6);
  segment.append(tiff.begin(), tiff.end());
  const size_t length = segment.size() + 2;
  std::string jpeg = plain.substr(0, 2) + "\xff\xe1";
  jpeg += char(length >> 8);
  jpeg += char(length & 0xFF);
  jpeg += segment + plain.substr(2);
  const char* tmp = std::getenv("TMPDIR");
  const std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/picora-bench-canon.jpg";
  std::ofstream(path, std::ios::binary) << jpeg;
  return path;
}

// The plug-in manager every Image of this process uses.
void Host() {
  static plugins::MemorySettingsStore store;
  static std::unique_ptr<plugins::PlugInManager> manager = [] {
    auto m = std::make_unique<plugins::PlugInManager>(&store);
    plugins::InitRecord record;
    record.applicationFolder =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    record.quiet = true;
    m->Initialize(record);
    m->RegisterPlugIns(-1);
    plugins::Image::SetPlugInManager(m.get());
    return m;
  }();
}

const std::string& CanonPath() {
  static const std::string path = WriteCanonJpeg();
  return path;
}

// Ours: the decoded page's items (cached with the page) turned into the texts a caption shows.
void BM_OurCaptionTexts(benchmark::State& state) {
  Host();
  plugins::Image image(Fixture("exif.jpg").c_str());
  plugins::Metadata* metadata = image.GetMetadata(0);
  if (!metadata) throw std::runtime_error("no metadata in exif.jpg");
  // Every item, as the caption and properties lines ask for each of them.
  std::vector<uint16_t> tags;
  for (uint32_t tag = 0; tag < 65536; ++tag)
    if (metadata->Find(uint16_t(tag))) tags.push_back(uint16_t(tag));
  for (auto _ : state) {
    size_t bytes = 0;
    for (uint16_t tag : tags) bytes += metadata->Find(tag)->FormatText().size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(tags.size()));
}
BENCHMARK(BM_OurCaptionTexts)->MeasureProcessCPUTime();

// Ours: the Canon note's settings from the codec's parsed entries.
void BM_OurMakerNote(benchmark::State& state) {
  Host();
  plugins::Image image(CanonPath().c_str());
  plugins::Metadata* metadata = image.GetMetadata(0);
  plugins::MetadataBlockList* blocks = image.GetEmbeddedData(0);
  if (!metadata || !blocks) throw std::runtime_error("no maker note in the Canon picture");
  for (auto _ : state) {
    std::vector<std::string> names, values;
    if (!browse::DecodeMakerNote(*metadata, *blocks, names, values))
      state.SkipWithError("the note gave no settings");
    benchmark::DoNotOptimize(values.data());
  }
}
BENCHMARK(BM_OurMakerNote)->MeasureProcessCPUTime();

// The peer: libexiv2 parses the file (its maker note included) and prints every value.
void Exiv2ParseAndPrint(benchmark::State& state, const std::string& path) {
  Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
  const std::string bytes = ReadAll(path);
  for (auto _ : state) {
    auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(bytes.data()),
                                           long(bytes.size()));
    image->readMetadata();
    size_t printed = 0;
    for (const Exiv2::Exifdatum& datum : image->exifData()) printed += datum.print().size();
    benchmark::DoNotOptimize(printed);
  }
}
void BM_PeerExiv2CaptionFile(benchmark::State& state) {
  Exiv2ParseAndPrint(state, Fixture("exif.jpg"));
}
BENCHMARK(BM_PeerExiv2CaptionFile)->MeasureProcessCPUTime();
void BM_PeerExiv2CanonFile(benchmark::State& state) {
  Exiv2ParseAndPrint(state, CanonPath());
}
BENCHMARK(BM_PeerExiv2CanonFile)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
