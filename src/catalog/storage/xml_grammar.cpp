#include "catalog/storage/xml_grammar.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "platform/markup.h"

namespace catalog::xml {
namespace {

using foundation::xmlBContext;

bool IsDelimiter(char c) {
  return static_cast<signed char>(c) <= 32 || c == '/' || c == '<' || c == '>';
}

// Whether the position holds a character; the file source's window moves on only when a
// character past it is read, so the character is read first.
bool More(xmlBContext& c) {
  c.CharAt(c.GetPosition());
  return c.IsValid(c.GetPosition());
}

// The entity after an '&' that was just consumed, as the one byte it stands for.
char DecodeEntity(xmlBContext& c) {
  if (!c.EnsureData()) return 0;
  const char first = c.Peek();
  c.Advance();
  switch (first) {
    case 'a':
      if (!c.EnsureData()) return 0;
      if (c.Peek() == 'm') {
        c.Advance();
        c.ExpectString2('p', ';');
        return '&';
      }
      if (c.Peek() == 'p') {
        c.Advance();
        c.ExpectString3('o', 's', ';');
        return '\'';
      }
      c.SetError("Other character expected (145)");
      return 0;
    case 'g':
      c.ExpectString2('t', ';');
      return '>';
    case 'l':
      c.ExpectString2('t', ';');
      return '<';
    case 'q':
      c.ExpectString("uot;");
      return '"';
    case 'n':
      // The no-break space of hand-made files reads as a plain space.
      c.ExpectString("bsp;");
      return ' ';
    default:
      c.Back(1);
      c.SetError("Other character expected (146)");
      return 0;
  }
}

bool Append(xmlBContext& c, std::string& text, char byte) {
  if (text.size() >= kMaxText) {
    c.SetError("Maximum text length exceeded:  " + std::to_string(text.size() + 1) + " > " +
               std::to_string(kMaxText) + "\n");
    return false;
  }
  text += byte;
  return true;
}

}  // namespace

void ExpectChar(xmlBContext& c, char expected) {
  if (c.HasError()) return;
  if (!More(c)) {
    c.SetError("Unexpected end of file");
    return;
  }
  c.ExpectChar(expected);
}

namespace {

// Whether the input ends inside `text` as far as it stands here: the file was cut.
bool EndsWithin(xmlBContext& c, std::string_view text) {
  const int at = c.GetPosition();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char got = c.CharAt(at + int(i));
    if (!c.IsValid(at + int(i))) return true;
    if (got != text[i]) return false;
  }
  return false;
}

}  // namespace

void ExpectString(xmlBContext& c, std::string_view expected) {
  if (c.HasError() || c.MatchString(expected)) return;
  if (EndsWithin(c, expected)) {
    c.SetError("Unexpected end of file");
    return;
  }
  c.ExpectString(expected);
}

void WriteLine(foundation::xmlBBuffer& out, std::string_view text) {
  out.Append(text);
  out.Append(kLineEnd);
}

void WriteStartTag(foundation::xmlBBuffer& out, std::string_view tag) {
  out.Append(tag);
  out.Append(">");
  out.Append(kLineEnd);
}

void WriteTextElement(foundation::xmlBBuffer& out, std::string_view name,
                      const std::optional<std::string>& text) {
  std::string line;
  line.reserve(2 * name.size() + 7 + (text ? text->size() : 0));
  line += '<';
  line += name;
  line += '>';
  if (text) line += platform::EscapeMarkupValue(*text);
  line += "</";
  line += name;
  line += '>';
  line += kLineEnd;
  out.Append(line);
}

void WriteIntegerElement(foundation::xmlBBuffer& out, std::string_view name, int value) {
  WriteTextElement(out, name, std::to_string(value));
}

void WriteBooleanElement(foundation::xmlBBuffer& out, std::string_view name, int value) {
  WriteTextElement(out, name, std::string(value ? "TRUE" : "FALSE"));
}

bool ReadDocumentStart(xmlBContext& c, std::string_view tag) {
  c.SkipMisc();
  ExpectString(c, tag);
  if (c.HasError()) return false;
  if (More(c) && c.IsAlnum()) c.SetError("White space expected after TAG");
  return !c.HasError();
}

void ReadRequiredTag(xmlBContext& c, std::string_view tag) {
  c.SkipMisc();
  ExpectString(c, tag);
  if (c.HasError()) return;
  if (More(c) && c.IsAlnum()) {
    c.SetError("White space expected after TAG");
    return;
  }
  ExpectChar(c, '>');
}

bool MatchOptionalTag(xmlBContext& c, std::string_view tag) {
  c.SkipMisc();
  if (c.HasError()) return false;
  const int start = c.GetPosition();
  if (!c.MatchString(tag)) {
    // Every optional tag stands before an end tag, so an input that ends here was cut.
    if (EndsWithin(c, tag)) c.SetError("Unexpected end of file");
    return false;
  }
  // The end of the input counts as a delimiter: the caller's next step reports it.
  if (!More(c) || IsDelimiter(c.Peek())) return true;
  c.SetPosition(start);
  return false;
}

