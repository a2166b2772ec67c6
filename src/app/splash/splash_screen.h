#pragma once
// The brand screen of a normal start: shown for a fixed time, then it calls
// its finish action once. It uses fixed colours of its own, whatever the
// theme.
#include <QRectF>
#include <QWidget>

#include <functional>
#include <memory>

namespace zelk {

class SplashTimer;
class SplashTimerSource;

class SplashScreen final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDefaultDurationMs = 2200;
  static constexpr int kCompactBelowWidth = 600;
  static inline const QString kLogoPath = QStringLiteral(":/assets/logos/zelk_talvenor_logo.png");

  // The time starts now; the action runs once when it is up, never after
  // the screen is destroyed.
  explicit SplashScreen(std::function<void()> onFinished, int durationMs = kDefaultDurationMs,
                        SplashTimerSource* timers = nullptr, QWidget* parent = nullptr);
  ~SplashScreen() override;

  bool isFinished() const { return m_finished; }
  int durationMs() const { return m_durationMs; }

  // Geometry for the current size, in widget coordinates.
  bool isCompact() const { return width() < kCompactBelowWidth; }
  QRectF stageRect() const;
  QRectF logoRect() const;
  QRectF copyRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct CopyFonts;
  CopyFonts copyFonts() const;
  double copyHeight(double width) const;
  void elapsed();
  void paintOrbits(QPainter& painter, const QRectF& stage) const;
  void paintCopy(QPainter& painter, const QRectF& area) const;

  std::function<void()> m_onFinished;
  int m_durationMs;
  std::unique_ptr<SplashTimer> m_timer;
  bool m_finished = false;
  QWidget* m_logoAccessible;
};

}  // namespace zelk
