#pragma once
// How CPropertyBar2 gets its page framework (properties/property_pages.h): a maker registered
// with CPropertyBar2::RegisterPageFramework, else the real one of properties/
// property_framework.h.
#include <functional>

#include "properties/property_pages.h"

class CPropertyBar2;
class IBrowser;

// Makes the framework of a bar, its windows children of `parent` (the bar's client area).
using PropertyPageFrameworkMaker =
    std::function<PropertyPageSet(CPropertyBar2& bar, IBrowser* host, QWidget* parent)>;
