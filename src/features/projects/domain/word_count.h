#pragma once
#include <QStringView>

#include <cstdint>

namespace zelk {

// The words of a draft: the pieces left when the trimmed text is split at
// every run of white space (Unicode spaces and line breaks included); an
// empty or all-blank text has none.
std::int64_t countWords(QStringView text);

}  // namespace zelk
