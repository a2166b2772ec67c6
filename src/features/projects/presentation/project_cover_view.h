#pragma once
// A project's cover image filling its area, cropped to cover it, with the top
// corners rounded; without a thumbnail, or when the image cannot be read,
// a mosaic icon in the middle.
#include <QPixmap>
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

 private:
  QPixmap m_image;
};

}  // namespace zelk
