#pragma once
// The product mark at 30 by 30, alone or followed by the product name.
#include <QColor>
#include <QWidget>

#include <optional>

namespace zelk {

class ZelkLogo final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMarkSize = 30;
  static constexpr int kGap = 10;
  static inline const QString kImagePath = QStringLiteral(":/assets/logos/zelk_talvenor_logo.png");
  static inline const QString kWordmark = QStringLiteral("ZELK TALVENOR STUDIO");

  explicit ZelkLogo(bool markOnly = false, std::optional<QColor> textColor = std::nullopt, QWidget* parent = nullptr);

  bool isMarkOnly() const { return m_markOnly; }
  // The colour the name is drawn in: the given one, else `textPrimary`.
  QColor effectiveTextColor() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont wordmarkFont() const;

  bool m_markOnly;
  std::optional<QColor> m_textColor;
};

}  // namespace zelk
