#pragma once
#include "core/state/future_provider.h"

#include <QString>

namespace zelk {

// The registry's name of the project; the id itself when the registry has no
// entry, an empty name, or cannot be read.
QCoro::Task<QString> loadProjectName(Ref ref, QString projectId);

inline const FutureProviderFamily<QString, QString> projectNameProvider{"projectNameProvider", loadProjectName,
                                                                        {.autoDispose = true}};

}  // namespace zelk
