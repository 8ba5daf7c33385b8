#pragma once
// The tags that drive the movie: ShowFrame ends a frame; SetBackgroundColor; PlaceObject2 and
// RemoveObject2 change the display list; FrameLabel names a frame; DoAction runs actions.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "create/swf/flash_actions.h"
#include "create/swf/flash_records.h"
#include "create/swf/flash_tag.h"

namespace create {

// The format's tag codes.
enum FlashTagCode : int {
  kTagEnd = 0,
  kTagShowFrame = 1,
  kTagDefineShape = 2,
  kTagSetBackgroundColor = 9,
  kTagDoAction = 12,
  kTagDefineBitsJpeg2 = 21,
  kTagPlaceObject2 = 26,
  kTagRemoveObject2 = 28,
  kTagDefineShape3 = 32,
  kTagDefineButton2 = 34,
  kTagFrameLabel = 43,
};

class FlashShowFrame : public FlashTag {
 public:
  void Write(FlashBuffer& out) const override;
  bool IsShowFrame() const override { return true; }
};

class FlashSetBackgroundColor : public FlashTag {
 public:
  explicit FlashSetBackgroundColor(FlashColor color);
  void Write(FlashBuffer& out) const override;

 private:
  FlashColor color_;
};

// Three placements are used throughout: Place (a character enters an empty depth), Move
// (changes what stands at a depth) and Clip (a character masks the depths above it up to the
// clip depth). No placement carries a name.
class FlashPlaceObject2 : public FlashTag {
 public:
  struct Fields {
    bool move = false;
    std::uint16_t depth = 0;
    std::optional<std::uint16_t> character;
    std::optional<FlashMatrix> matrix;
    std::optional<FlashColorTransformAlpha> colorTransform;
    std::optional<std::uint16_t> ratio;
    std::optional<std::uint16_t> clipDepth;
  };
  explicit FlashPlaceObject2(Fields fields) : fields_(std::move(fields)) {}
  // `character` enters `depth` with the identity matrix unless one is given.
  static std::unique_ptr<FlashPlaceObject2> Place(
      std::uint16_t depth, std::uint16_t character,
      std::optional<FlashColorTransformAlpha> transform = std::nullopt,
      std::optional<std::uint16_t> ratio = std::nullopt);
  static std::unique_ptr<FlashPlaceObject2> Move(
      std::uint16_t depth, std::optional<FlashMatrix> matrix,
      std::optional<FlashColorTransformAlpha> transform = std::nullopt);
  static std::unique_ptr<FlashPlaceObject2> Clip(std::uint16_t depth, std::uint16_t character,
                                                 std::uint16_t clipDepth);
  void Write(FlashBuffer& out) const override;

 private:
  Fields fields_;
};

class FlashRemoveObject2 : public FlashTag {
 public:
  explicit FlashRemoveObject2(std::uint16_t depth) : depth_(depth) {}
  void Write(FlashBuffer& out) const override;

 private:
  std::uint16_t depth_;
};

class FlashFrameLabel : public FlashTag {
 public:
  explicit FlashFrameLabel(std::string label) : label_(std::move(label)) {}
  void Write(FlashBuffer& out) const override;

 private:
  std::string label_;
};

class FlashDoAction : public FlashTag {
 public:
  void AddAction(std::unique_ptr<FlashAction> action);
  void Write(FlashBuffer& out) const override;

 private:
  std::vector<std::unique_ptr<FlashAction>> actions_;
};

}  // namespace create
