#pragma once
// The novels a support relationship can be placed in: the open project's
// story assets, in the order the project's asset list gives them.
#include "core/state/future_provider.h"

#include <QString>

#include <vector>

namespace zelk {

struct SupportNovelOption {
  QString id;
  QString name;
  bool operator==(const SupportNovelOption& other) const = default;
};

QCoro::Task<std::vector<SupportNovelOption>> loadSupportNovelOptions(Ref ref);

inline const FutureProvider<std::vector<SupportNovelOption>> supportNovelOptionsProvider{
    "supportNovelOptionsProvider", loadSupportNovelOptions};

}  // namespace zelk
