#pragma once
// The xBase table engine in one include: a context per connection (settings, errors, lock
// group, buffering), tables with typed columns and memos, compound indexes of named tags,
// the expression language, relations with query and sort, the raw file layer and the
// maintenance helpers.
#include "xbase/codes.h"
#include "xbase/context.h"
#include "xbase/datetime.h"
#include "xbase/expr.h"
#include "xbase/field.h"
#include "xbase/field_info.h"
#include "xbase/raw_file.h"
#include "xbase/relation.h"
#include "xbase/repair.h"
#include "xbase/restructure.h"
#include "xbase/table.h"
