#pragma once
// A project's cover image filling its area, cropped to cover it, with the top
// corners rounded; without a thumbnail, or when the image cannot be read,
// a mosaic icon in the middle. The image is decoded on a worker at the size
// drawn, through the cover cache, and the icon shows until it arrives.
#include <QImage>
#include <QWidget>

#include <optional>

namespace zelk {

class ProjectModel;

class ProjectCoverView final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kFallbackIconSize = 38;
  static constexpr int kRadius = 12;

  explicit ProjectCoverView(const ProjectModel& project, QWidget* parent = nullptr);

  bool showsImage() const { return !m_image.isNull(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void request();
  void receive(const QImage& image);

  std::optional<QString> m_file;
  QImage m_image;
  QSize m_requested;
  bool m_failed = false;
};

}  // namespace zelk
