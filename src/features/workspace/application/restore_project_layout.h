#pragma once
#include <QString>

#include <qcoro/qcorotask.h>

namespace zelk {

class ProviderContainer;

// Reads the project's stored layout and makes it the app's layout (the
// default layout when none is stored). A failed read or a damaged row
// leaves the layout as it was; nothing is reported.
QCoro::Task<void> restoreProjectLayout(ProviderContainer& providers, QString projectId);

}  // namespace zelk
