#include "project_store/selection/selection_model.h"

#include <QHashFunctions>

namespace zelk {

size_t qHash(const SelectionModel& model, size_t seed) {
  // An absent key must hash apart from the empty key, as they compare apart.
  const size_t keyHash = model.workspaceKey ? ::qHash(*model.workspaceKey, seed) : ~seed;
  return qHashMulti(seed, model.entityId, static_cast<int>(model.type), keyHash);
}

}  // namespace zelk
