#pragma once
// The viewer's tool bars in one include: the histogram, magnifier and navigator bars, and the
// edit panel and preview window of edit mode.
#include "viewer/tool_bars/edit_panel.h"
#include "viewer/tool_bars/histogram_bar.h"
#include "viewer/tool_bars/magnify_bar.h"
#include "viewer/tool_bars/survey_bar.h"
