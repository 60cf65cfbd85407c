#pragma once
// A generic walk over everything reachable from a data image's root, written out as JSON.
// Records show their type name and their fields by name (from the reader's type table, so it
// needs no record classes); lists and dynamic values decode as the reader decodes them, so what
// the walk shows is what the engine reads and its errors are the reader's errors.
//
// The walk is bounded: a record or list met again on its own path prints as a cycle marker,
// nesting stops at a depth limit and the whole walk at a value budget, so any image, however
// damaged, is walked in bounded time.
#include <cstdint>
#include <ostream>

#include "mbs/io/MbsReader.h"

namespace mbs::tools {

struct JsonLimits {
  int maxDepth = 64;
  int64_t maxValues = 2'000'000;
};

// Writes {"header": {...}, "root": ...}. Throws the reader's MbsError on corrupt data.
void writeImageJson(MbsReader& reader, std::ostream& out, const JsonLimits& limits = {});

// Number of values the walk visited in its last run on this thread (for the fuzz target).
int64_t lastWalkValueCount();

}  // namespace mbs::tools
