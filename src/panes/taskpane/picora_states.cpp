/*
 * Reads and writes the XML description of the task pane's states and turns it into the
 * CPicoraState objects that the lists show. ParseStatesFile checks the file and starts the
 * acceptor at the root tag; from there an element reads its own attributes, children and closing
 * tag, and gets its children from the factory. An error is kept in the shared context and makes
 * the callers return, so a faulty file yields no tree at all. BuildStates then looks up the names
 * and drops what it cannot resolve. The resulting states own their entries but borrow the buttons.
 */
#include "panes/taskpane/picora_states.h"

#include <QFontMetrics>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "foundation/util/dialog_font.h"
#include "panes/taskpane/task_buttons.h"
#include "ui/draw.h"

namespace taskpane {
namespace {

using foundation::xmlBContext;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The characters from after the opening quote up to the next occurrence of the same quote,
// taken byte for byte; the closing quote is consumed. Empty on an error.
std::string ReadValue(xmlBContext& c) {
  const char quote = c.ExpectQuote();
  if (c.HasError()) return {};
  const std::optional<std::string> text = c.ReadUntil(std::string_view(&quote, 1), true);
  return c.HasError() ? std::string() : text.value_or(std::string());
}

// The value of an attribute whose "Name=" matched; a second one is the error "Duplicate
// attribute: Name".
void ReadAttributeOnce(xmlBContext& c, const char* name, std::optional<std::string>& out) {
  // Having a value marks the attribute as seen, even an empty one: Name="" followed by Name="x" is
  // still a duplicate.
  if (out) {
    c.SetError(std::string("Duplicate attribute: ") + name);
    return;
  }
  out = ReadValue(c);
}

// A decimal number: sign, digits, an optional fraction and an optional signed exponent.
std::string ReadNumberText(xmlBContext& c) {
  // Only collects characters that can belong to a number; the text may come out empty or as a bare
  // sign, and the caller's conversion decides whether it is valid.
  std::string text;
  const auto take = [&] {
    text += c.Peek();
    c.Advance();
  };
  // The limit of 400 characters keeps a long run of digits from growing the text without end. A
  // digit left over then fails the caller's check for the closing quote.
  const auto digits = [&] {
    while (text.size() < 400 && IsDigit(c.Peek())) take();
  };
  if (c.Peek() == '-' || c.Peek() == '+') take();
  digits();
  if (c.Peek() == '.') {
    take();
    digits();
  }
  if (c.Peek() == 'e' || c.Peek() == 'E') {
    take();
    if (c.Peek() == '-' || c.Peek() == '+') take();
    digits();
  }
  return text;
}

// Consumes `ch` or records the runtime's "Char expected" error. Unlike the runtime's own
// test it does not ask for a character after `ch`: the file may end right there.
void Expect(xmlBContext& c, char ch) {
  // The first error is kept; a later mismatch does not replace its message.
  if (c.HasError()) return;
  if (!c.MatchString(std::string_view(&ch, 1)))
    c.SetError(std::string("Char expected: ") + ch + "\n");
}

// Whether the character after a tag name lets the name end there.
bool EndsName(char c) {
  // The cast gives the same answer whether plain char is signed or not. Bytes from 0x80 up become
  // negative and so end a name too.
  return static_cast<signed char>(c) <= 32 || c == '/' || c == '<' || c == '>';
}

void WriteQuoted(foundation::xmlBBuffer& out, const std::string& text) {
  out.AppendChar('"');
  out.Append(text);
  out.AppendChar('"');
}

}  // namespace

// ---- writing

std::string FormatVersion(double version) {
  // Large enough for any finite double: sign, up to 309 digits, the point and 20 decimals make 331
  // characters.
  char buffer[400];
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, version, std::chars_format::fixed, 20);
  std::string text = ec == std::errc() ? std::string(buffer, end) : std::string("0.0");
  // Trailing zeros go, but one digit stays after the point: 1.5 comes out of the conversion with
  // 20 decimals and ends as "1.5", while 2 ends as "2.0".
  const std::size_t point = text.find('.');
  if (point == std::string::npos) return text + ".0";
  while (text.size() > point + 2 && text.back() == '0') text.pop_back();
  return text;
}

