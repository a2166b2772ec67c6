#include "features/references/presentation/reference_comparison_screen.h"

#include "design_system/zelk_app_bar.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_text_colours.h"
#include "design_system/zelk_theme_context.h"
#include "features/references/presentation/comparison_image.h"
#include "features/references/presentation/comparison_panes.h"
#include "shared/widgets/wrap_layout.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

namespace zelk {

namespace {

constexpr int kSliderSteps = 100;
constexpr int kControlsInset = 12;

}  // namespace

ReferenceComparisonScreen::ReferenceComparisonScreen(QString referenceLocation, QString generatedLocation,
                                                     QString title, QWidget* parent)
    : QWidget(parent),
      m_reference(new ComparisonImage(std::move(referenceLocation), this)),
      m_generated(new ComparisonImage(std::move(generatedLocation), this)),
      m_viewport(new ComparisonViewport(this)) {
  setObjectName(QStringLiteral("reference-comparison-screen"));
  setAttribute(Qt::WA_StyledBackground, true);
  setSurfaceRole(this, QStringLiteral("canvas"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* bar = new ZelkAppBar(title);
  bar->setObjectName(QStringLiteral("reference-comparison-app-bar"));
  column->addWidget(bar);

  m_area = new QStackedWidget;
  m_area->setObjectName(QStringLiteral("comparison-area"));
  m_sideBySide = new QWidget;
  auto* pair = new QHBoxLayout(m_sideBySide);
  pair->setContentsMargins(0, 0, 0, 0);
  pair->setSpacing(8);
  m_referencePane = new ImagePane(QStringLiteral("REFERENCE"), m_reference, m_viewport);
  m_generatedPane = new ImagePane(QStringLiteral("GENERATED"), m_generated, m_viewport);
  pair->addWidget(m_referencePane, 1);
  pair->addWidget(m_generatedPane, 1);
  m_layered = new ComparisonPane(m_reference, m_generated, m_viewport);
  m_area->addWidget(m_sideBySide);
  m_area->addWidget(m_layered);
  column->addWidget(m_area, 1);

  auto* controls = new QWidget;
  controls->setObjectName(QStringLiteral("comparison-controls"));
  auto* wrap = new WrapLayout(16, 8, controls);
  wrap->setContentsMargins(kControlsInset, kControlsInset, kControlsInset, kControlsInset);
  auto* segments = new QWidget;
  segments->setObjectName(QStringLiteral("comparison-mode-segments"));
  auto* segmentRow = new QHBoxLayout(segments);
  segmentRow->setContentsMargins(0, 0, 0, 0);
  segmentRow->setSpacing(0);
  auto* group = new QButtonGroup(this);
  group->setExclusive(true);
  for (ImageComparisonMode mode : kImageComparisonModes) {
    auto* button = new QPushButton(comparisonModeLabel(mode));
    button->setObjectName(QStringLiteral("comparison-mode-") + toQualifiedText(mode).section(QLatin1Char('.'), 1));
    button->setCheckable(true);
    button->setAutoDefault(false);
    button->setChecked(mode == m_mode);
    group->addButton(button, static_cast<int>(mode));
    segmentRow->addWidget(button);
    m_modeButtons.push_back(button);
  }
  const auto styleSegments = [segments] {
    // One control of three joined segments; the chosen one is tinted.
    const ZelkPalette& palette = ZelkThemeContext::palette();
    const ZelkTint checked = tintOf(palette, palette.accent, 0.18);
    segments->setStyleSheet(
        QStringLiteral("QPushButton { border-radius: 0px; margin: 0px; }"
                       "QPushButton:checked { background-color: %1; color: %2; border-color: %3; }"
                       "QPushButton#comparison-mode-sideBySide { border-top-left-radius: 19px; "
                       "border-bottom-left-radius: 19px; }"
                       "QPushButton#comparison-mode-swipe { border-top-right-radius: 19px; "
                       "border-bottom-right-radius: 19px; }")
            .arg(checked.fill.name(QColor::HexArgb), checked.text.name(), palette.accent.name()));
  };
  styleSegments();
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, segments, styleSegments);
  connect(group, &QButtonGroup::idClicked, this,
          [this](int id) { setMode(static_cast<ImageComparisonMode>(id)); });
  wrap->addWidget(segments);

  m_sliderBox = new QWidget;
  m_sliderBox->setObjectName(QStringLiteral("comparison-overlay"));
  auto* sliderRow = new QVBoxLayout(m_sliderBox);
  sliderRow->setContentsMargins(0, 0, 0, 0);
  sliderRow->setSpacing(2);
  m_sliderLabel = new QLabel;
  m_sliderLabel->setObjectName(QStringLiteral("comparison-overlay-label"));
  setTextRole(m_sliderLabel, ZelkTextRole::labelMedium);
  m_slider = new QSlider(Qt::Horizontal);
  m_slider->setObjectName(QStringLiteral("comparison-overlay-slider"));
  m_slider->setRange(0, kSliderSteps);
  m_slider->setValue(static_cast<int>(std::lround(m_overlay * kSliderSteps)));
  m_slider->setAccessibleName(QStringLiteral("Overlay opacity"));
  sliderRow->addWidget(m_sliderLabel);
  sliderRow->addWidget(m_slider);
  const auto showOverlay = [this] {
    m_sliderLabel->setText(QString::number(std::lround(m_overlay * 100)) + QStringLiteral("% generated"));
    m_layered->setOverlay(m_overlay);
  };
  connect(m_slider, &QSlider::valueChanged, this, [this, showOverlay](int value) {
    m_overlay = double(value) / kSliderSteps;
    showOverlay();
  });
  showOverlay();
  wrap->addWidget(m_sliderBox);
  column->addWidget(controls);
  showMode();
}

void ReferenceComparisonScreen::setMode(ImageComparisonMode mode) {
  m_mode = mode;
  showMode();
}

bool ReferenceComparisonScreen::isSettled() const {
  return m_reference->state() != ComparisonImage::State::loading &&
         m_generated->state() != ComparisonImage::State::loading;
}

void ReferenceComparisonScreen::showMode() {
  for (QAbstractButton* button : m_modeButtons) {
    button->setChecked(button == m_modeButtons[static_cast<std::size_t>(m_mode)]);
  }
  if (m_mode == ImageComparisonMode::sideBySide) {
    m_area->setCurrentWidget(m_sideBySide);
  } else {
    m_layered->setMode(m_mode);
    m_area->setCurrentWidget(m_layered);
  }
  m_sliderBox->setVisible(m_mode == ImageComparisonMode::overlay);
  updateSliderWidth();
}

void ReferenceComparisonScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  updateSliderWidth();
}

void ReferenceComparisonScreen::updateSliderWidth() {
  const int sliderWidth = width() >= kWideFrom ? kSliderWidth : std::max(0, width() - 24);
  m_slider->setFixedWidth(sliderWidth);
  m_sliderBox->setFixedWidth(sliderWidth);
}

}  // namespace zelk
