#pragma once
// Fills the chooser slot (frames/tree_choosers.h) with the category and folder chooser
// dialogs of this subsystem.
void RegisterTreeChoosers();
