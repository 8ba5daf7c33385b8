#pragma once
// The base of the messages the client layer queues: a kind, a text, a value and a data
// block that Serialize fills. Merge lets a queue fold a newer message into a waiting one.
#include <cstdint>
#include <string>

namespace catalog {

class ClientMessage {
 public:
  ClientMessage(std::string text, int kind, int value)
      : kind_(kind), text_(std::move(text)), value_(value) {}
  virtual ~ClientMessage() = default;
  ClientMessage(const ClientMessage&) = delete;
  ClientMessage& operator=(const ClientMessage&) = delete;

  int Kind() const { return kind_; }
  const std::string& Text() const { return text_; }
  int Value() const { return value_; }
  const std::string& Data() const { return data_; }

  virtual void Serialize() {}
  // False when the data block is not of this message.
  virtual bool Deserialize() { return true; }
  // Folds `other` into this message; false when the two cannot be one message.
  virtual bool Merge(const ClientMessage& /*other*/) { return false; }

 protected:
  std::string data_;

 private:
  int kind_;
  std::string text_;
  int value_;
};

// A catalog changed: its folder and the mask of the tables touched.
class ChangeNotification : public ClientMessage {
 public:
  static constexpr int kKind = 1;
  ChangeNotification(std::string folder, std::uint32_t mask)
      : ClientMessage(std::move(folder), kKind, 1), mask_(mask) {}

  const std::string& Folder() const { return Text(); }
  std::uint32_t Mask() const { return mask_; }
  void AddMask(std::uint32_t mask) { mask_ |= mask; }

  void Serialize() override;  // the mask as one little-endian 32-bit integer
  bool Deserialize() override;
  // Only a change of the same catalog folds in: windows of another catalog must get their
  // own refresh.
  bool Merge(const ClientMessage& other) override;

 private:
  std::uint32_t mask_;
};

}  // namespace catalog
