/*
 * Reads XML text one character at a time through a context that keeps a position and one error,
 * collects output text in memory or in a file, and links elements into a tree. The parsing
 * operations of xmlBContext rest on validity, character and match calls that xmlBFileContext
 * answers from a sliding window of three pages. Once an error is set, the expect and read
 * operations return without consuming, so a caller can make a run of them and look at the error
 * afterwards. For a file, Open comes first: it clears the error and loads the window.
 */
#include "foundation/xml/xml_binding.h"

#include <unistd.h>

#include <cstring>

#include "platform/regular_file.h"

namespace foundation {

// ---- output buffers

void xmlBStringBuffer::Reserve(int needed) {
  if (capacity_ >= needed) return;
  while (capacity_ < needed) capacity_ += kGrowBy;
  // One byte beyond the capacity leaves room for the closing NUL, so a text of exactly `capacity_`
  // characters still fits.
  data_.resize(std::size_t(capacity_) + 1, '\0');
}

void xmlBStringBuffer::Append(std::string_view text) {
  Reserve(length_ + int(text.size()));
  std::memcpy(data_.data() + length_, text.data(), text.size());
  length_ += int(text.size());
  data_[std::size_t(length_)] = '\0';
}

void xmlBStringBuffer::AppendChar(char c) {
  Reserve(length_ + 1);
  data_[std::size_t(length_++)] = c;
  data_[std::size_t(length_)] = '\0';
}

void xmlBStringBuffer::RemoveLast() {
  if (length_ < 1) return;
  data_[std::size_t(--length_)] = '\0';
  if (length_ == 0) Clear();
}

void xmlBStringBuffer::Clear() {
  // Swapping with an empty vector gives the memory back, which clear() would not do. The capacity
  // has to be zeroed with it, or Reserve would count on room that is gone.
  std::vector<char>().swap(data_);
  capacity_ = 0;
  length_ = 0;
}

void xmlBFileBuffer::Append(std::string_view text) {
  // A short write marks the buffer as failed and later successes do not clear the mark; without a
  // file the text is dropped unmarked.
  if (file_ && std::fwrite(text.data(), 1, text.size(), file_) != text.size()) failed_ = true;
}

void xmlBFileBuffer::AppendChar(char c) {
  if (file_ && std::fputc(static_cast<unsigned char>(c), file_) == EOF) failed_ = true;
}

// ---- pages

bool xmlBPage::Load(std::FILE* stream) {
  // Starts as an empty last page, which is what a null stream gives: LoadPage closes the stream
  // after the last block, and pages loaded after that take this path.
  count = 0;
  atEnd = 1;
  data[0] = '\0';
  if (!stream) return true;
  count = int(std::fread(data, 1, kSize, stream));
  data[count] = '\0';
  // feof is raised by reading past the end, so a file of exactly kSize bytes leaves atEnd 0 and
  // the next page comes back empty with atEnd 1.
  atEnd = std::feof(stream) ? 1 : 0;
  return !std::ferror(stream);
}

// ---- the parsing operations

bool xmlBContext::EnsureData() {
  if (IsValid(GetPosition())) return true;
  SetError("Unexpected end of file");
  return false;
}

void xmlBContext::Reset() {
  errorPosition_ = -1;
  errorFlag_ = 0;
  errorText_.clear();
}

void xmlBContext::SetError(std::string_view message) {
  // The first error stays, since later ones can be its consequences and would hide the position
  // where parsing went wrong.
  if (errorFlag_) return;
  errorText_ = std::string(message.substr(0, 255));
  errorPosition_ = GetPosition();
  errorFlag_ = 1;
}

int xmlBContext::SkipChar(char c) {
  if (errorFlag_ || Peek() != c || !IsValid(GetPosition())) return 0;
  Consume();
  return 1;
}

void xmlBContext::ExpectChar(char c) {
  if (errorFlag_) return;
  if (HasChar() && Peek() == c) {
    Consume();
    return;
  }
  SetError(std::string("Char expected: ") + c + "\n");
}

void xmlBContext::ExpectString2(char first, char second) {
  if (errorFlag_ || Match2(first, second)) return;
  SetError(std::string("String expected: ") + first + second + "\n");
}

void xmlBContext::ExpectString3(char first, char second, char third) {
  if (errorFlag_ || Match3(first, second, third)) return;
  SetError(std::string("String expected: ") + first + second + third + "\n");
}

void xmlBContext::ExpectString(std::string_view text) {
  if (errorFlag_ || MatchString(text)) return;
  SetError("String expected: " + std::string(text) + "\n");
}

int xmlBContext::MatchKeyword(std::string_view word) {
  if (errorFlag_) return 0;
  const int start = GetPosition();
  if (!MatchString(word)) return 0;
  const char c = Peek();
  // The word has to end here, or "item" would match the start of "items"; otherwise the position
  // goes back so another keyword can be tried.
  if (IsSpace(c) || c == '/' || c == '<' || c == '>') return 1;
  SetPosition(start);
  return 0;
}

bool xmlBContext::IsAlnum() {
  const char c = Peek();
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

char xmlBContext::ExpectQuote() {
  if (errorFlag_) return ' ';
  const char c = Peek();
  if (IsValid(GetPosition()) && (c == '"' || c == '\'')) {
    Consume();
    return c;
  }
  SetError("Quote expected");
  return ' ';
}

int xmlBContext::ParseInt() {
  if (errorFlag_) return 0;
  bool negative = false;
  if (Peek() == '-' || Peek() == '+') {
    negative = Peek() == '-';
    Consume();
  }
  unsigned value = 0;  // wraps like the stored formats' 32-bit numbers; no overflow trap
  while (!errorFlag_ && HasChar() && Peek() >= '0' && Peek() <= '9') {
    // 4294967297 wraps to 1 here, where ReadInteger would report an error.
    value = value * 10u + unsigned(Peek() - '0');
    Consume();
  }
  // Negated while unsigned: -2147483648 has no positive int to negate.
  return int(negative ? 0u - value : value);
}

int xmlBContext::ReadInteger() {
  if (errorFlag_) return 0;
  bool negative = false;
  if (HasChar() && (Peek() == '-' || Peek() == '+')) {
    negative = Peek() == '-';
    Consume();
  }
  constexpr long long kLimit = 2147483648LL;  // the magnitude of the lowest 32-bit number
  long long value = 0;
  while (!errorFlag_ && HasChar() && Peek() >= '0' && Peek() <= '9') {
    value = value * 10 + (Peek() - '0');
    // Tested after each digit, so value is at most 2147483648 before the next multiplication and a
    // long long cannot overflow. "-2147483648" passes and "2147483648" does not; the digit that
    // went too far is not yet consumed, so the error position points at it.
    if (value > kLimit || (value == kLimit && !negative)) {
      SetError("Number out of range");
      return 0;
    }
    Consume();
  }
  return int(negative ? -value : value);
}

int xmlBContext::ReadBoolean() {
  if (errorFlag_ || !EnsureData()) return 0;
  const char first = Peek();
  // Steps over the current character and reads the next one (0 at the end of the input).
  auto next = [this] {
    Advance();
    return HasChar() ? Peek() : '\0';
  };
  switch (first) {
    case '0':
    case '1':
      Advance();
      return first - '0';
    case 'T': {
      const char c = next();
      if (c == 'R') {
        Advance();
        ExpectString2('U', 'E');
      } else if (c == 'r') {
        Advance();
        ExpectString2('u', 'e');
      } else {
        SetError("Other character expected (122)");
      }
      return errorFlag_ ? 0 : 1;
    }
    case 'F': {
      const char c = next();
      if (c == 'A') {
        Advance();
        ExpectString3('L', 'S', 'E');
      } else if (c == 'a') {
        Advance();
        ExpectString3('l', 's', 'e');
      } else {
        SetError("Other character expected (134)");
      }
      return 0;
    }
    case 't':
      Advance();
      ExpectString3('r', 'u', 'e');
      return errorFlag_ ? 0 : 1;
    case 'f':
      Advance();
      ExpectString("alse");
      return 0;
    case 'Y':
    case 'y': {
      const char e = first == 'Y' ? 'E' : 'e', s = first == 'Y' ? 'S' : 's';
      // Reads as far as the letters fit: "y", "ye" and "yes" each answer 1, and the position is
      // left on the first character that does not belong.
      if (next() == e && next() == s) Advance();
      return 1;
    }
    case 'N':
    case 'n':
      if (next() == (first == 'N' ? 'O' : 'o')) Advance();
      return 0;
    case 'O': {
      const char c = next();
      if (c == 'N' || c == 'n') {
        Advance();
        return 1;
      }
      if (c == 'F' || c == 'f') {
        Advance();
        // The third letter must repeat the second: "OFF" and "Off" are accepted, "OFf" is an
        // error.
        ExpectChar(c);
        return 0;
      }
      SetError("Other character expected (128)");
      return 0;
    }
    case 'o': {
      const char c = next();
      if (c == 'n') {
        Advance();
        return 1;
      }
      if (c == 'f') {
        Advance();
        ExpectChar('f');
        return 0;
      }
      SetError("Other character expected (113)");
      return 0;
    }
    default:
      SetError("Other character expected (137)");
      return 0;
  }
}

std::optional<std::string> xmlBContext::ReadAttributeValue(int maxLength, char quote) {
  if (errorFlag_) return std::nullopt;
  // Gathered while reading: the read window may have moved on by the time the quote comes.
  std::string value;
  while (EnsureData()) {
    // The closing quote is left for the caller to consume. It is tested before the length, so with
    // a limit of 3 the value abc passes, while abcd fails at the d with 4 > 3.
    if (Peek() == quote) return value;
    if (maxLength > 0 && int(value.size()) >= maxLength) {
      SetError("Maximum attribute length exceeded:  " + std::to_string(value.size() + 1) + " > " +
               std::to_string(maxLength) + "\n");
      return std::nullopt;
    }
    value += Peek();
    Advance();
  }
  return std::nullopt;
}

bool xmlBContext::ReadBool() {
  if (errorFlag_) return false;
  static constexpr std::string_view kTrue[] = {"1", "TRUE", "True", "true", "Y",  "YE", "YES",
                                               "y", "ye",   "yes",  "ON",   "On", "on"};
  static constexpr std::string_view kFalse[] = {"0", "FALSE", "False", "false", "N",  "NO",
                                                "n", "no",    "OFF",   "Off",   "off"};
  // The longest accepted word has five letters: a longer run is refused without reading on.
  std::string word;
  // Up to six characters are taken, one more than the longest word, so that "falsehood" is
  // gathered as "falseh" and refused rather than read as "false".
  while (word.size() <= 5 && HasChar() && IsAlnum()) {
    word += Peek();
    Advance();
  }
  for (std::string_view w : kTrue)
    if (word == w) return true;
  for (std::string_view w : kFalse)
    if (word == w) return false;
  SetError("Boolean value expected");
  return false;
}

std::optional<std::string> xmlBContext::ReadUntil(std::string_view terminator, bool wantText) {
  if (errorFlag_ || terminator.empty()) return std::nullopt;
  // The text is gathered while reading: a value longer than the read window has left the
  // window by the time its end is found, so it could not be copied out afterwards.
  std::string text;
  while (EnsureData()) {
    if (MatchString(terminator)) {
      // The match has consumed the terminator. An empty or unwanted text also answers nullopt, so
      // the error flag is what tells success from failure.
      if (wantText && !text.empty()) return text;
      return std::nullopt;
    }
    if (wantText) text += Peek();
    Advance();
  }
  return std::nullopt;
}

int xmlBContext::SkipMisc() {
  if (errorFlag_) return errorFlag_;
  for (;;) {
    while (HasChar() && IsSpace(Peek())) Advance();
    if (!HasChar()) return 0;
    // Comments are tested first: they may hold angle brackets, which the depth count below would
    // take for markup.
    if (MatchString("<!--")) {
      ReadUntil("-->", false);
    } else if (Peek() == '<' &&
               (CharAt(GetPosition() + 1) == '?' || CharAt(GetPosition() + 1) == '!')) {
      // A DOCTYPE with one declaration inside its brackets goes through depth 1, 2, 1, 0; stopping
      // at the first '>' would end in the middle of it.
      int depth = 0;
      do {
        const char c = Peek();
        if (c == '<') ++depth;
        if (c == '>') --depth;
        Advance();
      } while (depth > 0 && EnsureData());
    } else {
      return 0;
    }
    if (errorFlag_) return errorFlag_;
  }
}

// ---- the file context

xmlBFileContext::~xmlBFileContext() {
  CloseStream();
}

void xmlBFileContext::CloseStream() {
  if (file_) std::fclose(file_);
  // Null marks the stream as closed: a second call does nothing, and further page loads give empty
  // pages.
  file_ = nullptr;
}

void xmlBFileContext::Reset() {
  xmlBContext::Reset();
  position_ = 0;
  base_ = 0;
}

bool xmlBFileContext::LoadPage(xmlBPage& page) {
  const bool ok = page.Load(file_);
  if (!ok) {
    SetError("Read error");
    CloseStream();
    return false;
  }
  if (page.atEnd) CloseStream();
  return true;
}

int xmlBFileContext::Open(const std::string& path) {
  CloseStream();
  Reset();
  // Only a regular file is read: opening a FIFO would wait for a writer. Anything else that
  // is there (a folder, a device) cannot be read.
  if (!platform::IsRegularFile(path)) {
    // A path that does not exist answers 0 and leaves the error unset.
    if (::access(path.c_str(), F_OK) == 0) SetError("Read error");
    return 0;
  }
  file_ = std::fopen(path.c_str(), "r");
  if (!file_) return 0;
  path_ = path;
  for (auto& page : pages_) {
    if (!page) page = std::make_unique<xmlBPage>();
    if (!LoadPage(*page)) return 0;
  }
  return 1;
}

bool xmlBFileContext::SlideFor(int position) {
  // Slides when the position enters the block just after the window. With base_ 0 that is at 3 x
  // kSize, and base_ becomes kSize, so two full pages before the position stay readable and a
  // failed match can step back.
  if ((position - base_) / xmlBPage::kSize != 3 || !pages_[2] || pages_[2]->atEnd) return true;
  // The oldest page takes the next block of the file and moves to the end of the window.
  std::unique_ptr<xmlBPage> oldest = std::move(pages_[0]);
  const bool ok = LoadPage(*oldest);
  pages_[0] = std::move(pages_[1]);
  pages_[1] = std::move(pages_[2]);
  pages_[2] = std::move(oldest);
  base_ += xmlBPage::kSize;
  return ok;
}

bool xmlBFileContext::EnsureData() {
  // The window has to move before validity is checked, or the first byte of a new block would look
  // like the end of the file.
  if (!SlideFor(position_)) return false;
  return xmlBContext::EnsureData();
}

bool xmlBFileContext::IsValid(int position) const {
  const int relative = position - base_;
  if (relative < 0) return false;
  const int page = relative / xmlBPage::kSize;
  // The last page may be partly filled, hence the test against count. Nothing slides here, so a
  // position in a new block is not valid until CharAt or EnsureData has moved the window.
  return page < 3 && pages_[page] && relative % xmlBPage::kSize < pages_[page]->count;
}

char xmlBFileContext::CharAt(int position) {
  SlideFor(position);
  if (!IsValid(position)) return '\0';
  const int relative = position - base_;
  return pages_[relative / xmlBPage::kSize]->data[relative % xmlBPage::kSize];
}

void xmlBFileContext::SkipTo(char c) {
  for (;;) {
    if (!EnsureData()) return;
    if (Peek() == c) return;
    Advance();
  }
}

int xmlBFileContext::MatchString(std::string_view text) {
  const int start = position_;
  for (char c : text) {
    // CharAt comes before IsValid because it may slide the window, which makes the position valid.
    const char got = CharAt(position_);
    if (!IsValid(position_) || got != c) {
      position_ = start;
      return 0;
    }
    ++position_;
  }
  return 1;
}

int xmlBFileContext::Match2(char first, char second) {
  const char pair[2] = {first, second};
  return MatchString(std::string_view(pair, 2));
}

int xmlBFileContext::Match3(char first, char second, char third) {
  const char triple[3] = {first, second, third};
  return MatchString(std::string_view(triple, 3));
}

std::string xmlBFileContext::Substring(int position, int length) {
  std::string out;
  for (int i = 0; i < length; ++i) {
    const char c = CharAt(position + i);
    // Bytes that already left the window (or lie past the end) are not there to copy.
    if (!IsValid(position + i)) {
      // Below base_ the window has slid past the bytes; otherwise the input ended first.
      SetError(position + i < base_ ? "Value longer than the read window"
                                    : "Unexpected end of file");
      return {};
    }
    out += c;
  }
  return out;
}

std::string_view xmlBFileContext::Run() {
  CharAt(position_);  // moves the window on when the position has left it
  if (!IsValid(position_)) return {};
  const int relative = position_ - base_;
  const xmlBPage& page = *pages_[relative / xmlBPage::kSize];
  const int offset = relative % xmlBPage::kSize;
  // The view ends with the page, so a longer stretch takes several calls. It points into the
  // page's own buffer, which a later slide refills, so it has to be used before reading on.
  return std::string_view(page.data + offset, std::size_t(page.count - offset));
}

int xmlBFileContext::Write(std::string_view text) {
  if (file_) std::fwrite(text.data(), 1, text.size(), file_);
  return 1;
}

// ---- elements

void xmlBBase::Adopt(xmlBBase* child) {
  // Links without taking ownership, at the front: adopting a, b, c gives the sibling order c, b,
  // a. A child that has a parent is left alone, as its one nextSibling_ cannot serve two chains.
  if (!child || child->parent_) return;
  child->parent_ = this;
  child->nextSibling_ = firstChild_;
  firstChild_ = child;
}

void xmlBBase::AddChild(std::unique_ptr<xmlBBase> child) {
  if (!child) return;
  xmlBBase* raw = child.get();
  children_.push_back(std::move(child));
  // Ownership was taken in either case, but a child already linked to a parent keeps that link and
  // its siblings.
  if (!raw->parent_) {
    raw->parent_ = this;
    raw->nextSibling_ = firstChild_;
    firstChild_ = raw;
  }
}

}  // namespace foundation
