#pragma once
// The asset browser's reference card: the picture on a checkerboard (or a
// button to add one), then the name, the kind and the description.
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;
class QRectF;

namespace zelk {

// Cells of 16 × 16 from the top-left corner, the cell in column c and row r
// filled with white at alpha 0x18 when c + r is even; edge cells are drawn
// whole, so the painter's clip trims them.
void paintTransparencyCheckerboard(QPainter& painter, const QRectF& area);

class IsolatedAssetReferenceCard final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kImageAreaHeight = 240;
  static constexpr int kRadius = 12;

  IsolatedAssetReferenceCard(const QString& name, const QString& kindLabel, const QString& description,
                             std::optional<QString> imagePath = std::nullopt,
                             std::function<void()> onAddImage = {}, QWidget* parent = nullptr);

  // Whether the picture (rather than the add button) was placed.
  bool showsPicture() const { return m_picture; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool m_picture = false;
};

}  // namespace zelk
