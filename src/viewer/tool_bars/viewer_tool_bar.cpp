/*
 * Routes a tool window's size changes to the derived bar's Layout, F1 to the help topic and wheel
 * turns to the chosen target.
 */
#include "viewer/tool_bars/viewer_tool_bar.h"

#include <QKeyEvent>

#include "resources/strings.h"
#include "ui/help.h"
#include "viewer/tool_bars/wheel_forwarder.h"

CViewerToolBar::CViewerToolBar(UINT paneId, UINT titleString, UINT helpTopic, QWidget* parent)
    : CPicoraDockingControlBar(paneId, resources::LoadString(titleString), parent),
      helpTopic_(helpTopic),
      wheel_(new viewer::WheelForwarder(this)) {}

// The forwarder is a QObject child of the bar and is deleted with it.
CViewerToolBar::~CViewerToolBar() = default;

void CViewerToolBar::SetWheelTarget(QWidget* target) {
  wheel_->SetTarget(target);
}

void CViewerToolBar::OnSize(int, int) {
  Layout();
}

void CViewerToolBar::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) ui::HtmlHelp(this, helpFile_, ui::HH_HELP_CONTEXT, helpTopic_);
  CPicoraDockingControlBar::keyReleaseEvent(event);
}
