#pragma once
// The detail page of an asset: a header, one primary view (its picture) and
// detail cards. From a width of 1000 the primary view takes 4 parts and the
// cards 7, in pairs (an odd last card at full width); narrower, everything
// stacks. The sheet scrolls vertically, 16 from every edge.
#include <QScrollArea>

#include <vector>

class QVBoxLayout;

namespace zelk {

class AssetSheet final : public QScrollArea {
  Q_OBJECT

 public:
  static constexpr int kWideWidth = 1000;
  static constexpr int kGap = 12;

  AssetSheet(QWidget* header, QWidget* primary, std::vector<QWidget*> cards, QWidget* parent = nullptr);

  bool isWide() const { return m_wide; }
  // The sheet as it would be laid out at `width` (its own width).
  static bool wideAt(int width) { return width >= kWideWidth; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void arrange(bool wide);

  QWidget* m_content;
  QVBoxLayout* m_column;
  QWidget* m_header;
  QWidget* m_primary;
  std::vector<QWidget*> m_cards;
  QWidget* m_body = nullptr;
  bool m_wide = false;
};

// The header card: a round badge with the icon, the title on one line and
// under it "<subtitle>  ·  <extra>" (the subtitle alone when the extra text is
// empty) on at most two lines, then the trailing views.
class AssetSheetHeader final : public QWidget {
  Q_OBJECT

 public:
  AssetSheetHeader(const QString& icon, const QString& title, const QString& subtitle, const QString& extra,
                   std::vector<QWidget*> trailing = {}, QWidget* parent = nullptr);

  static QString subtitleLine(const QString& subtitle, const QString& extra);
  const QString& iconName() const { return m_icon; }

 private:
  QString m_icon;
};

}  // namespace zelk
