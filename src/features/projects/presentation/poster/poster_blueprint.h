#pragma once
// What a poster page holds: panels at rectangles of a design canvas, each
// with a block the poster draws and an optional title.
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

class QWidget;

namespace zelk {

// A ready-made view; the poster takes ownership of what `make` returns.
struct PosterCustomBlock {
  std::function<QWidget*()> make;
};

struct PosterFact {
  QString label;
  QString fieldKey;
};

struct PosterIdentityBlock {
  int titleLines = 1;
  bool wideFactLabels = false;
  QString subtitleFieldKey;
  QString subtitlePlaceholder;
  std::vector<PosterFact> facts;
  std::optional<QString> emblemSlot;
};

struct PosterNotesBlock {
  QString fieldKey;
  QString hint;
  int maxLines = 1;
};

struct PosterSlotsBlock {
  QString slotKeyPrefix;
  QStringList slotLabels;
  std::optional<int> columns;
  bool showLabels = true;
  bool showCaptions = true;
};

using PosterBlock = std::variant<PosterCustomBlock, PosterIdentityBlock, PosterNotesBlock, PosterSlotsBlock>;

struct PosterBlueprintPanel {
  QRectF rect;  // left, top, right, bottom in design units
  PosterBlock block;
  std::optional<QString> title;
};

struct PosterBlueprint {
  std::vector<PosterBlueprintPanel> panels;
  QSizeF designSize;
};

// A panel rectangle from its left, top, right and bottom edges.
inline QRectF posterRect(double left, double top, double right, double bottom) {
  return QRectF(QPointF(left, top), QPointF(right, bottom));
}

}  // namespace zelk
