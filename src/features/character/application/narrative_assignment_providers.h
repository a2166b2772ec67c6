#pragma once
// What the narrative assignment card reads: the project's novels (its story
// assets) and where an assignment is loaded from.
#include "core/state/future_provider.h"
#include "core/state/provider.h"
#include "features/narrative/domain/narrative_assignment.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelk {

class ProjectDatabase;

struct NarrativeNovelOption {
  QString id;
  QString name;
  bool operator==(const NarrativeNovelOption&) const = default;
};

// The assets of type exactly "story", in the asset list's order; empty
// without a session.
QCoro::Task<std::vector<NarrativeNovelOption>> loadNarrativeNovelOptions(Ref ref);
inline const FutureProvider<std::vector<NarrativeNovelOption>> narrativeNovelOptionsProvider{
    "narrativeNovelOptionsProvider", loadNarrativeNovelOptions};

// The assignment reads of one project. The default answers from the
// project's `NarrativeAssignmentRepository`; tests slow or fail it.
class NarrativeAssignmentSource {
 public:
  virtual ~NarrativeAssignmentSource() = default;
  virtual QCoro::Task<std::optional<NarrativeAssignment>> getAssignment(QString characterId,
                                                                       QString novelWorkspaceId) = 0;
};

using NarrativeAssignmentRepositoryFactory =
    std::function<std::shared_ptr<NarrativeAssignmentSource>(ProjectDatabase& database, QString projectId)>;

NarrativeAssignmentRepositoryFactory narrativeAssignmentRepositoryFactory();

inline const Provider<NarrativeAssignmentRepositoryFactory> narrativeAssignmentRepositoryFactoryProvider{
    "narrativeAssignmentRepositoryFactoryProvider", [](Ref) { return narrativeAssignmentRepositoryFactory(); }};

}  // namespace zelk
