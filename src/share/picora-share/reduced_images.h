#pragma once
// The reduced copies the pages show (thumbnails and the picture pages' images): made once
// from the picture file, as JPEG, and kept in a cache bounded by bytes and by age. A copy is
// made again when its file changed. Several requests for the same copy make it once; at most
// a few are made at the same time, so a burst of large pictures cannot take all memory.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace picora_share {

struct ReducedImageRequest {
  std::string path;  // the picture file, opened only by the caller's check
  int maxWidth = 0;
  int maxHeight = 0;
  int quality = 80;
};

class ReducedImages {
 public:
  // `lifetime` zero keeps a copy until the budget needs its room.
  ReducedImages(std::size_t byteBudget, std::chrono::minutes lifetime, int parallelDecodes);

  // The JPEG bytes, or null when the file is no picture that can be read.
  std::shared_ptr<const std::string> Get(const ReducedImageRequest& request);

  // Decodes and reduces one picture, without the cache.
  static std::shared_ptr<const std::string> Make(const ReducedImageRequest& request);

 private:
  using Clock = std::chrono::steady_clock;
  struct Entry {
    std::shared_ptr<const std::string> bytes;
    Clock::time_point made;
    std::list<std::string>::iterator age;
    bool ready = false;
  };
  void Trim();

  std::size_t budget_;
  std::chrono::minutes lifetime_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::unordered_map<std::string, Entry> entries_;
  std::list<std::string> byAge_;  // least recently used first
  std::size_t bytes_ = 0;
  int freeDecodes_;
};

}  // namespace picora_share
