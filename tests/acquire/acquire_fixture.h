#pragma once
// What the acquire tests share: a camera card's folder tree made by the real tools
// (ImageMagick, exiftool), the card put on a small tmpfs or on a FAT image (mkfs.vfat, mtools)
// mounted in the test's own mount namespace, and a window's hub over a catalog of the test's
// own with the bundled plug-ins.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sane/sane.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/settings/options.h"
#include "browser_window_fixture.h"
#include "test_env.h"

namespace acquire_test {

namespace fs = std::filesystem;

// What `command` prints, without its last line break.
inline std::string Shell(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  std::array<char, 512> buffer{};
  while (std::fgets(buffer.data(), int(buffer.size()), pipe)) out += buffer.data();
  ::pclose(pipe);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

inline int Run(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str());
}

// scanimage of SANE's test device with `arguments`, for a reference scan. That device's reader
// thread can deadlock in the C library as it ends, leaving scanimage waiting for it for ever:
// each try is bounded and a hung one is tried again; answers scanimage's exit code.
inline int Scanimage(const std::string& arguments) {
  int code = 0;
  for (int tries = 0; tries < 3; ++tries) {
    const int status = std::system(
        ("timeout --kill-after=5 20 scanimage -d test:0 " + arguments + " >/dev/null 2>&1")
            .c_str());
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code != 124 && code != 137) break;
  }
  return code;
}

