#pragma once
// Dialog font substitution. Dialogs run from a copy of their template whose font is
// replaced first: with double-byte support (the Traditional Chinese interface) a template
// in the logical face "MS Shell Dlg" gets the face of the default interface font (and, for
// the usual 8 points, that font's own size); a template without a font gets the default
// interface font. Every other template stays as stored.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/wintypes.h"
#include "ui/dialog_template.h"

class QFont;
class QWidget;

namespace ui {
class Dialog;
}

namespace foundation {

// Whether the interface needs double-byte text (on for the zh-TW interface; tests flip it).
bool IsDoubleByteEnabled();
void SetDoubleByteEnabled(bool enabled);

// The default interface font: the desktop's general font, or, when double-byte text is on
// and that face lacks Traditional Chinese, the first face that has it.
QFont DefaultGuiFont();

class DialogTemplateCopy {
 public:
  // The registered template of the id; false when there is none.
  bool LoadFromResource(UINT id);
  bool Load(const ui::DialogTemplate& t);
  // False when the template has no font; else its face (at most 32 characters) and points.
  bool GetFont(std::string* face, int* points) const;
  // Sets face (cut to 31 characters) and points, keeping weight, italic and character set;
  // false when no template is loaded.
  bool SetFont(const std::string& face, int points);
  // The default interface font's face, at `points` or, for 0, that font's own size.
  bool SetDefaultFont(int points);
  void Free() { template_.reset(); }
  bool HasTemplate() const { return template_.has_value(); }
  const ui::DialogTemplate& Template() const { return *template_; }

 private:
  std::optional<ui::DialogTemplate> template_;
};

// The substitution rule above, applied to a loaded copy.
void SubstituteDialogFont(DialogTemplateCopy& copy);

// Makes the dialog of a template (the caller's class, or a plain ui::Dialog when null).
using DialogFactory =
    std::function<std::unique_ptr<ui::Dialog>(ui::DialogTemplate t, QWidget* parent)>;
// Loads the template of the id, substitutes its font and runs the dialog modally; the
// dialog's result, or -1 when there is no such template.
int DialogBoxWithFont(UINT id, QWidget* parent, const DialogFactory& factory = {});
// The template of the id with its font substituted; nullopt when there is none.
std::optional<ui::DialogTemplate> LoadDialogTemplateWithFont(UINT id);

}  // namespace foundation
