/*
 * A round dial whose pointer is turned with the mouse or set by messages. The angle is kept in
 * radians in one variable shared by the dials of the process, measured clockwise from the right as
 * screen coordinates run, while callers see degrees counted anticlockwise; each way in or out
 * therefore subtracts from 360. Mouse events record the position and call Track, which stores the
 * angle and tells the parent. Angles set by message are stored and repainted without a report.
 * GeometryFor gives painting and tracking the same centre.
 */
#include "foundation/controls/angle_control.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <cmath>
#include <numbers>

#include "foundation/controls/theme.h"
#include "ui/dialog_template.h"
#include "ui/draw.h"

namespace foundation {
namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kRadiansToDegrees = 57.295827908797776;
// About 0.57 degrees, so a step of one whole degree (0.01745) still counts as a change.
constexpr double kMinimumChange = 0.01;  // radians; smaller moves are not worth a report

// One angle for every dial of the process. How a dial reports changes is its own: a page
// that asks its dial for doubles must not turn its neighbour's integers into addresses.
double g_angle = 0.0;

// Degrees into 0 <= x < 360. The stored angle may come from atan2 (-pi..pi) or from the
// parent (any value), and callers must see one range whichever it was.
double NormalDegrees(double degrees) {
  // fmod keeps the sign of its input: -30 stays -30 and becomes 330.
  double d = std::fmod(degrees, 360.0);
  if (d < 0) d += 360.0;
  // A tiny negative value plus 360 can round to exactly 360.0, which belongs to 0.
  return d >= 360.0 ? 0.0 : d;
}

// The second remainder handles both signs: -30 gives 330, and 360 gives 0.
int NormalWholeDegrees(long long degrees) {
  return int(((degrees % 360) + 360) % 360);
}

}  // namespace

