#pragma once
// Paints one output tile of the gallery: the picture covering the top (or
// the broken-image box on a faint grey), the output id cut with an
// ellipsis, its type, and the two text buttons side by side, one above the
// other when the tile is too narrow. Pressing an enabled button asks for
// its action on the row.
#include <QFont>
#include <QRect>
#include <QStyledItemDelegate>

namespace zelk {

class GenerationTileDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr int kTileHeight = 330;
  // Between neighbouring tiles, split around each one.
  static constexpr int kGap = 16;
  static constexpr int kBrokenIconSize = 48;

  explicit GenerationTileDelegate(QObject* parent = nullptr);

  struct Layout {
    QRect card;
    QRect picture;
    QRect id;
    QRect type;
    QRect useButton;
    QRect compareButton;
  };
  // Where the parts lie in a grid cell, with `font` the view's font.
  static Layout layout(const QRect& cell, const QFont& font);

  void setActionsEnabled(bool useAsReference, bool compare);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 Q_SIGNALS:
  void useAsReferenceRequested(int row);
  void compareRequested(int row);

 protected:
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

 private:
  bool m_useEnabled = false;
  bool m_compareEnabled = false;
};

}  // namespace zelk
