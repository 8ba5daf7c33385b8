#pragma once
// The record of a search the Search pane asks the view filter to browse (event 28); the
// record itself is a window contract.
#include "frames/search_record.h"