AngleControl::AngleControl(QWidget* parent) : QWidget(parent), ui::Window(this) {
  // Qt does not erase the background first; paintEvent must therefore cover the whole widget,
  // which it does with its surface.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

const ui::MessageMap& AngleControl::GetMessageMap() const {
  // Built on the first call and shared by all dials; messages not listed are left to the base map.
  static const auto map = ui::MessageMap::For<AngleControl>(ui::Window::BaseMap())
                              .Message(WM_ANGLE_SETANGLE, &AngleControl::OnSetAngle)
                              .Message(WM_ANGLE_GETANGLE, &AngleControl::OnGetAngle)
                              .Message(WM_ANGLE_SETANGLEDOUBLE, &AngleControl::OnSetAngleDouble)
                              .Message(WM_ANGLE_GETANGLEDOUBLE, &AngleControl::OnGetAngleDouble)
                              .Message(WM_ANGLE_REPORTDOUBLE, &AngleControl::OnReportDouble);
  return map;
}

// For 100 x 80: d = 80, v = 8, diameter 72, r = 36. The v pixels left over are the room for the
// shadow, and r is both coordinates of the centre.
AngleControl::Geometry AngleControl::GeometryFor(int width, int height) {
  Geometry g{};
  g.d = std::max(0, std::min(height, width));
  g.v = int(0.1 * g.d);
  g.diameter = g.d - g.v;
  g.r = g.diameter / 2;
  return g;
}

double AngleControl::StoredAngle() {
  return g_angle;
}

// The angle outlives any single dial, so one test would otherwise pass its value on to the next.
// No dial is repainted here.
void AngleControl::ResetForTesting() {
  g_angle = 0.0;
}

void AngleControl::StoreDegrees(double degrees) {
  // 90 degrees is stored as 270 in radians, 4.712, whose sine of -1 points up on the screen.
  const double radians = (360.0 - degrees) * kDegreesToRadians;
  if (std::fabs(radians - g_angle) <= kMinimumChange) return;
  g_angle = radians;
  // Only this dial is repainted; another one shows the shared angle when it is next painted.
  update();
}

LRESULT AngleControl::OnSetAngle(WPARAM, LPARAM lParam) {
  // The cast to int keeps the sign of a negative angle carried in the low 32 bits.
  StoreDegrees(double(int(lParam)));
  return 0;
}

LRESULT AngleControl::OnGetAngle(WPARAM, LPARAM) {
  return NormalWholeDegrees(360 - std::llround(g_angle * kRadiansToDegrees));
}

LRESULT AngleControl::OnSetAngleDouble(WPARAM, LPARAM lParam) {
  // lParam is the address of the caller's double, read during the call and not kept; null is
  // ignored.
  if (const auto* degrees = reinterpret_cast<const double*>(lParam)) StoreDegrees(*degrees);
  return 0;
}

LRESULT AngleControl::OnGetAngleDouble(WPARAM, LPARAM lParam) {
  if (auto* degrees = reinterpret_cast<double*>(lParam))
    *degrees = NormalDegrees(360.0 - g_angle * 180.0 / std::numbers::pi);
  return 0;
}

LRESULT AngleControl::OnReportDouble(WPARAM, LPARAM lParam) {
  reportDouble_ = lParam != 0;
  return 0;
}

// Works on the last recorded mouse position and leaves repainting to the mouse handlers.
void AngleControl::Track() {
  if (!dragging_) return;
  const int r = GeometryFor(width(), height()).r;
  // With the mouse straight above the centre this is -pi/2. Below, that is -90, normalised to 270,
  // and 360 - 270 reports 90.
  const double angle = std::atan2(double(mouseY_ - r), double(mouseX_ - r));
  if (std::fabs(angle - g_angle) <= kMinimumChange) return;
  // Stored before the parent is told, so a handler that asks for the angle gets the new one.
  g_angle = angle;
  ui::Window* parent = GetParent();
  if (!parent) return;
  double reported = NormalDegrees(360.0 - NormalDegrees(angle * 180.0 / std::numbers::pi));
  if (reportDouble_) {
    // The address is that of a local variable: the parent must copy the value while it handles the
    // message.
    parent->SendMessage(WM_ANGLE_CHANGED, WPARAM(GetSafeHwnd()), LPARAM(&reported));
  } else {
    // Rounding can reach 360, as for 359.7, so the whole number is normalised once more and 0 is
    // sent.
    parent->SendMessage(WM_ANGLE_CHANGED, WPARAM(GetSafeHwnd()),
                        LPARAM(NormalWholeDegrees(std::llround(reported))));
  }
}

void AngleControl::paintEvent(QPaintEvent*) {
  // Drawn off screen and copied in one go, so dragging does not flicker.
  QImage surface(size(), QImage::Format_RGB32);
  {
    QPainter p(&surface);
    // The new surface holds undefined pixels; when the theme draws no background, the plain fill
    // must cover them.
    if (ThemeApi::DrawThemeParentBackground(this, p, nullptr) != S_OK)
      p.fillRect(surface.rect(), ui::ToQColor(ui::GetSysColor(ui::COLOR_BTNFACE)));
    const Geometry g = GeometryFor(width(), height());
    const int diameter = g.diameter;
    const double r = g.r;
    if (diameter > 0) {
      const bool enabled = isEnabled();
      if (enabled) {
        // The shadow goes first, moved by v right and down, so that the face covers all but its
        // edge.
        p.setPen(Qt::NoPen);
        p.setBrush(ui::ToQColor(ui::GetSysColor(ui::COLOR_BTNSHADOW)));
        p.drawEllipse(QRect(g.v, g.v, diameter, diameter));
        p.setPen(Qt::black);
        p.setBrush(ui::ToQColor(ui::GetSysColor(ui::COLOR_WINDOW)));
        p.drawEllipse(QRect(0, 0, diameter - 1, diameter - 1));
      } else {
        // Opaque mode paints the gaps of the hatch white; it is switched back so the later drawing
        // is not affected.
        p.setBackgroundMode(Qt::OpaqueMode);
        p.setBackground(Qt::white);
        p.setPen(QColor(70, 70, 70));
        p.setBrush(
            QBrush(ui::ToQColor(ui::GetSysColor(ui::COLOR_INACTIVECAPTION)), Qt::BDiagPattern));
        p.drawEllipse(QRect(0, 0, diameter - 1, diameter - 1));
        p.setBackgroundMode(Qt::TransparentMode);
      }
      const double dot = 0.025 * diameter;
      p.setPen(Qt::NoPen);
      p.setBrush(
          ui::ToQColor(ui::GetSysColor(enabled ? ui::COLOR_SCROLLBAR : ui::COLOR_ACTIVECAPTION)));
      p.drawEllipse(QPointF(r, r), dot, dot);
      // Whole pixels, so the pointer at 90 degrees is one straight column.
      const auto at = [&](double radius, double angle) {
        return QPoint(int(std::lround(r + radius * std::cos(angle))),
                      int(std::lround(r + radius * std::sin(angle))));
      };
      const QPoint centre(g.r, g.r);
      const QPoint tip = at(r, g_angle);
      // Distance of the arrowhead's base from the centre: with diameter 72 and v = 8 it is 20,
      // against 36 for the tip. The two corners lie 0.25 radians to either side.
      const double back = (diameter - 4.0 * g.v) / 2.0;
      const QPoint left = at(back, g_angle - 0.25);
      const QPoint right = at(back, g_angle + 0.25);
      p.setPen(Qt::black);
      p.setBrush(Qt::black);
      p.drawLine(centre, tip);
      p.drawPolygon(QPolygon({tip, left, right}));
    }
  }
  QPainter(this).drawImage(0, 0, surface);
}

void AngleControl::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  // Capture keeps the moves coming when the mouse leaves the dial. The flag must be set before
  // Track, which does nothing without it, so a plain click already turns the pointer.
  SetCapture();
  mouseX_ = e->position().toPoint().x();
  mouseY_ = e->position().toPoint().y();
  dragging_ = true;
  Track();
  update();
}

void AngleControl::mouseMoveEvent(QMouseEvent* e) {
  if (!dragging_) return;
  mouseX_ = e->position().toPoint().x();
  mouseY_ = e->position().toPoint().y();
  Track();
  update();
}

void AngleControl::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  ReleaseCapture();
  update();
  // The release position is not tracked; the angle stays as the last press or move left it.
  dragging_ = false;
}

bool RegisterAngleControlClass() {
  // Ties the class name to a factory; the new dial is a Qt child of the given parent, which
  // deletes it.
  ui::RegisterControlClass(kAngleControlClassName, [](QWidget* parent, const ui::ControlTemplate&) {
    return new AngleControl(parent);
  });
  return true;
}

}  // namespace foundation
