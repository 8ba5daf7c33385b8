#pragma once
// A tag of the movie: it writes its whole self, header included, into the movie's buffer.
// Every tag writes its body into a buffer of its own first, so the header carries the exact
// length (spliced bytes included) before the body.
#include <cstdint>

#include "create/swf/flash_buffer.h"

namespace create {

class FlashTag {
 public:
  virtual ~FlashTag() = default;
  virtual void Write(FlashBuffer& out) const = 0;
  // Only the ShowFrame tag answers true: the movie counts its frames by it.
  virtual bool IsShowFrame() const { return false; }
};

// A tag that defines a character (a shape, a bitmap, a button) under its id.
class FlashCharacterTag : public FlashTag {
 public:
  explicit FlashCharacterTag(std::uint16_t id) : id_(id) {}
  std::uint16_t GetId() const { return id_; }

 private:
  std::uint16_t id_;
};

// The header for `body` (code and length), then the body itself, into `out`.
inline void WriteTag(FlashBuffer& out, int code, FlashBuffer& body) {
  body.Align();
  out.WriteTagHeader(code, body.Length(), &body);
}

}  // namespace create
