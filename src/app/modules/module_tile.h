#pragma once
#include <QWidget>

#include <functional>

namespace zelk {

struct ModuleCatalogEntry;
class ZelkCard;

// A module on the hub: a card holding the module's icon and its title in at
// most two lines. Tapping it runs `onTap`.
class ModuleTile final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 200;
  static constexpr int kHeight = 56;
  static constexpr int kIconSize = 20;
  static constexpr int kIconGap = 10;
  static constexpr int kMaxTitleLines = 2;

  ModuleTile(const ModuleCatalogEntry& entry, std::function<void()> onTap, QWidget* parent = nullptr);

  ZelkCard* card() const { return m_card; }
  // The title as the tile shows it, one text per line.
  QStringList titleLines() const;

 private:
  ZelkCard* m_card;
};

}  // namespace zelk
