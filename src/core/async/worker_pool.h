#pragma once
// The threads that run heavy work off the UI thread (see worker.h). They are
// joined, not merely waited for, before the application object and the
// libraries are torn down: a worker thread that is still in its thread-exit
// clean-up (thread-local state of OpenSSL and Qt) while the process runs its
// exit handlers corrupts the heap.
#include <chrono>
#include <cstddef>
#include <functional>

namespace zelk::async {

// Which threads a job waits for. Pictures, copies, archives and parses
// share one queue, where a job may wait seconds behind a wall of others;
// the short writes of what the user typed (the draft and edit journals)
// have threads of their own, so a kill while the others run finds the text
// on the disk. The records of kept edits, whose size comes from the disk
// (one may hold megabytes), have one thread of their own: out of the words'
// way and out of the shared queue, and in order, so that a read asked
// after a rewrite sees it and two rewrites of one record never interleave.
// The words' threads never flush: what they write is where a kill keeps it
// when they return, and the journals' flushes, which wait behind every
// other writer of the disk, run on a thread of their own (journalFlushes),
// so a keystroke's write never waits behind the flush of an earlier one.
enum class WorkerLane { shared, words, keptRecords, journalFlushes };

// Queues `job` for a worker thread of `lane`; threads are started as
// needed, up to the lane's limit. After `stopWorkers` the job runs at once
// on the calling thread.
void postToWorker(std::function<void()> job, WorkerLane lane = WorkerLane::shared);

// How many jobs of the shared lane run at once: as many as the processor
// has cores, at least two.
std::size_t workerThreadLimit();
// Benchmarks measure a machine of few cores on this one. A lowered limit
// holds back new jobs until fewer than `limit` run.
void setWorkerThreadLimit(std::size_t limit);

// After the event loop: turns it until no job is queued or running on a
// worker and what awaited them has run, for at most `bound`. The entry
// points call it once their windows are gone and before the rest of the
// app goes, so that what a view still awaited (a cover's decode) ends as it
// would have had the window gone a moment earlier, and no coroutine is left
// suspended at the exit.
void settleWorkers(std::chrono::milliseconds bound);

// Runs every queued job to its end, then joins the worker threads: when it
// returns, no worker thread of the process exists any more. The entry points
// call it after their event loop and before the application object goes.
void stopWorkers();

}  // namespace zelk::async
