#pragma once
// DefineButton2: a push button of characters per state (up, over, down, hit test) and the
// actions run on its state transitions.
#include <cstdint>
#include <memory>
#include <vector>

#include "create/swf/flash_actions.h"
#include "create/swf/flash_records.h"
#include "create/swf/flash_tag.h"

namespace create {

class FlashButtonRecord {
 public:
  FlashButtonRecord(bool hitTest, bool down, bool over, bool up, std::uint16_t character,
                    std::uint16_t depth, FlashMatrix matrix, FlashColorTransformAlpha transform);
  void Write(FlashBuffer& out) const;

 private:
  bool hitTest_, down_, over_, up_;
  std::uint16_t character_, depth_;
  FlashMatrix matrix_;
  FlashColorTransformAlpha transform_;
};

class FlashButtonCondAction {
 public:
  // Kinds 2 to 9: IdleToOverDown, OutDownToIdle, OutDownToOverDown, OverDownToOutDown,
  // OverDownToOverUp (released over the button), OverUpToOverDown, OverUpToIdle,
  // IdleToOverUp; kind 1: OverDownToIdle. Any other kind does nothing.
  enum Kind : int { kOverDownToIdle = 1, kOverDownToOverUp = 6 };
  void SetCondition(int kind);
  void AddAction(std::unique_ptr<FlashAction> action);
  // The last condition action of a button states size 0.
  void Write(FlashBuffer& out, bool last) const;

 private:
  std::uint16_t conditions_ = 0;
  std::vector<std::unique_ptr<FlashAction>> actions_;
};

class FlashDefineButton2 : public FlashCharacterTag {
 public:
  FlashDefineButton2(std::uint16_t id, bool trackAsMenu)
      : FlashCharacterTag(id), trackAsMenu_(trackAsMenu) {}
  void AddRecord(FlashButtonRecord record);
  void AddCondAction(std::unique_ptr<FlashButtonCondAction> action);
  void Write(FlashBuffer& out) const override;

 private:
  bool trackAsMenu_;
  std::vector<FlashButtonRecord> records_;
  std::vector<std::unique_ptr<FlashButtonCondAction>> actions_;
};

}  // namespace create
