#include "features/connectors/domain/constant_time_text.h"

#include <QByteArray>

#include <algorithm>

namespace zelk {

bool constantTimeTextEquals(const QString& a, const QString& b) {
  const QByteArray x = a.toUtf8();
  const QByteArray y = b.toUtf8();
  const qsizetype longer = std::max(x.size(), y.size());
  // Volatile, so the compiler cannot stop the loop at the first difference.
  volatile unsigned diff = static_cast<unsigned>(x.size() ^ y.size());
  for (qsizetype i = 0; i < longer; ++i) {
    const unsigned p = i < x.size() ? static_cast<unsigned char>(x[i]) : 0u;
    const unsigned q = i < y.size() ? static_cast<unsigned char>(y[i]) : 0u;
    diff = diff | (p ^ q);
  }
  return diff == 0;
}

}  // namespace zelk
