#pragma once
// The design sheet's image cards that only show what their host gives them
// (the workspace gives them nothing, so they show their empty slots):
// turnaround, close-up detail, silhouette, colour palette and accessories.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

class QGridLayout;

namespace zelk {

class TurnaroundCard final : public QWidget {
  Q_OBJECT
 public:
  explicit TurnaroundCard(QMap<QString, QString> views, QWidget* parent = nullptr);
  int columns() const { return m_columns; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void arrange();
  QGridLayout* m_grid;
  QList<QWidget*> m_cells;
  int m_columns = 0;
};

class CharacterCloseUpDetailCard final : public QWidget {
  Q_OBJECT
 public:
  explicit CharacterCloseUpDetailCard(QStringList images, QWidget* parent = nullptr);
};

class SilhouetteCard final : public QWidget {
  Q_OBJECT
 public:
  explicit SilhouetteCard(QWidget* parent = nullptr);
};

// Both are only ever given empty lists here and show their empty texts.
class ColorPaletteCard final : public QWidget {
  Q_OBJECT
 public:
  explicit ColorPaletteCard(QWidget* parent = nullptr);
};

class AccessoriesCard final : public QWidget {
  Q_OBJECT
 public:
  explicit AccessoriesCard(QWidget* parent = nullptr);
};

}  // namespace zelk
