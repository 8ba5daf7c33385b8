#pragma once
// Action records of the movie's small programs (DoAction tags and button condition actions).
// Codes below 80 hex are one byte; codes from 80 hex carry a u16 length of their data.
#include <cstdint>
#include <string>

#include "create/swf/flash_buffer.h"

namespace create {

class FlashAction {
 public:
  virtual ~FlashAction() = default;
  virtual void Write(FlashBuffer& out) const = 0;
};

// An action of one code byte and no data.
class FlashCodeAction : public FlashAction {
 public:
  void Write(FlashBuffer& out) const override { out.WriteU8(code_); }

 protected:
  explicit FlashCodeAction(std::uint8_t code) : code_(code) {}

 private:
  std::uint8_t code_;
};

class FlashActionPlay : public FlashCodeAction {
 public:
  FlashActionPlay() : FlashCodeAction(0x06) {}
};

class FlashActionStop : public FlashCodeAction {
 public:
  FlashActionStop() : FlashCodeAction(0x07) {}
};

class FlashActionGetVariable : public FlashCodeAction {
 public:
  FlashActionGetVariable() : FlashCodeAction(0x1C) {}
};

class FlashActionSetVariable : public FlashCodeAction {
 public:
  FlashActionSetVariable() : FlashCodeAction(0x1D) {}
};

// Goes to a frame by its 0-based index.
class FlashActionGotoFrame : public FlashAction {
 public:
  explicit FlashActionGotoFrame(std::uint16_t frame) : frame_(frame) {}
  void Write(FlashBuffer& out) const override;

 private:
  std::uint16_t frame_;
};

// Pushes a string (the only kind the program pushes).
class FlashActionPush : public FlashAction {
 public:
  explicit FlashActionPush(std::string text);
  void Write(FlashBuffer& out) const override;

 private:
  std::string text_;
};

// Goes to the frame (or label) on the stack; play flag 0 stops there.
class FlashActionGotoFrame2 : public FlashAction {
 public:
  explicit FlashActionGotoFrame2(std::uint8_t flags) : flags_(flags) {}
  void Write(FlashBuffer& out) const override;

 private:
  std::uint8_t flags_;
};

}  // namespace create
