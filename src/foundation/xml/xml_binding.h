#pragma once
// A small runtime for reading and writing XML through element classes generated per file
// format. Elements write themselves to an output buffer (in memory or a C stream) and parse
// themselves from a character source. The file source reads through a sliding window of
// three 16 KB pages, so a file is never held whole. Parsing keeps only the first error with
// its message and position; once an error is recorded every parsing operation does nothing.
// A read error of the file is reported as a parse error, never by ending the program.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

class xmlBBuffer {
 public:
  virtual void Append(std::string_view text) = 0;
  virtual void AppendChar(char c) = 0;
  virtual ~xmlBBuffer() = default;
};

// In memory; grows in steps of 2048 bytes and is always zero-terminated.
class xmlBStringBuffer : public xmlBBuffer {
 public:
  static constexpr int kGrowBy = 2048;
  void Append(std::string_view text) override;
  void AppendChar(char c) override;
  // Drops the last character; an emptied buffer frees its storage.
  void RemoveLast();
  void Clear();
  const char* GetData() const { return data_.empty() ? "" : data_.data(); }
  int GetLength() const { return length_; }
  int GetCapacity() const { return capacity_; }

 private:
  void Reserve(int needed);
  std::vector<char> data_;
  int capacity_ = 0;
  int length_ = 0;
};

// To a C stream; nothing is written when the stream is null. A short write is remembered
// (Failed()), so a writer learns that the disc filled up instead of leaving a cut file behind
// as if it were whole.
class xmlBFileBuffer : public xmlBBuffer {
 public:
  explicit xmlBFileBuffer(std::FILE* file) : file_(file) {}
  void Append(std::string_view text) override;
  void AppendChar(char c) override;
  bool Failed() const { return failed_; }

 private:
  std::FILE* file_;
  bool failed_ = false;
};

class xmlBPage {
 public:
  static constexpr int kSize = 16384;
  virtual ~xmlBPage() = default;
  // Reads up to kSize bytes. False when the stream reports a read error.
  bool Load(std::FILE* stream);
  char data[kSize + 1] = {};
  int count = 0;
  int atEnd = 0;
};

// The character source with the parsing operations every element class uses.
class xmlBContext {
 public:
  virtual ~xmlBContext() = default;

  // Makes the current position readable; past the data records "Unexpected end of file".
  // True when the position holds a character.
  virtual bool EnsureData();
  virtual void Advance() = 0;
  virtual void Back(int n) = 0;
  // Advances until the current character is `c` or the data ends (which records an error).
  virtual void SkipTo(char c) = 0;
  virtual int Match2(char first, char second) = 0;
  virtual int Match3(char first, char second, char third) = 0;
  // Steps over `text` when it follows (1); otherwise keeps the position (0).
  virtual int MatchString(std::string_view text) = 0;
  virtual void Reset();
  virtual int Open(const std::string& path) = 0;
  virtual char CharAt(int position) = 0;
  virtual char Peek() = 0;
  virtual void SetPosition(int position) = 0;
  virtual int GetPosition() const = 0;
  virtual bool IsValid(int position) const = 0;
  // The characters at [position, position + length); a range the source no longer (or never)
  // holds records an error and gives an empty text, never one padded with NUL bytes.
  virtual std::string Substring(int position, int length) = 0;
  virtual int Write(std::string_view text) = 0;
  // The characters from the current position to the end of the stretch the source holds in
  // one piece there; empty at the end of the input. Readers scan plain text through it
  // instead of a call per character.
  virtual std::string_view Run() { return {}; }

  // Records the first error only (message cut to 255 bytes), with the current position.
  void SetError(std::string_view message);
  bool HasError() const { return errorFlag_ != 0; }
  const std::string& GetErrorText() const { return errorText_; }
  int GetErrorPosition() const { return errorPosition_; }

  int SkipChar(char c);
  void ExpectChar(char c);
  void ExpectString2(char first, char second);
  void ExpectString3(char first, char second, char third);
  void ExpectString(std::string_view text);
  // The word followed by white space, '/', '<' or '>'; otherwise the position is kept (0).
  int MatchKeyword(std::string_view word);
  bool IsAlnum();
  // Consumes and returns a quotation mark; otherwise records "Quote expected" and gives ' '.
  char ExpectQuote();
  // An optional sign and decimal digits; wraps modulo 2^32 like the stored 32-bit numbers.
  int ParseInt();
  // An optional sign and decimal digits as a signed 32-bit number (no digits: 0). A number
  // outside that range records "Number out of range" rather than wrapping into another one.
  int ReadInteger();
  // A truth word, reading only as many characters as the word needs (what follows is left
  // for the caller's end tag): "0", "1", TRUE/True/true, FALSE/False/false, Y/YE/YES,
  // y/ye/yes, N/NO, n/no, ON/On/on, OFF/Off/off. 1 or 0; a misspelt word records an error.
  int ReadBoolean();
  // The raw characters up to `quote` (not consumed). More than a positive `maxLength`
  // records "Maximum attribute length exceeded:  %d > %d"; the end of the input records
  // "Unexpected end of file". Nothing is returned on an error.
  std::optional<std::string> ReadAttributeValue(int maxLength, char quote);
  // A truth value: "0", "1", TRUE/True/true, FALSE/False/false, Y/YE/YES and y/ye/yes,
  // N/NO and n/no, ON/On/on, OFF/Off/off. Any other word records an error and gives false.
  bool ReadBool();
  // Reads up to and over `terminator`; the text before it, whole, when wanted.
  std::optional<std::string> ReadUntil(std::string_view terminator, bool wantText);
  // Skips white space, comments and "<?...>" / "<!...>" constructs; returns the error flag.
  int SkipMisc();

