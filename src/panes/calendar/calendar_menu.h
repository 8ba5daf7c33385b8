#pragma once
// CCalendarMenu: the small modal picker a calendar control opens when the right button goes
// down on a block's title. A column of nine rows centred on the press point lists the years,
// months or days around the block's date; the user keeps the button down, moves to a row
// (the rows scroll while the pointer stays above or below the column, faster the farther it
// is) and releases the button on it to choose it. Rows outside the dated span stay blank and
// cannot be chosen. The column stays on the screen that holds the press point.
#include <QDialog>
#include <QFont>
#include <QLocale>

#include "foundation/util/date_time_fields.h"
#include "ui/window.h"

class CCalendarFonts;

class CCalendarMenu : public QDialog, public ui::Window {
 public:
  enum Kind : int { kYears = 0, kMonths = 1, kDays = 2 };
  static constexpr int kRows = 9;
  static constexpr UINT kAutoScrollTimer = 1;
  static constexpr int kAutoScrollMs = 200, kFastestScrollMs = 10;

  // The rows are written in the calendar's locale font, without its bold.
  explicit CCalendarMenu(const CCalendarFonts& fonts, QWidget* parent = nullptr);
  ~CCalendarMenu() override;

  // Shows the picker around (x, y) (screen coordinates) until `button` (Qt::LeftButton or
  // Qt::RightButton) is released; `out` gets the chosen date, or `current` when nothing was
  // chosen. Returns `out`.
  foundation::DateTimeFields* Popup(foundation::DateTimeFields* out, int x, int y,
                                    const foundation::DateTimeFields& current, int kind,
                                    Qt::MouseButton button,
                                    const foundation::DateTimeFields& minimum,
                                    const foundation::DateTimeFields& maximum);

  // The picker open now, or null.
  static CCalendarMenu* Active();

  // ---- what the rows show
  const foundation::DateTimeFields& GetTopDate() const { return topDate_; }
  foundation::DateTimeFields RowDate(int row) const;
  // Empty for a row outside the choosable span.
  QString RowText(int row) const;
  QRect RowRect(int row) const;
  int GetRowHeight() const { return rowHeight_; }
  // The period of the auto-scroll timer; 0 while it does not run.
  int GetAutoScrollInterval() const { return HasTimer(kAutoScrollTimer) ? interval_ : 0; }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void Prepare(const foundation::DateTimeFields& current, const foundation::DateTimeFields& minimum,
               const foundation::DateTimeFields& maximum);
  void Measure();
  void Place();
  void OnAutoScroll();
  void StartAutoScroll(int intervalMs);
  foundation::DateTimeFields Step(const foundation::DateTimeFields& date, int units) const;
  bool Choosable(const foundation::DateTimeFields& date) const;

  QFont font_;
  QLocale locale_;
  int width_ = 0;
  int rowHeight_ = 0;
  int x_ = 0, y_ = 0;
  foundation::DateTimeFields topDate_;
  int kind_ = kYears;
  Qt::MouseButton button_ = Qt::RightButton;
  foundation::DateTimeFields minimum_, maximum_;
  int interval_ = kAutoScrollMs;
  QPoint pointer_;  // the last pointer position seen, screen coordinates
  bool pointerKnown_ = false;
};