std::optional<std::string> ReadText(xmlBContext& c) {
  if (c.HasError()) return std::nullopt;
  std::string text;
  bool collected = false;
  while (c.EnsureData()) {
    // Plain bytes a stretch at a time, up to the bound; the bound's own message and every
    // markup byte go through the byte-wise steps below.
    if (text.size() < kMaxText) {
      const std::string_view run = c.Run();
      const std::size_t limit = std::min(run.size(), kMaxText - text.size());
      std::size_t n = 0;
      while (n < limit && run[n] != '<' && run[n] != '&' && run[n] != '\0') ++n;
      if (n > 0) {
        text.append(run.data(), n);
        c.SetPosition(c.GetPosition() + int(n));
        collected = true;
        continue;
      }
    }
    const char byte = c.Peek();
    if (byte == '\0') break;
    if (byte == '<') {
      if (!c.MatchString("<![CDATA[")) break;
      // The section's bytes as they are, up to its end.
      collected = true;
      for (;;) {
        if (!c.EnsureData()) return std::nullopt;
        if (c.MatchString("]]>")) break;
        if (!Append(c, text, c.Peek())) return std::nullopt;
        c.Advance();
      }
      continue;
    }
    c.Advance();
    char decoded = byte;
    if (byte == '&') {
      decoded = DecodeEntity(c);
      if (c.HasError()) return std::nullopt;
    }
    if (!Append(c, text, decoded)) return std::nullopt;
    collected = true;
  }
  if (c.HasError() || !collected) return std::nullopt;
  return text;
}

void ReadEndTag(xmlBContext& c, std::string_view name) {
  c.SkipMisc();
  std::string tag = "</";
  tag += name;
  tag += '>';
  ExpectString(c, tag);
}

namespace {

std::string StartTag(std::string_view name) {
  return "<" + std::string(name);
}

void ReadTextBody(xmlBContext& c, std::string_view name, std::optional<std::string>& out) {
  std::optional<std::string> text = ReadText(c);
  if (c.HasError()) return;
  std::string end = "</";
  end += name;
  end += '>';
  ExpectString(c, end);
  if (!c.HasError()) out = std::move(text);
}

int ReadIntegerBody(xmlBContext& c, std::string_view name) {
  c.SkipMisc();
  const int value = c.ReadInteger();
  ReadEndTag(c, name);
  return value;
}

}  // namespace

void ReadRequiredText(xmlBContext& c, std::string_view name, std::optional<std::string>& out) {
  ReadRequiredTag(c, StartTag(name));
  ReadTextBody(c, name, out);
}

void ReadOptionalText(xmlBContext& c, std::string_view name, std::optional<std::string>& out) {
  if (!MatchOptionalTag(c, StartTag(name))) return;
  ExpectChar(c, '>');
  ReadTextBody(c, name, out);
}

void ReadRequiredInteger(xmlBContext& c, std::string_view name, int& out) {
  ReadRequiredTag(c, StartTag(name));
  const int value = ReadIntegerBody(c, name);
  if (!c.HasError()) out = value;
}

void ReadOptionalInteger(xmlBContext& c, std::string_view name, int& out) {
  if (!MatchOptionalTag(c, StartTag(name))) return;
  ExpectChar(c, '>');
  const int value = ReadIntegerBody(c, name);
  if (!c.HasError()) out = value;
}

void ReadRequiredBoolean(xmlBContext& c, std::string_view name, int& out) {
  ReadRequiredTag(c, StartTag(name));
  c.SkipMisc();
  const int value = c.ReadBoolean();
  ReadEndTag(c, name);
  if (!c.HasError()) out = value;
}

void ReadAttribute(xmlBContext& c, std::string_view attribute, std::optional<std::string>& out) {
  if (c.HasError()) return;
  if (out) {
    c.SetError("Duplicate attribute: " + std::string(attribute));
    return;
  }
  const char quote = c.ExpectQuote();
  std::optional<std::string> value = c.ReadAttributeValue(kMaxAttribute, quote);
  ExpectChar(c, quote);
  if (!c.HasError()) out = value.value_or(std::string());
}

namespace {

// The permissions a plain fopen would have given the file: what the process's mask leaves of
// rw for everyone. Read from the process's status, since asking umask() for it changes it.
mode_t NewFileMode() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Umask:", 0) == 0)
      return mode_t(0666) & ~mode_t(std::stoul(line.substr(6), nullptr, 8));
  return 0644;
}

}  // namespace

FileWrite WriteDocumentFile(const foundation::xmlBBase& root, const std::string& path) {
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return FileWrite::kCannotCreate;
  std::FILE* file = ::fdopen(fd, "wb");
  if (!file) {
    const int saved = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    errno = saved;
    return FileWrite::kCannotCreate;
  }
  bool ok = ::fchmod(fd, NewFileMode()) == 0;
  foundation::xmlBFileBuffer out(file);
  if (ok) root.Write(out);
  ok = ok && !out.Failed() && std::fflush(file) == 0 && std::ferror(file) == 0 && ::fsync(fd) == 0;
  int saved = errno;
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    saved = errno;
  }
  if (ok) return FileWrite::kWritten;
  ::unlink(temp.c_str());
  // A failure reported with no reason of its own (a short write of a full disc sets ENOSPC,
  // but a buffered one may not) still says that the disc refused the data.
  errno = saved ? saved : EIO;
  return FileWrite::kFailed;
}

}  // namespace catalog::xml
