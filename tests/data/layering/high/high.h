#pragma once
// A higher folder that includes a lower one, as it may.
#include "low/low.h"
