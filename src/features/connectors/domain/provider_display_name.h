#pragma once
#include <QString>

namespace zelk {

// Trimmed, every run of white space made one space; blank text throws an
// InvalidArgument naming `displayName`.
QString providerDisplayName(const QString& text);

}  // namespace zelk
