#pragma once
// The design sheet's image cards. Only the references card reads and writes
// the project; the others show what their host gives them (the workspace
// gives them nothing, so they show their empty slots). Images are decoded on
// a worker at the size shown, through the shared cover image cache.
#include <QDialog>
#include <QImage>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QGridLayout;
class QLabel;
class QToolButton;

namespace zelk {

class ProviderContainer;
class ProviderWatcher;

// One image drawn fitted whole or cropped to cover its box, decoded for the
// box it has. `failed()` once the file could not be decoded.
class CharacterImageBox final : public QWidget {
  Q_OBJECT
 public:
  enum class Mode { fit, cover };
  CharacterImageBox(QString file, Mode mode, QWidget* parent = nullptr);

  bool showsImage() const { return !m_image.isNull(); }
  bool failed() const { return m_failed; }

 Q_SIGNALS:
  void decoded(bool ok);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  static QCoro::Task<void> fetch(QPointer<CharacterImageBox> self, QString file, QSize box);
  void request();

  QString m_file;
  Mode m_mode;
  QImage m_image;
  QSize m_requested;
  bool m_failed = false;
};

struct CharacterReferenceSlot {
  QString label;
  std::optional<QString> imagePath;
  bool operator==(const CharacterReferenceSlot&) const = default;
};

// "Face", "Hair", "Full Body", "Outfit", "Pose", "Expression".
const QStringList& characterReferenceSlotLabels();
// The six slots from the rows in priority order: a row fills the slot of its
// trimmed type (case ignored) when its file is shown in the package; the
// first such row of a type wins.
struct CharacterReferenceRowView {
  QString type;
  QString filePath;
};
std::vector<CharacterReferenceSlot> characterReferenceSlots(const std::vector<CharacterReferenceRowView>& rows,
                                                            const QString& packageRoot);

class ReferencesCard final : public QWidget {
  Q_OBJECT
 public:
  ReferencesCard(ProviderContainer& providers, QString characterId, QWidget* parent = nullptr);

  const std::vector<CharacterReferenceSlot>& slots() const { return m_slots; }
  // The plus button's flow: slot dialog, file dialog, bind, reload.
  QCoro::Task<void> addReference();

 private:
  static QCoro::Task<void> addIn(QPointer<ReferencesCard> self, ProviderContainer* providers, QString characterId);
  void refresh();
  void reload();
  void draw();

  ProviderContainer& m_providers;
  ProviderWatcher* m_watcher;
  QString m_characterId;
  std::vector<CharacterReferenceSlot> m_slots;
  QToolButton* m_add;
  QWidget* m_tiles;
  bool m_hadSession = false;
};

// Chooses one of the six slot labels; none when closed otherwise.
QCoro::Task<std::optional<QString>> showReferenceSlotDialog(QWidget* context);

class CharacterPortraitCard final : public QWidget {
  Q_OBJECT
 public:
  CharacterPortraitCard(std::optional<QString> portraitPath, std::function<void()> import,
                        QWidget* parent = nullptr);
};

// The portrait at its own size, 85 % × 90 % of the window, panned and
// zoomed up to six times.
class CharacterPortraitViewer final : public QDialog {
  Q_OBJECT
 public:
  CharacterPortraitViewer(QString file, QWidget* window);
  double zoom() const { return m_zoom; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  static QCoro::Task<void> load(QPointer<CharacterPortraitViewer> self, QString file, QSize box);

  QLabel* m_status = nullptr;
  QImage m_image;
  double m_zoom = 1.0;
  QPointF m_offset;
  QPoint m_lastDrag;
};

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
