#pragma once
// Coded texts of the bible tables: bible_entries.type, and the canon status of
// bible entries, canon rules and historical events. A stored text that names
// no value makes reading the row fail: there is no fallback.
#include <QString>
#include <QStringView>

#include <array>

namespace zelk {

enum class BibleEntryType {
  overview,
  canonRule,
  faction,
  species,
  location,
  technology,
  powerSystem,
  terminology,
  historicalEvent,
  lore,
  era,
};
inline constexpr std::array kBibleEntryTypes = {
    BibleEntryType::overview,    BibleEntryType::canonRule,   BibleEntryType::faction,
    BibleEntryType::species,     BibleEntryType::location,    BibleEntryType::technology,
    BibleEntryType::powerSystem, BibleEntryType::terminology, BibleEntryType::historicalEvent,
    BibleEntryType::lore,        BibleEntryType::era,
};

QString toText(BibleEntryType value);
QString toQualifiedText(BibleEntryType value);
// Throws FormatException for a text that names no value.
BibleEntryType parseBibleEntryType(QStringView text);

enum class CanonStatus { canon, draft, alternate, deprecated, whatIf };
inline constexpr std::array kCanonStatuses = {CanonStatus::canon, CanonStatus::draft, CanonStatus::alternate,
                                              CanonStatus::deprecated, CanonStatus::whatIf};

QString toText(CanonStatus value);
QString toQualifiedText(CanonStatus value);
// Throws FormatException for a text that names no value.
CanonStatus parseCanonStatus(QStringView text);

}  // namespace zelk