// Both attributes are written even when unset, because the parser refuses a command that lacks
// either of them.
void xmlCommand::Write(foundation::xmlBBuffer& out) const {
  out.Append("<Command Name=");
  WriteQuoted(out, Name.value_or(std::string()));
  out.Append(" Visible=");
  WriteQuoted(out, Visible.value_or(false) ? "TRUE" : "FALSE");
  out.Append("/>\n");
}

void xmlState::Write(foundation::xmlBBuffer& out) const {
  out.Append("<PicoraState Name=");
  WriteQuoted(out, Name.value_or(std::string()));
  if (Dialog) {
    out.Append(" Dialog=");
    WriteQuoted(out, *Dialog);
  }
  // The Commands element is written even without children, since ParseContent insists on it.
  out.Append(">\n<Commands>\n");
  WriteChildren(out);
  out.Append("</Commands>\n</PicoraState>\n");
}

void xmlStateCollection::Write(foundation::xmlBBuffer& out) const {
  out.Append("<StateCollection Version=");
  WriteQuoted(out, FormatVersion(Version));
  out.Append(">\n");
  WriteChildren(out);
  out.Append("</StateCollection>");
}

// ---- parsing

void xmlStateCollection::ParseAttributes(xmlBContext& c) {
  c.SkipMisc();
  if (c.HasError()) return;
  if (!c.MatchString("Version=")) {
    c.SetError("Mandatory attribute missing: Version in xmlStateCollection");
    return;
  }
  const char quote = c.ExpectQuote();
  if (c.HasError()) return;
  const std::string number = ReadNumberText(c);
  Expect(c, quote);
  if (c.HasError()) return;
  double value = 0;
  // from_chars takes no plus sign.
  const char* first = number.data() + (!number.empty() && number[0] == '+' ? 1 : 0);
  const char* last = number.data() + number.size();
  // The whole text has to be used up: for "1e" the conversion stops before the e, end differs from
  // last, and the number is refused.
  const auto [end, ec] = std::from_chars(first, last, value);
  // A bare sign or point reads no number. A value beyond the range of a double is kept as
  // its limit: the number has no effect anyway.
  if ((ec != std::errc() && ec != std::errc::result_out_of_range) || end != last) {
    c.SetError("Number expected");
    return;
  }
  Version = value;
  c.SkipMisc();
  if (c.MatchString("Version=")) {
    c.SetError("Duplicate attribute: Version");
    return;
  }
  // A root closed in its own tag has no states and no closing tag to read.
  if (c.SkipChar('/')) {
    Expect(c, '>');
    return;
  }
  Expect(c, '>');
  ParseContent(c);
  c.SkipMisc();
  c.ExpectString("</StateCollection>");
}

// Collects states until something else follows and leaves that unread for the caller, which
// expects the closing tag there. "<PicoraStates" matches the first characters too, but the s does
// not end the name, so the position goes back to the "<".
void xmlStateCollection::ParseContent(xmlBContext& c) {
  for (;;) {
    c.SkipMisc();
    if (c.HasError()) return;
    const int start = c.GetPosition();
    if (!c.MatchString("<PicoraState")) return;
    if (!EndsName(c.Peek())) {
      // A longer element name: not a state.
      c.SetPosition(start);
      c.SkipMisc();
      return;
    }
    std::unique_ptr<xmlState> state = factory_.NewState();
    state->ParseAttributes(c);
    if (c.HasError()) return;
    // Added only once it is completely read; on an error the half-read state is freed instead.
    AddChild(std::move(state));
  }
}

