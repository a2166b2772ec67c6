#pragma once
#include <QStringView>

#include <cstdint>
#include <string_view>

namespace zelk {

// The words of a draft: the pieces left when the trimmed text is split at
// every run of white space (Unicode spaces and line breaks included); an
// empty or all-blank text has none.
std::int64_t countWords(QStringView text);
// The same count read from UTF-8 bytes as the database stores them, without
// converting the text first. Bytes that are not valid UTF-8 count as letters,
// as they do once converted (each becomes a replacement character).
std::int64_t countWords(std::string_view utf8);

}  // namespace zelk
