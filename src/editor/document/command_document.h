#pragma once
// The editor's command document: the settings of one filter page as a command name and a
// list of typed parameters, written as one line
//   <?xml version="1.0"?><command><name>NAME</name><parameters>...</parameters></command>
// with each parameter an element named after its type ("int", "float", "string") whose
// "id" attribute names it. Pages write their settings into it, the edit manager compares
// them, and presets store its bytes in the settings store.
//
// Numbers are written and read without the user's locale: a decimal comma would break every
// stored preset.
#include <string_view>

#include "editor/document/xml_document.h"

namespace editor {

class CommandDocument : public XmlDocument {
 public:
  // A new tree: the declaration as root, the command `name` and an empty parameter list.
  int Create(std::string_view name);

  // The element of parameter `id` of `type` among the command's parameters; with `create`
  // a new one is appended when there is none. Null without a command or parameters element,
  // and (to create) for an id that could not be written (XmlElement::IsWritableAttributeValue).
  XmlElement* FindParameter(std::string_view id, std::string_view type, int create);

  // 1, or 0 when the document has no command or parameters element or the id cannot be
  // written. A string value reads back exactly as it was set, blanks and line breaks included.
  int SetIntParameter(std::string_view id, int value);
  int SetFloatParameter(std::string_view id, double value);  // six decimals
  int SetStringParameter(std::string_view id, const char* text);

  // 0 when the parameter is absent (the out value untouched); otherwise 1 with *out the
  // value: an int's leading decimal digits with their sign (0 when there are none, held at
  // the int range when the digits go beyond it), a float's leading number (0.0 when none).
  int GetIntParameter(std::string_view id, int* out);
  int GetFloatParameter(std::string_view id, double* out);
  // 0 when absent. Otherwise the text is copied into `out` (size bytes) and terminated; an
  // element without text leaves `out` untouched. A value that does not fit is cut before
  // size - 1 bytes at a character boundary, and the answer is 0.
  int GetStringParameter(std::string_view id, char* out, int size);

 private:
  XmlElement* FindCommand() const;
};

}  // namespace editor