void xmlState::ParseAttributes(xmlBContext& c) {
  // Name and Dialog may come in either order. The first text that is neither ends the loop, and
  // only Name is required, though it may be empty.
  for (;;) {
    c.SkipMisc();
    if (c.HasError()) return;
    if (c.MatchString("Name=")) {
      ReadAttributeOnce(c, "Name", Name);
    } else if (c.MatchString("Dialog=")) {
      ReadAttributeOnce(c, "Dialog", Dialog);
    } else {
      break;
    }
    if (c.HasError()) return;
  }
  if (!Name) {
    c.SetError("Mandatory attribute missing: Name in xmlState");
    return;
  }
  c.SkipMisc();
  // A state has no short form: a "/" here is an error, because the Commands element has to follow.
  Expect(c, '>');
  ParseContent(c);
  c.SkipMisc();
  c.ExpectString("</PicoraState>");
}

void xmlState::ParseContent(xmlBContext& c) {
  c.SkipMisc();
  c.ExpectString("<Commands");
  if (c.HasError()) return;
  if (c.IsAlnum()) {
    c.SetError("White space expected after TAG");
    return;
  }
  c.SkipMisc();
  // An empty "<Commands/>" is complete, so the state simply has no commands.
  if (c.Match2('/', '>')) return;
  Expect(c, '>');
  for (;;) {
    c.SkipMisc();
    if (c.HasError()) return;
    if (!c.MatchKeyword("<Command")) break;
    std::unique_ptr<xmlCommand> command = factory_.NewCommand();
    command->ParseAttributes(c);
    if (c.HasError()) return;
    AddChild(std::move(command));
  }
  c.ExpectString("</Commands>");
  c.SkipMisc();
}

void xmlCommand::ParseAttributes(xmlBContext& c) {
  for (;;) {
    c.SkipMisc();
    if (c.HasError()) return;
    if (c.MatchString("Name=")) {
      ReadAttributeOnce(c, "Name", Name);
    } else if (c.MatchString("Visible=")) {
      if (Visible) {
        c.SetError("Duplicate attribute: Visible");
        return;
      }
      const char quote = c.ExpectQuote();
      const bool value = c.ReadBool();
      Expect(c, quote);
      // Stored only after the closing quote has matched, so a value with extra characters is never
      // kept.
      if (!c.HasError()) Visible = value;
    } else {
      break;
    }
    if (c.HasError()) return;
  }
  if (!Name) {
    c.SetError("Mandatory attribute missing: Name in xmlCommand");
    return;
  }
  if (!Visible) {
    c.SetError("Mandatory attribute missing: Visible in xmlCommand");
    return;
  }
  c.SkipMisc();
  // Accepts the short form as well as a separate closing tag, which must follow without any
  // content between.
  if (c.Match2('/', '>')) return;
  Expect(c, '>');
  c.SkipMisc();
  c.ExpectString("</Command>");
}

std::unique_ptr<xmlStateCollection> PicoraStatesFactory::NewStateCollection() const {
  // The factory passes itself on so that the collection can create its states, and a state its
  // commands. A command has no children and needs none.
  return std::make_unique<xmlStateCollection>(*this);
}
std::unique_ptr<xmlState> PicoraStatesFactory::NewState() const {
  return std::make_unique<xmlState>(*this);
}
std::unique_ptr<xmlCommand> PicoraStatesFactory::NewCommand() const {
  return std::make_unique<xmlCommand>();
}

std::unique_ptr<xmlStateCollection> PicoraStatesAcceptor_::ParseRoot(xmlBContext& c) {
  c.SkipMisc();
  c.ExpectString("<StateCollection");
  if (c.HasError()) return nullptr;
  if (c.IsAlnum()) {
    c.SetError("White space expected after TAG");
    return nullptr;
  }
  return AcceptStateCollection(c);
}

std::unique_ptr<xmlStateCollection> PicoraStatesAcceptor_::AcceptStateCollection(xmlBContext& c) {
  std::unique_ptr<xmlStateCollection> root = factory_->NewStateCollection();
  root->ParseAttributes(c);
  if (c.HasError()) return nullptr;
  return root;
}

