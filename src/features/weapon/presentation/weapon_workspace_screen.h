#pragma once
// The centre pane of a selected weapon. "Sheet" shows its design sheet;
// every other section the header and a read-only board of detail cards,
// desktop from a width of 1000 (by section: "Variants", "References", any
// other the full board), compact below (one column whatever the section).
#include "features/weapon/domain/weapon_model.h"
#include "features/weapon/domain/weapon_workspace_data.h"

#include <QString>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace zelk {

class ProviderContainer;
class ProviderWatcher;
class WeaponPosterView;

class WeaponWorkspaceScreen final : public QWidget {
  Q_OBJECT

 public:
  WeaponWorkspaceScreen(ProviderContainer& providers, QString assetId, QString section, QWidget* parent = nullptr);

  WeaponPosterView* posterView() const { return m_poster; }
  // The board below the header; none on the sheet.
  QWidget* board() const { return m_board; }

 private:
  void refresh();
  QWidget* body(bool desktop) const;

  ProviderContainer& m_providers;
  ProviderWatcher* m_watcher;
  QString m_assetId;
  QString m_section;
  QVBoxLayout* m_layout;
  WeaponPosterView* m_poster = nullptr;
  QWidget* m_board = nullptr;
  struct Shown {
    std::optional<WeaponModel> weapon;
    WeaponWorkspaceData data;
    QString packageRoot;
    bool operator==(const Shown&) const = default;
  };
  std::optional<Shown> m_shown;
};

}  // namespace zelk
