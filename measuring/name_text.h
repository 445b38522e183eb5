#pragma once
// The repair of station and target names, trimming, the strict whole-number conversion,
// whole-number text and the line-file writer: all the foundation's, included here because
// most of the main window's files use them together.

#include "foundation/field_split.h"
#include "foundation/field_text.h"
#include "foundation/number_text.h"