 protected:
  void Consume() {
    Advance();
    EnsureData();
  }
  static bool IsSpace(char c) { return static_cast<signed char>(c) <= 32; }
  // Whether the position holds a character. A file source holds a window of pages that
  // moves on only when a character past it is read, so the test reads it first: a bare
  // validity test would take the window's edge for the end of the input.
  bool HasChar() {
    CharAt(GetPosition());
    return IsValid(GetPosition());
  }

  int errorPosition_ = -1;
  int errorFlag_ = 0;
  std::string errorText_;
};

class xmlBFileContext : public xmlBContext {
 public:
  xmlBFileContext() = default;
  ~xmlBFileContext() override;

  bool EnsureData() override;
  void Advance() override { ++position_; }
  void Back(int n) override { position_ -= n; }
  void SkipTo(char c) override;
  int Match2(char first, char second) override;
  int Match3(char first, char second, char third) override;
  int MatchString(std::string_view text) override;
  void Reset() override;
  // 0 when the path cannot be opened or read.
  int Open(const std::string& path) override;
  char CharAt(int position) override;
  char Peek() override { return CharAt(position_); }
  void SetPosition(int position) override { position_ = position; }
  int GetPosition() const override { return position_; }
  bool IsValid(int position) const override;
  std::string Substring(int position, int length) override;
  int Write(std::string_view text) override;
  std::string_view Run() override;

  // Inspection: whether the stream is still open, and the bytes held by a page.
  bool IsStreamOpen() const { return file_ != nullptr; }
  int PageCount(int page) const { return pages_[page] ? pages_[page]->count : 0; }
  const std::string& GetPath() const { return path_; }

 private:
  bool LoadPage(xmlBPage& page);
  // Slides the window when `position` lies in the page after it; false on a read error.
  bool SlideFor(int position);
  void CloseStream();

  int position_ = 0;
  int base_ = 0;
  std::FILE* file_ = nullptr;
  std::string path_;
  std::unique_ptr<xmlBPage> pages_[3];
};

// Base of the element classes of a file format. An element owns the children added to it.
class xmlBBase {
 public:
  explicit xmlBBase(int typeId) : typeId_(typeId) {}
  xmlBBase(const xmlBBase&) = delete;
  xmlBBase& operator=(const xmlBBase&) = delete;
  virtual ~xmlBBase() = default;

  virtual void Write(xmlBBuffer& out) const = 0;
  // Parses the element after its tag name: attributes, then "/>" or ">", children, end tag.
  virtual void Parse(xmlBContext& context) { (void)context; }
  virtual void ParseChildren(xmlBContext& context) { (void)context; }
  virtual void WriteChildren(xmlBBuffer& out) const {
    for (const auto& child : children_) child->Write(out);
  }

  // Appends the child (taking it over); an orphan becomes this element's child at the head
  // of its sibling chain.
  void AddChild(std::unique_ptr<xmlBBase> child);

  int GetTypeId() const { return typeId_; }
  xmlBBase* GetParent() const { return parent_; }
  xmlBBase* GetFirstChild() const { return firstChild_; }
  xmlBBase* GetNextSibling() const { return nextSibling_; }
  xmlBBase* GetLink() const { return link_; }
  void SetLink(xmlBBase* link) { link_ = link; }
  const std::vector<std::unique_ptr<xmlBBase>>& GetChildren() const { return children_; }

 protected:
  // Links an element that one of this element's typed lists owns: an orphan takes this
  // element as parent and goes to the head of its owned chain. Ownership stays with the list.
  void Adopt(xmlBBase* child);
  // Adopts `child` for `list`, which then owns it; a null child is left out.
  template <class Child>
  void AdoptInto(std::vector<std::unique_ptr<Child>>& list, std::unique_ptr<Child> child) {
    if (!child) return;
    Adopt(child.get());
    list.push_back(std::move(child));
  }

 private:
  xmlBBase* link_ = nullptr;
  xmlBBase* parent_ = nullptr;
  xmlBBase* nextSibling_ = nullptr;
  xmlBBase* firstChild_ = nullptr;
  int typeId_;
  std::vector<std::unique_ptr<xmlBBase>> children_;
};

// Base of the factories of the element classes: one per file format, creating each element
// kind of that format zero-initialised.
class Factory {
 public:
  virtual ~Factory() = default;
};

}  // namespace foundation
