#pragma once
#include <QString>

namespace zelk {

// Equality of two texts' UTF-8 bytes that always looks at every byte of the
// longer one, so the time taken tells nothing about where they differ or
// how long the expected text is.
bool constantTimeTextEquals(const QString& a, const QString& b);

}  // namespace zelk
