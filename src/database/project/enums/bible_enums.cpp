/*
 * Converts bible entry types and canon statuses to and from text. Each enumeration has one table
 * that serves its plain text, its qualified text and its parser, so a renamed text changes all
 * three at once. Parsing throws on an unknown text.
 */
#include "database/project/enums/bible_enums.h"

#include "database/project/enums/stored_enum_names.h"

namespace zelk {
namespace {

// Sized by the header's list, so a new type needs an entry there and a text here at the same
// position.
constexpr stored_enum::Names<BibleEntryType, kBibleEntryTypes.size()> kEntryTypes{
    QLatin1String("BibleEntryType"),
    {QLatin1String("overview"), QLatin1String("canonRule"), QLatin1String("faction"), QLatin1String("species"),
     QLatin1String("location"), QLatin1String("technology"), QLatin1String("powerSystem"),
     QLatin1String("terminology"), QLatin1String("historicalEvent"), QLatin1String("lore"), QLatin1String("era")}};

// Texts follow the enumerators' spelling, capitals included: whatIf, at position 4, is "whatIf".
constexpr stored_enum::Names<CanonStatus, kCanonStatuses.size()> kCanonStatusTexts{
    QLatin1String("CanonStatus"),
    {QLatin1String("canon"), QLatin1String("draft"), QLatin1String("alternate"), QLatin1String("deprecated"),
     QLatin1String("whatIf")}};

}  // namespace

QString toText(BibleEntryType value) { return kEntryTypes.nameOf(value); }
QString toQualifiedText(BibleEntryType value) { return kEntryTypes.qualifiedNameOf(value); }
BibleEntryType parseBibleEntryType(QStringView text) { return kEntryTypes.parseOrThrow(text); }

QString toText(CanonStatus value) { return kCanonStatusTexts.nameOf(value); }
QString toQualifiedText(CanonStatus value) { return kCanonStatusTexts.qualifiedNameOf(value); }
CanonStatus parseCanonStatus(QStringView text) { return kCanonStatusTexts.parseOrThrow(text); }

}  // namespace zelk
