#pragma once
// The small window with the product's logo shown while the app starts,
// until its first frame.
#include <QImage>
#include <QLine>
#include <QRect>
#include <QWidget>

namespace zelk {

struct BrandWindowLayout {
  QRect logo;
  QRect title;
  QRect subtitle;
  QLine accentRule;
  QRect status;

  static BrandWindowLayout forClientWidth(int width);
};

class BrandWindow final : public QWidget {
 public:
  static constexpr int kWidth = 520;
  static constexpr int kHeight = 320;
  static constexpr int kLogoSize = 104;
  static constexpr QRgb kBackground = 0xFF0A0812;
  static constexpr QRgb kTitleColour = 0xFFF6F2FF;
  static constexpr QRgb kSubtitleColour = 0xFFBEA4EB;
  static constexpr QRgb kAccentColour = 0xFF8B52DC;
  static constexpr QRgb kStatusColour = 0xFFC4BFCF;

  // `logoPath` is read once; when it cannot be read the program's icon is
  // drawn in its place.
  explicit BrandWindow(const QString& logoPath, QWidget* parent = nullptr);

  bool showsLogoFile() const { return !m_logo.isNull(); }

  // Shown centred in the work area of the screen under the mouse pointer.
  static BrandWindow* show(const QString& logoPath);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage m_logo;
};

}  // namespace zelk
