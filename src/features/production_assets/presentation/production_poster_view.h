#pragma once
// The design sheet of one creature, environment or supporting asset: its
// blueprint drawn over the asset's poster document, every edit going
// through PosterActions. The asset's name is only the sheet's title.
#include <QString>
#include <QWidget>

#include <memory>

namespace zelk {

class BlueprintPoster;
class PosterActions;
class ProviderContainer;
class ProviderWatcher;
struct PosterBlueprint;

class ProductionPosterView final : public QWidget {
  Q_OBJECT

 public:
  // `blueprint` is one of the constants of production_blueprints.h.
  ProductionPosterView(ProviderContainer& providers, QString assetId, QString title,
                       const PosterBlueprint& blueprint, const QString& objectName, QWidget* parent = nullptr);
  ~ProductionPosterView() override;

  // A new title draws the sheet again; the same one changes nothing.
  void setTitle(const QString& title);
  const QString& title() const { return m_title; }
  BlueprintPoster* poster() const { return m_poster; }

 private:
  void refresh();
  void build();

  ProviderWatcher* m_watcher;
  QString m_assetId;
  QString m_title;
  const PosterBlueprint& m_blueprint;
  std::shared_ptr<PosterActions> m_actions;
  BlueprintPoster* m_poster = nullptr;
};

ProductionPosterView* creaturePosterView(ProviderContainer& providers, const QString& assetId, const QString& name);
ProductionPosterView* environmentPosterView(ProviderContainer& providers, const QString& assetId,
                                            const QString& name);
// Keyed "supporting-sheet-<assetId>".
ProductionPosterView* supportingAssetPosterView(ProviderContainer& providers, const QString& assetId,
                                                const QString& name, const PosterBlueprint& blueprint);

}  // namespace zelk
