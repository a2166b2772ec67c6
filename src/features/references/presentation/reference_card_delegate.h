#pragma once
// Paints one reference card of the library grid: the picture covering the
// top (or the broken-image placeholder on a faint grey), then the primary
// mark, the name, the type line, the "Set Primary" button and the missing
// line. Pressing the button asks for the row to become primary.
#include "features/references/presentation/reference_card.h"

#include <QRect>
#include <QStyledItemDelegate>

namespace zelk {

class ReferenceCardDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  // Space between neighbouring cards, split around each one.
  static constexpr int kGap = 12;

  explicit ReferenceCardDelegate(QObject* parent = nullptr);

  struct Layout {
    QRect card;
    QRect picture;
    QRect primaryMark;
    QRect name;
    QRect typeLine;
    QRect setPrimaryButton;  // null when the card offers none
    QRect missingLine;
  };
  // Where the parts of `content` lie in a grid cell `cell`.
  static Layout layout(const QRect& cell, const ReferenceCard& content);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 Q_SIGNALS:
  void setPrimaryRequested(int row);

 protected:
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

}  // namespace zelk
