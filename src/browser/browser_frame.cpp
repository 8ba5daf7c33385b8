#include "browser/browser_frame.h"
