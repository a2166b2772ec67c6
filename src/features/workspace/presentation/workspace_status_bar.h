#pragma once
// The one-line bar along the foot of the workspace: where the user is, as
// segments joined by "  ›  " (the last one brighter than the trail), and
// figures at the right joined by "  ·  ". Both are cut with an ellipsis
// when space is short.
#include <QColor>
#include <QList>
#include <QStringList>
#include <QWidget>

namespace zelk {

class WorkspaceStatusBar final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 22;
  static constexpr int kSidePadding = 12;
  static constexpr int kGap = 16;
  static inline const QString kSegmentSeparator = QStringLiteral("  ›  ");
  static inline const QString kFigureSeparator = QStringLiteral("  ·  ");

  explicit WorkspaceStatusBar(QWidget* parent = nullptr);

  void setContent(QStringList segments, QStringList figures);
  const QStringList& segments() const { return m_segments; }
  const QStringList& figures() const { return m_figures; }

  // The left text as drawn: the trail up to the last segment, then the
  // last segment, each in its colour.
  struct Piece {
    QString text;
    QColor colour;
  };
  QList<Piece> crumbPieces() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont barFont() const;

  QStringList m_segments;
  QStringList m_figures;
};

}  // namespace zelk
