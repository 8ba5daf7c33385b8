#pragma once
// The view filter lives in viewfilter/; this name stays for the files that include it here.
#include "browser/viewfilter/view_filter.h"
