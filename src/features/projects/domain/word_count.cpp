#include "features/projects/domain/word_count.h"

namespace zelk {

namespace {

bool isWhiteSpace(QChar c) {
  // A byte-order mark inside a text counts as white space, as it does for
  // trimming; every white-space character lies in the basic plane.
  return c.isSpace() || c.unicode() == 0xFEFF;
}

}  // namespace

std::int64_t countWords(QStringView text) {
  std::int64_t words = 0;
  bool inWord = false;
  for (const QChar c : text) {
    const bool space = isWhiteSpace(c);
    if (!space && !inWord) ++words;
    inWord = !space;
  }
  return words;
}

}  // namespace zelk
