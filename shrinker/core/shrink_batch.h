#pragma once

#include <functional>
#include <stop_token>
#include <vector>

#include "memory_budget.h"
#include "output_naming.h"
#include "processing_log.h"
#include "shrink_settings.h"

namespace ambrell {

// Shrinks the pictures of `jobs` with the effect of calling ShrinkPicture on each in turn:
// the same files, the same log lines in the same order, and at the first error nothing of
// the later pictures written or logged. Decoding and encoding of several pictures run at
// once on `threads` threads; writing and logging stay in list order on the caller's thread,
// and a picture that an earlier one writes is read only once it has been written. At the
// first error the pictures still in work are given up at once. All of them together take
// their memory beyond streaming from `budget`.
//
// Once `options.stop` is asked for, the batch ends before the next picture is put in
// place: every picture is written whole or not at all, and the ones in work are given up.
// Returns how many pictures were written or refused.
struct BatchOptions {
  std::stop_token stop = {};
  // On the caller's thread: after each picture is written or refused, and every so often
  // while it waits for the next one.
  std::function<void()> afterEach = {};
  std::function<void()> whileWaiting = {};
};
size_t ShrinkBatch(const std::vector<PathPair>& jobs, const ShrinkSettings& settings, ProcessingLog& log,
                   unsigned threads, MemoryBudget& budget, const BatchOptions& options = {});

// The number of threads worth using on this machine.
unsigned BatchThreads();

}  // namespace ambrell
