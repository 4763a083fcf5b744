#include "shrink_batch.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "shrink_picture.h"

namespace ambrell {
namespace {

// How many pictures may be finished ahead of the one being written, for each thread.
constexpr size_t kAheadPerThread = 2;
// How often the caller gets a turn while it waits for a picture.
constexpr auto kWaitingTurn = std::chrono::milliseconds(40);

// A path as the file system resolves it, so that two spellings of one file compare equal.
std::string FileKey(const std::string& path) {
  std::error_code ignored;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ignored);
  return resolved.empty() ? path : resolved.string();
}

// For each job, the last earlier job whose output is this job's source, or -1.
std::vector<long> ReadAfter(const std::vector<PathPair>& jobs) {
  std::vector<long> after(jobs.size(), -1);
  std::map<std::string, long> lastWriter;
  for (size_t j = 0; j < jobs.size(); ++j) {
    if (const auto found = lastWriter.find(FileKey(jobs[j].source)); found != lastWriter.end())
      after[j] = found->second;
    lastWriter[FileKey(jobs[j].output)] = long(j);
  }
  return after;
}

struct Outcome {
  bool done = false;
  std::optional<OutputFile> shrunk;  // nothing: refused
  std::exception_ptr error;
};

class Batch {
 public:
  Batch(const std::vector<PathPair>& jobs, const ShrinkSettings& settings, MemoryBudget& budget, size_t window,
        unsigned decoders)
      : decoders_(decoders),
        jobs_(jobs),
        settings_(settings),
        budget_(budget),
        readAfter_(ReadAfter(jobs)),
        outcomes_(jobs.size()),
        window_(window) {}

  // A worker: takes the next job, waits until it may read its source, shrinks it into an
  // unnamed file.
  void Work() {
    for (;;) {
      size_t j;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopping_ || next_ >= jobs_.size() || next_ < committed_ + window_; });
        if (stopping_ || next_ >= jobs_.size()) return;
        j = next_++;
        changed_.wait(lock, [&] { return stopping_ || long(committed_) > readAfter_[j]; });
        if (stopping_) return;
      }
      Outcome outcome;
      try {
        outcome.shrunk = ShrinkFile(jobs_[j].source, settings_, jobs_[j].output, budget_, stop_.get_token(), decoders_);
      } catch (...) {
        outcome.error = std::current_exception();
      }
      outcome.done = true;
      const std::lock_guard lock(mutex_);
      outcomes_[j] = std::move(outcome);
      changed_.notify_all();
    }
  }

  // The caller's side: each outcome in list order, written and logged, until the caller
  // asks to stop. How many were.
  size_t Commit(ProcessingLog& log, const BatchOptions& options) {
    for (size_t j = 0; j < jobs_.size(); ++j) {
      Outcome outcome;
      {
        std::unique_lock lock(mutex_);
        const auto ready = [&] { return outcomes_[j].done || options.stop.stop_requested(); };
        while (!ready()) {
          if (!options.whileWaiting) {
            changed_.wait(lock, ready);
          } else if (!changed_.wait_for(lock, kWaitingTurn, ready)) {
            lock.unlock();
            options.whileWaiting();
            lock.lock();
          }
        }
        if (options.stop.stop_requested()) return j;
        outcome = std::move(outcomes_[j]);
      }
      if (outcome.error) std::rethrow_exception(outcome.error);
      CommitShrunk(jobs_[j], outcome.shrunk, log);
      {
        const std::lock_guard lock(mutex_);
        committed_ = j + 1;
        changed_.notify_all();
      }
      if (options.afterEach) options.afterEach();
    }
    return jobs_.size();
  }

  // Every worker gives up its picture at once.
  void Stop() {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    stop_.request_stop();
    changed_.notify_all();
  }

 private:
  const unsigned decoders_;
  const std::vector<PathPair>& jobs_;
  const ShrinkSettings& settings_;
  MemoryBudget& budget_;
  const std::vector<long> readAfter_;
  std::vector<Outcome> outcomes_;
  const size_t window_;
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t next_ = 0;
  size_t committed_ = 0;
  bool stopping_ = false;
  std::stop_source stop_;
};

}  // namespace

unsigned BatchThreads() { return Cores(); }

size_t ShrinkBatch(const std::vector<PathPair>& jobs, const ShrinkSettings& settings, ProcessingLog& log,
                   unsigned threads, MemoryBudget& budget, const BatchOptions& options) {
  threads = std::max(1u, threads);
  // The cores go to the pictures first; a batch of fewer pictures than cores lets each
  // picture's decoding share the rest.
  const unsigned decoders = std::max(1u, threads / unsigned(std::clamp<size_t>(jobs.size(), 1, threads)));
  Batch batch(jobs, settings, budget, kAheadPerThread * threads, decoders);
  std::vector<std::jthread> workers;
  for (unsigned i = 0; i < threads; ++i) workers.emplace_back([&] { batch.Work(); });
  // Asked to stop, the pictures in work are given up, and the caller hears of it at once.
  const std::stop_callback stopping(options.stop, [&] { batch.Stop(); });
  try {
    const size_t done = batch.Commit(log, options);
    batch.Stop();
    return done;
  } catch (...) {
    batch.Stop();
    throw;
  }
}

}  // namespace ambrell
