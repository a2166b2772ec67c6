#pragma once
// What the dashboard's AI activity and notifications cards show of a
// project's generation jobs: the few newest jobs each card lists and the
// number of jobs per status. Only these rows are read, however many jobs
// there are.
#include "features/ai/domain/generation_job.h"

#include <cstdint>
#include <vector>

namespace zelk {

struct GenerationActivity {
  static constexpr int kLatestShown = 3;
  static constexpr int kNoticesShown = 4;

  // Newest first, at most kLatestShown of any status.
  std::vector<GenerationJob> latest;
  // Newest first, at most kNoticesShown completed or failed jobs.
  std::vector<GenerationJob> finished;
  std::int64_t total = 0;
  std::int64_t running = 0;  // queued, preparing or running
  std::int64_t done = 0;
  std::int64_t failed = 0;

  bool operator==(const GenerationActivity&) const = default;
};

}  // namespace zelk
