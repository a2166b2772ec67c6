#pragma once
// One image place of a poster: the picture drawn to cover the box (decoded at
// the drawn size on a worker), or the empty-slot placeholder when there is
// none or it cannot be loaded. The whole box is a tap surface keyed
// "poster-slot-<id>" that picks (tooltips "Add image: <label>", "Replace
// image: <label>", or the bare label when picking is not possible); with an
// image and a remove action, a 20 × 20 "poster-slot-clear-<id>" button.
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QToolButton;

namespace zelk {

class CoverImageView;

class PosterImageSlot final : public QWidget {
  Q_OBJECT

 public:
  PosterImageSlot(QString slotId, QString label, std::optional<QString> imagePath, std::function<void()> pick,
                  std::function<void()> remove, QWidget* parent = nullptr);

  const QString& slotId() const { return m_id; }
  const std::optional<QString>& imagePath() const { return m_path; }
  // Shows another image (or none); a view of the same path stays.
  void setImagePath(std::optional<QString> path);
  // The picture is decoded and drawn (not the placeholder).
  bool showsImage() const;
  // Whether the picture is still on its way: decoded, or made at the size
  // it is shown (see CoverImageView::Look::keepsDrawn).
  bool isLoading() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();

  QString m_id;
  QString m_label;
  std::optional<QString> m_path;
  std::function<void()> m_pick;
  std::function<void()> m_remove;
  CoverImageView* m_view = nullptr;
  QToolButton* m_clear = nullptr;
  bool m_hovered = false;
  bool m_loaded = false;
};

}  // namespace zelk
