#pragma once
// The read-only detail boards of the weapon and wardrobe workspaces share
// these parts: the card frame, label rows, chips, notes, colour swatches,
// reference tiles and the header bar. Texts follow the theme.
#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace zelk {

class ProviderContainer;
class ProviderWatcher;

// The em dash every empty value of a board shows.
QString boardDash();
// `text`, or the em dash when it is empty.
QString boardText(const QString& text);

// A stored swatch colour: its first "#" removed, read as hexadecimal; more
// than six digits are ARGB, otherwise opaque RGB; grey 0xFF808080 when the
// text is not hexadecimal.
QColor boardSwatchColour(const QString& hexValue);

// A reference of a close look: its type, in lower case, names a detail, a
// close-up or a texture.
bool isDetailReferenceType(const QString& referenceType);

// Where a stored reference path is shown from: as the package at
// `packageRoot` finds it (`ProjectPackage::locateStored`); without a
// package only an absolute path, as it is; none when no file is there.
std::optional<QString> boardReferenceFile(const QString& packageRoot, const QString& filePath);

// A card on the palette's card colour: the title (16, primary text) above
// the content.
class BoardCard final : public QWidget {
  Q_OBJECT

 public:
  BoardCard(const QString& title, QWidget* parent = nullptr);
  void add(QWidget* content);
  QString title() const { return m_title; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_title;
  QVBoxLayout* m_column;
};

// The label (muted, `labelWidth` wide) beside its value (primary text).
QWidget* boardPropertyRow(const QString& label, const QString& value, int labelWidth = 120);
// A label on the raised surface, with an optional leading icon.
QWidget* boardChip(const QString& label, const QString& icon = {}, QColor iconColour = {});
// A muted note, also the empty state of a card.
QWidget* boardEmptyNote(const QString& text);
// The views left to right, wrapping.
QWidget* boardWrap(const std::vector<QWidget*>& items, int spacing = 8);
// A 28 × 28 colour square (corner radius 4) or circle with a 1-unit border.
QWidget* boardColourMark(QColor colour, bool round);

// A 132-wide box: the 116 × 76 preview of the reference's file (decoded at
// that size on a worker, cover fit, radius 4) or an image icon; the type on
// at most two lines; without a picture a muted line "File tidak ditemukan"
// (a path is stored) or "File belum ditautkan" (none is).
class BoardReferenceTile final : public QWidget {
  Q_OBJECT

 public:
  BoardReferenceTile(const QString& referenceType, const QString& filePath, const QString& packageRoot,
                     QWidget* parent = nullptr);
  // The file previewed; none when the icon is shown.
  const std::optional<QString>& shownFile() const { return m_file; }
  QString statusText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<QString> m_file;
  QLabel* m_status = nullptr;
};

// The header bar of a detail board: the icon in the accent colour, the title
// and the muted subtitle on one line each, and from a width of 500 the
// asset's favourite button at the end.
class BoardHeader final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kFavoriteWidth = 500;

  BoardHeader(ProviderContainer& providers, const QString& assetId, const QString& icon, const QString& title,
              const QString& subtitle, QWidget* parent = nullptr);
  bool showsFavorite() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QString m_icon;
  QWidget* m_favorite;
};

// The frame of a detail board: the header above a vertical scroll view
// whose body is desktop from a content width of 1000, compact below; the
// body is built again only when that choice changes.
class DesignBoard final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDesktopWidth = 1000;

  DesignBoard(QWidget* header, std::function<QWidget*(bool desktop)> body, QWidget* parent = nullptr);
  bool isDesktop() const { return m_desktop; }

  // Puts `board` in the place of `shown` (added to `layout` when there is
  // none yet); the old board goes on the next turn. Returns `board`.
  static QWidget* install(QVBoxLayout* layout, QWidget* shown, DesignBoard* board);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void arrange();

  std::function<QWidget*(bool desktop)> m_build;
  QScrollArea* m_scroll;
  bool m_desktop = false;
  bool m_built = false;
};

// The open session's package folder, watched; empty without a session.
QString watchedPackageRoot(ProviderWatcher& watcher);

// A row of cards, each with its share of the width (0 for a card of its own
// fixed width): top-aligned, or with `fillHeight` each as tall as the row.
QWidget* boardRow(const std::vector<std::pair<QWidget*, int>>& cards, bool fillHeight = false);
// Cards and rows one below the other.
QWidget* boardColumn(const std::vector<QWidget*>& items);

}  // namespace zelk
