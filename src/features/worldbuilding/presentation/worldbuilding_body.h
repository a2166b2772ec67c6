#pragma once
// The centre pane of the world collections: factions, eras, lore entries,
// locations, the character relationship map and organizations, as boards
// of cards (one board or all, by section) with the user's manual order, or
// the sheet of the selected faction or era or of an opened lore entry. It
// creates factions, eras, lore notes and locations through name dialogs.
//
// One body serves a whole project: the resolver keeps it and hands it the
// selected asset and the section through setTarget, so the loaded lists
// stay. A body that finds another project open starts over with a fresh
// load.
#include "core/domain/asset_type.h"
#include "features/worldbuilding/domain/world_models.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

class QScrollArea;

namespace zelk {

class ProjectSession;
class ProviderContainer;
class WorldbuildingServices;
class ProviderWatcher;

class WorldbuildingBody final : public QWidget {
  Q_OBJECT

 public:
  WorldbuildingBody(ProviderContainer& providers, std::optional<QString> assetId, AssetType type, QString section,
                    QWidget* parent = nullptr);
  ~WorldbuildingBody() override;

  void setTarget(std::optional<QString> assetId, AssetType type, QString section);

  const std::optional<QString>& assetId() const { return m_assetId; }
  AssetType assetType() const { return m_type; }
  const QString& section() const { return m_section; }
  bool isLoading() const { return m_state.loading; }

 private:
  struct State {
    std::optional<std::vector<FactionModel>> factions;
    std::optional<std::vector<TimelineEraModel>> eras;
    std::optional<std::vector<LoreEntityRef>> lore;
    std::optional<std::vector<EnvironmentModel>> locations;
    std::optional<std::vector<CharacterRelationMapEntry>> relations;
    bool loading = false;
    std::optional<QString> error;
  };
  // The card that keeps the focus across the rebuild a keyboard move makes.
  struct FocusedCard {
    QString board;
    QString key;
  };

  void refresh();
  void scheduleRebuild();
  void rebuild();
  QWidget* buildContent();
  QWidget* buildSheet(QWidget* poster, const QString& back, std::function<void()> onBack);
  QWidget* buildBoards(const QString& projectKey);

  std::shared_ptr<ProjectSession> session() const;
  QString projectKey() const;
  void selectAsset(const QString& id, AssetType type);
  void reorder(const QString& boardKey, int from, int to);
  void reorderEras(int from, int to);
  void notify(const QString& text);

  static QCoro::Task<void> load(QPointer<WorldbuildingBody> self);
  static QCoro::Task<void> saveOrder(QPointer<WorldbuildingBody> self, QString packageRoot, QString manifestDirectory,
                                     QString boardKey, QStringList ids);
  static QCoro::Task<void> saveEraOrder(QPointer<WorldbuildingBody> self, std::shared_ptr<ProjectSession> session,
                                        std::vector<TimelineEraModel> eras);
  static QCoro::Task<std::optional<QString>> askName(QPointer<WorldbuildingBody> self, QString title,
                                                     QString fieldLabel);
  // A create action: the name dialog, then `create` with the services, the
  // entered name and the project id; a failure shows `failureText`'s notice.
  struct CreateRequest {
    QString title;
    QString fieldLabel;
    std::function<QCoro::Task<void>(WorldbuildingServices&, QString, QString)> create;
    std::function<QString(std::exception_ptr, const QString&)> failureText;
  };
  // True once the creation has succeeded and the body is still there.
  static QCoro::Task<bool> askAndCreate(QPointer<WorldbuildingBody> self, CreateRequest request);
  static QCoro::Task<void> createFaction(QPointer<WorldbuildingBody> self);
  static QCoro::Task<void> createEra(QPointer<WorldbuildingBody> self);
  static QCoro::Task<void> createLore(QPointer<WorldbuildingBody> self);
  static QCoro::Task<void> createLocation(QPointer<WorldbuildingBody> self);

  ProviderContainer& m_providers;
  ProviderWatcher* m_watcher;
  QScrollArea* m_scroll;
  std::optional<QString> m_assetId;
  AssetType m_type;
  QString m_section;
  State m_state;
  // The project the lists belong to.
  std::optional<QString> m_loadedFor;
  std::optional<FocusedCard> m_focus;
  bool m_rebuildScheduled = false;
  // Only the latest load writes its outcome.
  int m_loadGeneration = 0;
};

}  // namespace zelk
