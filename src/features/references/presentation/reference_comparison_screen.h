#pragma once
// "/references/compare": a reference image and a generated image side by
// side, overlaid with an adjustable opacity, or split by a swipe. Mode and
// opacity live with the screen; the opacity survives a mode switch.
#include "features/references/domain/image_comparison_mode.h"

#include <QWidget>

class QAbstractButton;
class QLabel;
class QSlider;
class QStackedWidget;

namespace zelk {

class ComparisonImage;
class ComparisonPane;
class ComparisonViewport;
class ImagePane;

class ReferenceComparisonScreen final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWideFrom = 700;
  static constexpr int kSliderWidth = 260;

  ReferenceComparisonScreen(QString referenceLocation, QString generatedLocation,
                            QString title = QStringLiteral("Compare References"), QWidget* parent = nullptr);

  ImageComparisonMode mode() const { return m_mode; }
  void setMode(ImageComparisonMode mode);
  double overlay() const { return m_overlay; }

  QSlider* slider() const { return m_slider; }
  QLabel* sliderLabel() const { return m_sliderLabel; }
  ImagePane* referencePane() const { return m_referencePane; }
  ImagePane* generatedPane() const { return m_generatedPane; }
  ComparisonPane* layeredPane() const { return m_layered; }
  ComparisonImage* referenceImage() const { return m_reference; }
  ComparisonImage* generatedImage() const { return m_generated; }
  // Whether both pictures finished loading (or broke).
  bool isSettled() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void showMode();
  void updateSliderWidth();

  ImageComparisonMode m_mode = ImageComparisonMode::sideBySide;
  double m_overlay = 0.5;
  ComparisonImage* m_reference;
  ComparisonImage* m_generated;
  ComparisonViewport* m_viewport;
  QStackedWidget* m_area;
  QWidget* m_sideBySide;
  ImagePane* m_referencePane;
  ImagePane* m_generatedPane;
  ComparisonPane* m_layered;
  QWidget* m_sliderBox;
  QSlider* m_slider;
  QLabel* m_sliderLabel;
  std::vector<QAbstractButton*> m_modeButtons;
};

}  // namespace zelk
