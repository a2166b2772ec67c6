#pragma once
// One image place of a poster: the image, fitted as asked, or an empty slot
// with its label and an add action. Clicking it picks an image. The clear
// action is kept for the poster kit, whose own slot offers it.
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <optional>

namespace zelk {

class PosterImageSlot final : public QWidget {
  Q_OBJECT

 public:
  enum class Fit { cover, contain };

  PosterImageSlot(const QString& id, const QString& label, std::optional<QString> imagePath,
                  std::function<void()> onPick, std::function<void()> onClear, Fit fit, QWidget* parent = nullptr);

  bool showsImage() const { return !m_image.isNull(); }
  const std::optional<QString>& imagePath() const { return m_path; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString m_label;
  std::optional<QString> m_path;
  QPixmap m_image;
  std::function<void()> m_onPick;
  std::function<void()> m_onClear;
  Fit m_fit;
};

}  // namespace zelk
