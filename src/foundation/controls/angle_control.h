#pragma once
// "AngleControl": a dial whose pointer the user drags round to set an angle. The angle is one
// value for the whole process (every dial shows it); whether a dial reports it to its parent
// as a double is the dial's own choice. Angles exchanged with the parent are degrees
// counter-clockwise; the stored angle is radians clockwise on the screen (y grows downwards).
#include <QWidget>

#include "platform/wintypes.h"
#include "ui/messages.h"
#include "ui/window.h"

namespace foundation {

inline constexpr const char* kAngleControlClassName = "AngleControl";

// lParam the angle in whole degrees.
inline constexpr UINT WM_ANGLE_SETANGLE = ui::WM_USER + 10;
// Answers the angle in whole degrees (0..359).
inline constexpr UINT WM_ANGLE_GETANGLE = ui::WM_USER + 11;
// To the parent: wParam the dial's handle, lParam the angle in whole degrees, or the address
// of a double holding it once WM_ANGLE_REPORTDOUBLE was sent.
inline constexpr UINT WM_ANGLE_CHANGED = ui::WM_USER + 12;
// lParam the address of a double: the angle in degrees.
inline constexpr UINT WM_ANGLE_SETANGLEDOUBLE = ui::WM_USER + 13;
// lParam the address of a double that receives the angle in degrees.
inline constexpr UINT WM_ANGLE_GETANGLEDOUBLE = ui::WM_USER + 14;
// lParam non-zero: this dial reports changes as doubles; 0: as whole degrees (the default).
inline constexpr UINT WM_ANGLE_REPORTDOUBLE = ui::WM_USER + 15;

class AngleControl : public QWidget, public ui::Window {
 public:
  explicit AngleControl(QWidget* parent = nullptr);
  const ui::MessageMap& GetMessageMap() const override;

  // The dial's geometry in client pixels: diameter, radius (the centre is (r, r)) and the
  // shadow offset.
  struct Geometry {
    int d, v, diameter, r;
  };
  static Geometry GeometryFor(int width, int height);

  // The process-wide angle (tests start from a known state).
  static double StoredAngle();
  static void ResetForTesting();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  LRESULT OnSetAngle(WPARAM wParam, LPARAM lParam);
  LRESULT OnGetAngle(WPARAM wParam, LPARAM lParam);
  LRESULT OnSetAngleDouble(WPARAM wParam, LPARAM lParam);
  LRESULT OnGetAngleDouble(WPARAM wParam, LPARAM lParam);
  LRESULT OnReportDouble(WPARAM wParam, LPARAM lParam);

  void StoreDegrees(double degrees);
  // Follows the mouse while dragging; tells the parent when the angle moved.
  void Track();

  int mouseX_ = 0;
  int mouseY_ = 0;
  bool dragging_ = false;
  bool reportDouble_ = false;
};

// Registers the class with the dialog templates; true.
bool RegisterAngleControlClass();

}  // namespace foundation