inline std::string Quoted(const fs::path& path) {
  std::string out = "'";
  for (char c : path.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// exiftool's number for a tag; empty when the file has none.
inline std::string Exif(const fs::path& path, const std::string& tag) {
  return Shell("exiftool -n -s3 -" + tag + " " + Quoted(path));
}

// The stored pixels of a JPEG as djpeg decodes them (without regard to its orientation).
inline std::string Pixels(const fs::path& path) {
  return Shell("djpeg -pnm " + Quoted(path) + " | md5sum");
}

// What jpegtran makes of a JPEG's pixels with `args`.
inline std::string JpegtranPixels(const fs::path& source, const std::string& args,
                                  const fs::path& scratch) {
  const fs::path out = scratch / ("jpegtran-" + std::to_string(::getpid()) + ".jpg");
  Shell("jpegtran " + args + " -outfile " + Quoted(out) + " " + Quoted(source));
  return Pixels(out);
}

// The pictures of a camera card, by their path below its root.
struct CardPicture {
  const char* path;
  int orientation;  // 0: no tag
  bool companion;   // a ".THM" beside it
};
inline constexpr CardPicture kCardPictures[] = {
    {"DCIM/100PHOTO/PICT0001.JPG", 0, true},
    {"DCIM/100PHOTO/PICT0002.JPG", 6, false},
    {"DCIM/100PHOTO/PICT0003.JPG", 8, false},
    {"DCIM/100PHOTO/PICT0004.JPG", 0, true},
    {"DCIM/100PHOTO/PICT0005.JPG", 0, false},
    // Outside the camera file system: no companion. Upper case, as cameras and FAT's short
    // names write it.
    {"HOLIDAY.JPG", 0, false},
};
inline constexpr int kCardPictureCount = int(std::size(kCardPictures));
// What else lies on the card: not pictures.
inline constexpr const char* kCardOthers[] = {"NOTES.TXT"};

// Makes the card's tree in `folder`: 64 x 48 JPEGs (whole 16-pixel blocks, so a lossless
// turn keeps every pixel) with their own content, an EXIF thumbnail and, where asked, the
// orientation; the ".THM" companions; a text file.
inline void MakeCardTree(const fs::path& folder) {
  int seed = 1;
  for (const CardPicture& picture : kCardPictures) {
    const fs::path path = folder / picture.path;
    fs::create_directories(path.parent_path());
    ASSERT_EQ(Run("convert -size 64x48 -seed " + std::to_string(seed++) +
                  " plasma:fractal -quality 92 " + Quoted(path)),
              0)
        << path;
    const fs::path thumb = folder / ".thumb.jpg";
    ASSERT_EQ(Run("convert " + Quoted(path) + " -resize 32x24! " + Quoted(thumb)), 0);
    std::string tags = "'-ThumbnailImage<=" + thumb.string() + "'";
    if (picture.orientation) tags += " -Orientation#=" + std::to_string(picture.orientation);
    ASSERT_EQ(Run("exiftool -q -overwrite_original -Make=Zav " + tags + " " + Quoted(path)), 0);
    if (picture.companion) fs::copy_file(thumb, fs::path(path).replace_extension(".THM"));
    fs::remove(thumb);
  }
  for (const char* other : kCardOthers) picora::test::WriteFile(folder / other, "not a picture");
}

// A file system mounted for one test, taken down at its end.
class Mount {
 public:
  Mount() = default;
  ~Mount() { Unmount(); }
  Mount(const Mount&) = delete;
  Mount& operator=(const Mount&) = delete;

  // A tmpfs of `size` ("8m") at `at`; false (with a reason) when none can be mounted here.
  bool Tmpfs(const fs::path& at, const std::string& size) {
    fs::create_directories(at);
    const std::string options = "size=" + size;
    if (::mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      reason = std::strerror(errno);
      return false;
    }
    at_ = at;
    return true;
  }
  // A FAT image made by mkfs.vfat of `tree`'s files (copied in by mtools), mounted at `at` by
  // the kernel's FAT driver, else by fusefat. `volumeId` ("1A2B3C4D") is the volume's serial
  // when given.
  bool FatImage(const fs::path& tree, const fs::path& image, const fs::path& at,
                const std::string& volumeId = {}) {
    fs::create_directories(at);
    const std::string id = volumeId.empty() ? std::string() : " -i " + volumeId;
    if (Run("mkfs.vfat -C" + id + " -n CARD " + Quoted(image) + " 8192") != 0) {
      reason = "mkfs.vfat failed";
      return false;
    }
    for (const auto& entry : fs::directory_iterator(tree))
      if (Run("mcopy -s -i " + Quoted(image) + " " + Quoted(entry.path()) + " ::/") != 0) {
        reason = "mcopy failed";
        return false;
      }
    if (Run("mount -o loop " + Quoted(image) + " " + Quoted(at)) == 0) {
      at_ = at;
      return true;
    }
    if (Run("fusefat -o rw+ " + Quoted(image) + " " + Quoted(at)) == 0) {
      at_ = at;
      fuse_ = true;
      return true;
    }
    reason = "neither the kernel nor fusefat mounts a FAT image here";
    return false;
  }
  // The mounted file system read-only from now on.
  bool MakeReadOnly() {
    if (at_.empty() ||
        ::mount(nullptr, at_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
      reason = std::strerror(errno);
      return false;
    }
    return true;
  }
  void Unmount() {
    if (at_.empty()) return;
    if (fuse_)
      Run("fusermount -u -z " + Quoted(at_));
    else
      ::umount2(at_.c_str(), MNT_DETACH);
    at_.clear();
  }
  const fs::path& At() const { return at_; }

  std::string reason;

 private:
  fs::path at_;
  bool fuse_ = false;
};

// SANE's "test" device, loaded for good: SANE unloads its devices at sane_exit, and the leak
// checker can then name no frame of what the device keeps (see tests/support/lsan.supp).
inline void KeepSaneTestBackendLoaded() {
  static const bool loaded = [] {
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<void*>(&sane_init), &info) || !info.dli_fname) return false;
    const fs::path backend = fs::path(info.dli_fname).parent_path() / "sane" / "libsane-test.so.1";
    return ::dlopen(backend.c_str(), RTLD_NOW | RTLD_NODELETE) != nullptr;
  }();
  (void)loaded;
}

// The names in a folder (hidden ones too), sorted.
inline std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace acquire_test
