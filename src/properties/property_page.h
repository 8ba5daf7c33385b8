#pragma once
// CPropertyDialog: the base of every page of the Properties pane. A page is a child window of
// the pane's scrolling window that fills itself from the pane's items, says whether it applies
// to an item list, and wants the height it was designed with, measured once.
#include <QLineEdit>
#include <QString>

#include "frames/property_pages.h"
#include "ui/window.h"

class QBoxLayout;
class QGridLayout;
class QLabel;

class CPropertyDialog : public ui::Wnd, public PropertyPage {
 public:
  CPropertyDialog(UINT templateId, CPropertyPageHost& host, QWidget* parent);

  // Reloads every control from the host's items.
  virtual int RefreshFromSelection() = 0;
  // Whether the page applies to the items.
  virtual bool TestItems(const CDirRefTable& items) = 0;
  // The designed height, measured on the first call and kept; -1 from a page that fills the
  // scrolling window.
  int GetPageHeight() override;

  UINT GetTemplateId() const { return templateId_; }

  // The framework's view of the page.
  QWidget* GetWindow() override { return this; }
  bool HasDataFor(const CDirRefTable& items) override { return TestItems(items); }
  void Refresh() override { RefreshFromSelection(); }

 protected:
  CPropertyPageHost& Host() const { return host_; }
  // The page's header (control 3366) over an etched line (3620), then a grid of rows the
  // pages fill; every row stretches with the page's width.
  QGridLayout* MakeLayout(const std::string& header);
  // The header and the etched line alone, added to `column`.
  void AddHeader(QBoxLayout* column, const QString& header);
  // A read-only text field with the control id, not yet placed.
  QLineEdit* MakeField(UINT id);
  // A read-only text field with the control id in `row` of the grid, after its label.
  QLineEdit* AddField(QGridLayout* grid, int row, const std::string& label, UINT id);
  void keyPressEvent(QKeyEvent* event) override;

 private:
  CPropertyPageHost& host_;
  UINT templateId_;
  int pageHeight_ = 0;
  int pageHeightKnown_ = 0;
};

// The field texts of a page, as a test or the user reads them.
std::string FieldText(const QWidget* page, UINT id);
