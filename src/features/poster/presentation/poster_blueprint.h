#pragma once
// A poster declared rather than drawn: panels at rectangles of the design
// canvas (1536 × 1024), each holding one block of a known kind. The one
// renderer, BlueprintPoster, draws any blueprint over a poster document;
// every editable element reads and writes one field of the document by a
// key derived from its block's key prefix (posterKey, posterBlockKeys).
#include "features/poster/presentation/poster_stack.h"

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

class QWidget;

namespace zelk {

// A ready-made view; the poster takes what `make` returns.
struct PosterCustomBlock {
  std::function<QWidget*()> make{};
};
// The four event kinds with their marks and descriptions.
struct PosterLegendBlock {};
// Ten (or `count`) events on an axis, odd ones above it, even ones below.
struct PosterEventsBlock {
  QString prefix{};
  int count = 10;
};
struct PosterSectionsBlock {
  QString prefix{};
  QStringList headings{};  // the first may be empty
};
struct PosterListBlock {
  QString prefix{};
  int count = 0;
};
struct PosterChoiceBlock {
  QString fieldKey{};
  QStringList options{};
};
struct PosterMembersBlock {
  QString prefix{};
  int count = 0;
  bool stacked = false;
  QString cardLabel{};
  QString notesHint{};
  QString imageLabel{};
};
struct PosterHierarchyBlock {
  QString prefix{};
  std::vector<QStringList> tiers{};  // slot labels per tier, top first
};
struct PosterChipsBlock {
  QString prefix{};
  int count = 0;
  int columns = 1;
};
struct PosterTimelineBlock {
  QString prefix{};
  int count = 0;
};
struct PosterScaleBlock {
  QString prefix{};
  std::vector<std::pair<QString, QString>> scales{};  // (low end, high end)
};
struct PosterNotesBlock {
  QString fieldKey{};
  QString hint{};
  int maxLines = 1;
};
struct PosterPaletteBlock {
  QString prefix{};
  QStringList defaultLabels{};
};
struct PosterSlotsBlock {
  QString prefix{};
  QStringList labels{};  // at least one
  std::optional<int> columns{};
  bool showLabels = true;
  bool showNotes = false;
};
struct PosterFact {
  QString label{};
  QString fieldKey{};
};
struct PosterIdentityBlock {
  int titleLines = 1;  // 1 or 2
  bool split = false;
  QString subtitleKey{};
  QString subtitleHint{};
  std::vector<PosterFact> facts{};
  std::optional<QString> emblemSlot{};
};

using PosterBlock =
    std::variant<PosterCustomBlock, PosterLegendBlock, PosterEventsBlock, PosterSectionsBlock, PosterListBlock,
                 PosterChoiceBlock, PosterMembersBlock, PosterHierarchyBlock, PosterChipsBlock, PosterTimelineBlock,
                 PosterScaleBlock, PosterNotesBlock, PosterPaletteBlock, PosterSlotsBlock, PosterIdentityBlock>;

struct PosterBlueprintPanel {
  QRectF rect{};  // design units; posterRect(left, top, right, bottom)
  PosterBlock block{};
  std::optional<QString> title{};
};

struct PosterBlueprint {
  static QSizeF defaultSize() { return {1536, 1024}; }
  std::vector<PosterBlueprintPanel> panels{};  // later panels lie above earlier ones
  QSizeF size = defaultSize();
  // What the size the poster is shown at is kept under (see PosterCanvas).
  QString kind = QStringLiteral("poster");
};

// "<prefix>.<n>" and "<prefix>.<n>.<part>"; n is 1-based, without zeros.
QString posterKey(const QString& prefix, int n);
QString posterKey(const QString& prefix, int n, const QString& part);

// Every text field key and image slot id a block reads, in drawing order.
struct PosterBlockKeys {
  QStringList fields{};
  QStringList imageSlots{};
};
PosterBlockKeys posterBlockKeys(const PosterBlock& block);

// The event kinds, in table order: ids "event", "conflict", "discovery",
// "turning".
struct PosterEventKind {
  QString id{};
  QString label{};
  QString description{};
};
const std::vector<PosterEventKind>& posterEventKinds();
// The kind a stored text names; "event" for any other text.
int posterEventKindIndex(const QString& stored);

// The scale value of a stored text: a whole number, or 0.
int posterScaleValue(const QString& stored);

// Rows and columns of a slots block: columns clamped to 1 … slots.
std::pair<int, int> posterSlotGrid(int slotCount, std::optional<int> columns);

}  // namespace zelk
