#pragma once
// A lower folder that reaches up: the include below breaks the folder order low, high.
#include "high/high.h"
