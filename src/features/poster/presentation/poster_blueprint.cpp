/*
 * Defines the keys by which a blueprint's blocks name their fields and image slots, and reads
 * stored strings back into usable numbers. posterBlockKeys lists what a block uses by visiting it
 * with KeysOf, which repeats the numbering of the widget builders without making any widget. The
 * two must stay in step, or the listed keys differ from the ones the poster reads and writes.
 * Stored values that can't be read fall back to a default instead of failing.
 */
#include "features/poster/presentation/poster_blueprint.h"

#include <algorithm>

namespace zelk {

// Prefix "cast" and number 3 give "cast.3"; the overload below extends that to "cast.3.name".
// Callers count from 1.
QString posterKey(const QString& prefix, int n) { return prefix + QLatin1Char('.') + QString::number(n); }

QString posterKey(const QString& prefix, int n, const QString& part) {
  return posterKey(prefix, n) + QLatin1Char('.') + part;
}

// Built once, on the first call, so the returned reference stays valid. The order matters:
// posterEventKindIndex answers with positions in this list and falls back to the first entry.
const std::vector<PosterEventKind>& posterEventKinds() {
  static const std::vector<PosterEventKind> kinds{
      {QStringLiteral("event"), QStringLiteral("Event"), QStringLiteral("A notable occurrence.")},
      {QStringLiteral("conflict"), QStringLiteral("Conflict"), QStringLiteral("Sustained opposition.")},
      {QStringLiteral("discovery"), QStringLiteral("Discovery"), QStringLiteral("New knowledge or power.")},
      {QStringLiteral("turning"), QStringLiteral("Turning point"), QStringLiteral("A lasting change.")},
  };
  return kinds;
}

// Compares the stored id exactly, not the displayed name, so "turning" gives 3 while "Turning
// point", an empty string or an unknown id gives 0.
int posterEventKindIndex(const QString& stored) {
  const auto& kinds = posterEventKinds();
  for (std::size_t index = 0; index < kinds.size(); ++index) {
    if (kinds[index].id == stored) return static_cast<int>(index);
  }
  return 0;
}

// Text that is not a whole number, such as an empty string or "2.5", gives 0, as does one too
// large for an int. The range is not limited here: "-4" comes back as -4.
int posterScaleValue(const QString& stored) {
  bool ok = false;
  const int value = stored.toInt(&ok);
  return ok ? value : 0;
}

// Returns rows, then columns. Five slots in 3 columns give (5 + 2) / 3 = 2 rows; without a column
// count they share one row of 5. Two slots in 4 columns are cut to 2 columns. The count is raised
// to 1 first, because clamp needs an upper bound no lower than 1 and the division a divisor above
// zero.
std::pair<int, int> posterSlotGrid(int slotCount, std::optional<int> columns) {
  const int count = std::max(1, slotCount);
  const int cols = std::clamp(columns.value_or(count), 1, count);
  return {(count + cols - 1) / cols, cols};
}

namespace {

// The keys are held by reference, so the const overloads can still append to the caller's lists.
// Each kind of block needs an overload, even one that adds nothing.
struct KeysOf {
  PosterBlockKeys& keys;

  void operator()(const PosterCustomBlock&) const {}
  void operator()(const PosterLegendBlock&) const {}
  void operator()(const PosterEventsBlock& block) const {
    for (int n = 1; n <= block.count; ++n) {
      // Each event has four fields, so a count of 2 gives eight keys, from prefix.1.kind to
      // prefix.2.date.
      for (const char* part : {"kind", "title", "text", "date"}) {
        keys.fields << posterKey(block.prefix, n, QString::fromLatin1(part));
      }
    }
  }
  void operator()(const PosterSectionsBlock& block) const {
    for (int n = 1; n <= block.headings.size(); ++n) keys.fields << posterKey(block.prefix, n);
  }
  void operator()(const PosterListBlock& block) const {
    for (int n = 1; n <= block.count; ++n) keys.fields << posterKey(block.prefix, n);
  }
  void operator()(const PosterChoiceBlock& block) const { keys.fields << block.fieldKey; }
  void operator()(const PosterMembersBlock& block) const {
    for (int n = 1; n <= block.count; ++n) {
      keys.fields << posterKey(block.prefix, n, QStringLiteral("name"))
                  << posterKey(block.prefix, n, QStringLiteral("notes"));
      keys.imageSlots << posterKey(block.prefix, n);
    }
  }
  // One counter runs through all tiers, as in the builder that makes the slots; starting again per
  // tier would list the same key twice.
  void operator()(const PosterHierarchyBlock& block) const {
    int n = 0;
    for (const QStringList& tier : block.tiers) {
      for (qsizetype i = 0; i < tier.size(); ++i) keys.imageSlots << posterKey(block.prefix, ++n);
    }
  }
  void operator()(const PosterChipsBlock& block) const {
    for (int n = 1; n <= block.count; ++n) keys.fields << posterKey(block.prefix, n);
  }
  void operator()(const PosterTimelineBlock& block) const {
    for (int n = 1; n <= block.count; ++n) {
      keys.fields << posterKey(block.prefix, n, QStringLiteral("date"))
                  << posterKey(block.prefix, n, QStringLiteral("name"));
    }
  }
  void operator()(const PosterScaleBlock& block) const {
    for (int n = 1; n <= static_cast<int>(block.scales.size()); ++n) keys.fields << posterKey(block.prefix, n);
  }
  void operator()(const PosterNotesBlock& block) const { keys.fields << block.fieldKey; }
  void operator()(const PosterPaletteBlock& block) const {
    for (int n = 1; n <= block.defaultLabels.size(); ++n) {
      keys.fields << posterKey(block.prefix, n, QStringLiteral("label"))
                  << posterKey(block.prefix, n, QStringLiteral("hex"));
    }
  }
  void operator()(const PosterSlotsBlock& block) const {
    for (int n = 1; n <= block.labels.size(); ++n) {
      // Captions are listed only when the block shows notes, but the image slot is listed either
      // way.
      if (block.showNotes) keys.fields << posterKey(block.prefix, n, QStringLiteral("caption"));
      keys.imageSlots << posterKey(block.prefix, n);
    }
  }
  // The title adds no key because it is not a field of the document. The emblem's slot is listed
  // only when the block has one, under its own id without a number.
  void operator()(const PosterIdentityBlock& block) const {
    keys.fields << block.subtitleKey;
    for (const PosterFact& fact : block.facts) keys.fields << fact.fieldKey;
    if (block.emblemSlot) keys.imageSlots << *block.emblemSlot;
  }
};

}  // namespace

PosterBlockKeys posterBlockKeys(const PosterBlock& block) {
  PosterBlockKeys keys;
  std::visit(KeysOf{keys}, block);
  return keys;
}

}  // namespace zelk
