#pragma once
// The Properties pane's real framework: the tab strip, the scrolling window and the pages,
// listed in the order they refresh and stacked per tab in the order they show.
#include "frames/property_pages.h"

class IBrowser;

// The strip and the scrolling window alone, children of `parent`.
PropertyPageSet MakePropertyFrame(CPropertyPageHost& host, QWidget* parent);
// The frame with every page, children of its scrolling window; `browser` is the window the
// pane belongs to (null: the metadata pages show nothing).
PropertyPageSet MakePropertyPageSet(CPropertyPageHost& host, QWidget* parent,
                                    IBrowser* browser = nullptr);
// Fills the page-framework slot (frames/property_pages.h) with the real framework.
void RegisterPropertyPageFramework();
