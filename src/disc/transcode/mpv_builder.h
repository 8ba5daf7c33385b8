#pragma once
// The MPV album of a disc: the manifest "album.pvm" that lists the disc's stills, songs and
// videos with a thumbnail for each still and video, and the thumbnails in the builder's
// folder "MPV". The disc build feeds the builder the disc's files with their paths on the
// disc, has it write, and adds its output to the disc.
//
// Every id the builders of a process give is new (a process-wide counter), so albums made one
// after another, or files from different folders, never share one.
#include <cstdio>
#include <string>
#include <vector>

#include "model/item_fwd.h"

namespace disc {

class CMPVBuilder {
 public:
  struct CMPVFile {
    int referenced = 0;  // listed by the album: only these go into the asset list
    DirEntryRefCountPtr item;
    std::string path;  // on the disc, as its "LastURL"
    int id = 0;
    int kind = 0;  // kStill, kAudio, kVideo or kOther

    // "Still", "Audio", "Video"; empty for other kinds.
    const char* GetElementName() const;
    // "StillRef", "AudioRef", "VideoRef"; empty for other kinds.
    const char* GetRefElementName() const;
  };
  enum Kind : int { kOther = 0, kStill = 1, kAudio = 2, kVideo = 3 };

  // The builder's folder is `tempFolder`/"MPV", emptied (made anew).
  explicit CMPVBuilder(const std::string& tempFolder);
  virtual ~CMPVBuilder();
  CMPVBuilder(const CMPVBuilder&) = delete;
  CMPVBuilder& operator=(const CMPVBuilder&) = delete;

  // Appends the folder to `paths`, the caller's list of what it deletes when done.
  void RegisterFolder(std::vector<std::string>& paths) const;
  void SetCreator(const std::string& text) { creator_ = text; }
  void SetDescription(const std::string& text) { description_ = text; }
  void SetTitle(const std::string& text) { title_ = text; }
  // Adds a file with its path on the disc; always 1.
  int AddFile(const DirEntryRefCountPtr& item, const std::string& discPath);
  static int ClassifyFile(const CMPVFile& file);
  // Writes the manifest to `path` (replacing it) and the thumbnails into the folder; 1, or 0
  // when the manifest cannot be created.
  int WriteManifest(const std::string& path);
  std::string GetFolder() const { return folder_; }
  const std::vector<CMPVFile>& Files() const { return files_; }

  // The current time in UTC as "YYYY-MM-DDThh:mm:ssZ".
  static std::string FormatUtcNow();

 protected:
  virtual void WriteAlbum(std::FILE* file);
  virtual void WriteAssetList(std::FILE* file);
  virtual void WriteAsset(std::FILE* file, const CMPVFile& record);
  // Makes the thumbnail "th%.6X.jpg" of `record` in the folder; false when none can be made.
  bool WriteThumbnail(const CMPVFile& record, const std::string& name);

 private:
  std::vector<CMPVFile> files_;
  std::string creator_, description_, title_;
  std::string folder_;
};

// Writes the MPV player page (the program's HTML application that shows "album.pvm" beside
// it) to `path`; 1, or 0 when it cannot be written.
int WritePlayerPage(const std::string& path);

// printf into `file` through a buffer of exactly the needed length; the bytes written.
int WriteFormatted(std::FILE* file, const char* format, ...) __attribute__((format(printf, 2, 3)));

// `text` (UTF-8) as XML character data or a quoted attribute value: markup characters as
// references, characters XML does not allow dropped, broken UTF-8 as U+FFFD.
std::string XmlEscape(const std::string& text);

}  // namespace disc
