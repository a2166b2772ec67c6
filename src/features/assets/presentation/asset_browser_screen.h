#pragma once
// "/assets": the project-wide asset library. A query, a kind filter and a
// favourites chip narrow the open project's assets; the results grow in
// pages as a grid, a list or a compact list (the layout is remembered); a
// tap opens the asset's detail and selects it, long presses build a
// multi-selection, and a dialog creates stand-alone assets.
#include "core/async/generation_counter.h"
#include "core/async/stop_flag.h"
#include "core/state/async_value.h"
#include "core/state/provider_core.h"
#include "database/project/tables/assets.h"
#include "features/assets/domain/asset_view_mode.h"
#include "features/assets/domain/searchable_asset.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QBoxLayout;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace zelk {

class AssetPaginationController;
class AssetResultsDelegate;
class AssetResultsModel;
class AssetViewPreferenceStore;
class ProjectSession;
class ProviderContainer;
class ZelkButton;

class AssetBrowserScreen final : public QWidget {
  Q_OBJECT

 public:
  // A filter bar narrower than this puts the chip and the kind below the
  // search field.
  static constexpr int kOneRowWidth = 620;
  // The next page is loaded within this distance of the end.
  static constexpr int kPageTriggerDistance = 400;

  explicit AssetBrowserScreen(ProviderContainer& providers, QWidget* parent = nullptr);
  ~AssetBrowserScreen() override;

  AssetViewMode viewMode() const { return m_mode; }
  const AssetPaginationController& paging() const { return *m_paging; }
  QStringList multiSelection() const { return m_multiSelection; }
  // Whether the filter bar lays its controls out in one row.
  bool filterBarInOneRow() const;
  // The view's rectangle of an asset among the loaded results; empty when
  // it is not loaded.
  QRect visualRectOf(const QString& assetId) const;
  QWidget* resultsViewport() const;

  void setViewMode(AssetViewMode mode);
  // What a tap and a long press on a result do.
  void tapAsset(const QString& assetId);
  void toggleSelected(const QString& assetId);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void buildLayout();
  void startLoad(const AsyncValue<std::vector<db::Asset>>& value);
  void replaceLive(SearchableAssetList assets);
  // In place of the results until a list arrives.
  void showLoadFailure(const QString& message);
  void refilter();
  void showPage();
  void fillViewport();
  void relayoutResults();
  void relayoutFilterBar();
  void updateTopBar();
  void openDetail(const SearchableAsset& asset);
  void openCreateDialog();
  std::shared_ptr<ProjectSession> session() const;
  const SearchableAsset* loadedAsset(const QString& assetId) const;
  void replaceThumbnail(const QString& assetId, const QString& path);
  void restyle();

  ProviderContainer& m_providers;
  std::unique_ptr<AssetViewPreferenceStore> m_preferences;
  AssetPaginationController* m_paging;
  AssetResultsModel* m_model;
  AssetResultsDelegate* m_delegate;
  AssetViewMode m_mode = AssetViewMode::grid;
  std::optional<AssetType> m_kindFilter;
  bool m_favoritesOnly = false;
  QStringList m_multiSelection;
  std::optional<QString> m_currentSelection;
  SearchableAssetList m_live;
  GenerationCounter m_loads;
  async::StopFlag m_loadStop;
  ProviderSubscription m_assetsSubscription;
  ProviderSubscription m_selectionSubscription;

  QLabel* m_title = nullptr;
  QWidget* m_layoutActions = nullptr;
  QWidget* m_selectionActions = nullptr;
  QToolButton* m_modeButtons[3] = {};
  QWidget* m_filterBar = nullptr;
  QBoxLayout* m_filterLayout = nullptr;
  QLineEdit* m_search = nullptr;
  QToolButton* m_favorites = nullptr;
  QComboBox* m_kind = nullptr;
  QStackedWidget* m_results = nullptr;
  QLabel* m_empty = nullptr;
  QWidget* m_loading = nullptr;
  QLabel* m_failure = nullptr;
  // Until the first list has arrived the results show the busy bar, not
  // "No assets found".
  bool m_listed = false;
  // The first list could not be loaded: the results say why.
  bool m_failed = false;
  class AssetResultsList* m_view = nullptr;
  ZelkButton* m_create = nullptr;
  QTimer* m_pressTimer = nullptr;
  QString m_pressedId;
  bool m_longPressed = false;
  bool m_filling = false;
};

}  // namespace zelk
