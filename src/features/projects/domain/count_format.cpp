#include "features/projects/domain/count_format.h"

namespace zelk {

namespace {

QString grouped(std::int64_t value, QChar separator) {
  const QString text = QString::number(value);
  const qsizetype sign = value < 0 ? 1 : 0;
  QString out = text.left(sign);
  for (qsizetype i = sign; i < text.size(); ++i) {
    if (i > sign && (text.size() - i) % 3 == 0) out += separator;
    out += text[i];
  }
  return out;
}

}  // namespace

QString formatCount(std::int64_t value) { return grouped(value, QLatin1Char('.')); }

QString formatThousands(std::int64_t value) { return grouped(value, QLatin1Char(',')); }

}  // namespace zelk