std::unique_ptr<xmlStateCollection> ParseStatesFile(const std::string& path, std::string* error) {
  // Reports the message if the caller wants one and returns null, so that every refusal below is a
  // single return.
  const auto fail = [&](const std::string& text) -> std::unique_ptr<xmlStateCollection> {
    if (error) *error = text;
    return nullptr;
  };
  // With an error code the file checks report a missing file through their result instead of
  // throwing.
  std::error_code ec;
  // Only a regular file: a pipe or device of that name would hold the reader forever.
  if (!std::filesystem::is_regular_file(path, ec)) return fail("Cannot open file");
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return fail("Cannot open file");
  if (size > kMaxStatesFileBytes) return fail("File too large");
  foundation::xmlBFileContext context;
  if (!context.Open(path))
    return fail(context.HasError() ? context.GetErrorText() : "Cannot open file");
  PicoraStatesAcceptor_ acceptor;
  std::unique_ptr<xmlStateCollection> root = acceptor.Parse(context);
  // An error counts even if a root came back, so a tree is returned only from a file read without
  // errors.
  if (!root || context.HasError()) return fail(context.GetErrorText());
  // The file grew past the limit while it was read: refuse it as if it had been that size.
  if (context.GetPosition() > int(kMaxStatesFileBytes)) return fail("File too large");
  if (error) error->clear();
  return root;
}

// Keeps the order of the file. A state whose name has no number is left out with all its commands,
// and a command without a button is left out alone, so a state can end up empty but is still
// returned. The buttons have to outlive the states.
std::vector<std::unique_ptr<CPicoraState>> BuildStates(
    const xmlStateCollection& root,
    const std::function<std::optional<int>(const std::string&)>& stateNumber,
    const std::function<CDDBarButton*(const std::string&)>& findButton) {
  std::vector<std::unique_ptr<CPicoraState>> states;
  for (const auto& child : root.GetChildren()) {
    const auto* element = dynamic_cast<const xmlState*>(child.get());
    if (!element || !element->Name) continue;
    const std::optional<int> number = stateNumber(*element->Name);
    if (!number) continue;
    auto state = std::make_unique<CPicoraState>(*number, *element->Name);
    for (const auto& grandChild : element->GetChildren()) {
      const auto* command = dynamic_cast<const xmlCommand*>(grandChild.get());
      if (!command || !command->Name) continue;
      CDDBarButton* button = findButton(*command->Name);
      if (!button) continue;
      auto entry = std::make_unique<CPicoraCommand>();
      entry->button = button;
      // A hidden command stays in the state with visible 0; VisibleEntries and the cursor pass
      // over it.
      entry->visible = command->Visible.value_or(false) ? 1 : 0;
      entry->name = *command->Name;
      state->AddCommand(std::move(entry));
    }
    states.push_back(std::move(state));
  }
  return states;
}

}  // namespace taskpane

// ---- the state model

int CPicoraState::AddCommand(std::unique_ptr<CPicoraCommand> entry) {
  if (!entry) return 0;
  entries_.push_back(std::move(entry));
  return 1;
}

// Works once per state, so all entries have to be added before the first call; later ones would
// get no text size.
void CPicoraState::Measure() {
  if (measured_) return;
  const QFontMetrics metrics(foundation::DefaultGuiFont());
  for (const auto& entry : entries_) {
    if (!entry->button) continue;
    entry->button->SetTextSize(ui::GetTextExtent(metrics, entry->button->GetText()));
  }
  measured_ = true;
}

// Leaves the cursor on a visible entry or at the number of entries, which means the end.
void CPicoraState::SkipHidden() {
  while (cursor_ < int(entries_.size()) && !entries_[std::size_t(cursor_)]->visible) ++cursor_;
}

void CPicoraState::First() {
  cursor_ = 0;
  SkipHidden();
}

// At the end the cursor stays put. With entries visible, hidden, visible, First gives 0, Next
// gives 2, and another Next gives 3, the end.
void CPicoraState::Next() {
  if (cursor_ < int(entries_.size())) ++cursor_;
  SkipHidden();
}

// Does not touch the cursor. The pointers are borrowed and last only as long as the state keeps
// its entries.
std::vector<CPicoraCommand*> CPicoraState::VisibleEntries() const {
  std::vector<CPicoraCommand*> out;
  for (const auto& entry : entries_)
    if (entry->visible) out.push_back(entry.get());
  return out;
}
