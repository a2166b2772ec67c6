#pragma once
// Pieces the design sheet's image cards share: the titled card frame, the
// rounded tile, muted icons and the empty image slot.
#include <QString>
#include <QWidget>

class QLabel;

namespace zelk {

// The card around `content` with `header` above it.
void hostImageCard(QWidget* owner, const QString& objectName, QWidget* header, QWidget* content);

QWidget* imageCardTitle(const QString& value, int size = 16);

// A rounded, bordered tile.
class CharacterImageTile final : public QWidget {
 public:
  explicit CharacterImageTile(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

QLabel* imageCardIcon(const QString& name, int size);

// An empty slot: an icon over its label and "No image".
QWidget* emptyImageSlot(const QString& icon, int iconSize, const QString& label, bool noImageLine = true);

}  // namespace zelk
