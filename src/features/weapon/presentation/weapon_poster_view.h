#pragma once
// The "Sheet" section of a weapon: its design sheet over the asset's poster
// document and the loaded weapon (none while loading or missing). Document
// edits go through the poster actions; core edits are checked by
// `weaponPosterEdit` and written straight to the weapon row.
#include "features/weapon/domain/weapon_model.h"
#include "features/weapon/domain/weapon_poster_edit.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace zelk {

class PosterActions;
class ProviderContainer;
class ProviderWatcher;
class WeaponPoster;
struct WeaponPosterData;

class WeaponPosterView final : public QWidget {
  Q_OBJECT

 public:
  WeaponPosterView(ProviderContainer& providers, QString assetId, std::optional<WeaponModel> weapon,
                   QWidget* parent = nullptr);
  ~WeaponPosterView() override;

  void setWeapon(std::optional<WeaponModel> weapon);
  WeaponPoster* poster() const { return m_poster; }

 private:
  void refresh();

  ProviderWatcher* m_watcher;
  QString m_assetId;
  std::optional<WeaponModel> m_weapon;
  std::shared_ptr<PosterActions> m_actions;
  WeaponPoster* m_poster = nullptr;
};

// Stores one core value of the weapon typed on its sheet (see
// `saveSheetCore`) and refreshes the weapon's workspace, inspector and the
// explorer's weapon list. `stored` is what the sheet showed as stored.
void saveWeaponCore(ProviderContainer& providers, QWidget* anchor, const QString& assetId, WeaponPosterField field,
                    const QString& text, std::optional<QString> stored);

}  // namespace zelk
