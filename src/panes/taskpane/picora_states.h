#pragma once
// The task pane's states file, "PicoraStates.xml" beside the executable: which commands the
// pane offers in which context. The file is read through the XML binding runtime by the
// element classes below; the reader turns them into context states (CPicoraState), each an
// ordered list of entries (CPicoraCommand) that point to the buttons running the commands.
// A file with any error gives no state at all: no part of a broken file is ever used.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/xml/xml_binding.h"

class CDDBarButton;

namespace taskpane {

inline constexpr int kTypeStateCollection = 7801;
inline constexpr int kTypeState = 7802;
inline constexpr int kTypeCommand = 7803;

// The reader refuses larger files: the real file is a few kilobytes, and reading a huge
// one would hold the window up for nothing.
inline constexpr std::uintmax_t kMaxStatesFileBytes = 1u << 20;

class PicoraStatesFactory;

class xmlCommand : public foundation::xmlBBase {
 public:
  xmlCommand() : xmlBBase(kTypeCommand) {}
  void Write(foundation::xmlBBuffer& out) const override;
  void WriteChildren(foundation::xmlBBuffer&) const override {}
  // Reads the attributes and then the rest of the element up to its end tag.
  void ParseAttributes(foundation::xmlBContext& context);

  std::optional<std::string> Name;
  std::optional<bool> Visible;
};

class xmlState : public foundation::xmlBBase {
 public:
  explicit xmlState(const PicoraStatesFactory& factory) : xmlBBase(kTypeState), factory_(factory) {}
  void Write(foundation::xmlBBuffer& out) const override;
  void ParseAttributes(foundation::xmlBContext& context);
  void ParseContent(foundation::xmlBContext& context);

  std::optional<std::string> Name;
  std::optional<std::string> Dialog;

 private:
  const PicoraStatesFactory& factory_;
};

class xmlStateCollection : public foundation::xmlBBase {
 public:
  explicit xmlStateCollection(const PicoraStatesFactory& factory)
      : xmlBBase(kTypeStateCollection), factory_(factory) {}
  void Write(foundation::xmlBBuffer& out) const override;
  void ParseAttributes(foundation::xmlBContext& context);
  void ParseContent(foundation::xmlBContext& context);

  double Version = 0;

 private:
  const PicoraStatesFactory& factory_;
};

class PicoraStatesFactory {
 public:
  virtual ~PicoraStatesFactory() = default;
  virtual std::unique_ptr<xmlStateCollection> NewStateCollection() const;
  virtual std::unique_ptr<xmlState> NewState() const;
  virtual std::unique_ptr<xmlCommand> NewCommand() const;
};

class PicoraStatesAcceptor_ {
 public:
  PicoraStatesAcceptor_() : factory_(std::make_unique<PicoraStatesFactory>()) {}
  virtual ~PicoraStatesAcceptor_() = default;
  std::unique_ptr<xmlStateCollection> Parse(foundation::xmlBContext& context) {
    return ParseRoot(context);
  }
  // The root with its whole tree, or null when the context holds an error.
  virtual std::unique_ptr<xmlStateCollection> ParseRoot(foundation::xmlBContext& context);
  virtual std::unique_ptr<xmlStateCollection> AcceptStateCollection(
      foundation::xmlBContext& context);

 private:
  std::unique_ptr<PicoraStatesFactory> factory_;
};

// Parses a states file. Null, with the first error in `error`, when the file is missing,
// not a regular file, larger than kMaxStatesFileBytes or not of the format.
std::unique_ptr<xmlStateCollection> ParseStatesFile(const std::string& path,
                                                    std::string* error = nullptr);

// The number "Version" is written with: fixed notation, trailing zeros dropped down to one
// after the decimal point (1 -> "1.0", 2.5 -> "2.5").
std::string FormatVersion(double version);

}  // namespace taskpane

// One entry of a context state: the button it shows (not owned), whether it is shown, and
// the command name as the file wrote it (empty for the bar's own entries).
struct CPicoraCommand {
  CDDBarButton* button = nullptr;
  int visible = 1;
  std::string name;
};

// One context state: its number, its name and its entries in file order, with a cursor
// over the visible entries.
class CPicoraState {
 public:
  CPicoraState(int number, std::string name) : number_(number), name_(std::move(name)) {}
  virtual ~CPicoraState() = default;
  CPicoraState(const CPicoraState&) = delete;
  CPicoraState& operator=(const CPicoraState&) = delete;

  int GetNumber() const { return number_; }
  const std::string& GetName() const { return name_; }
  // Appends the entry; a null entry is refused (0).
  int AddCommand(std::unique_ptr<CPicoraCommand> entry);
  int GetCount() const { return int(entries_.size()); }
  CPicoraCommand* GetAt(int i) const { return entries_[std::size_t(i)].get(); }

  // Measures the text of every entry's button (shown or not) with the default GUI font,
  // once: later calls do nothing.
  void Measure();
  bool IsMeasured() const { return measured_; }

  // The cursor over the visible entries, in order. One walk at a time.
  void First();
  void Next();
  bool IsDone() const { return cursor_ >= int(entries_.size()); }
  CPicoraCommand* Current() const { return entries_[std::size_t(cursor_)].get(); }
  // The visible entries, in order (a walk of its own, leaving the cursor alone).
  std::vector<CPicoraCommand*> VisibleEntries() const;

 private:
  void SkipHidden();
  int number_;
  std::string name_;
  std::vector<std::unique_ptr<CPicoraCommand>> entries_;
  bool measured_ = false;
  int cursor_ = 0;
};

namespace taskpane {

// Turns a parsed file into states: a state whose name `stateNumber` does not know is left
// out with its commands, a command whose name `findButton` does not know is left out; a
// known state is kept even with no entries.
std::vector<std::unique_ptr<CPicoraState>> BuildStates(
    const xmlStateCollection& root,
    const std::function<std::optional<int>(const std::string&)>& stateNumber,
    const std::function<CDDBarButton*(const std::string&)>& findButton);

}  // namespace taskpane
