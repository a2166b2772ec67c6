#pragma once
// The inspectors of one selected asset, one per kind. Each watches its
// providers for the asset id it was made with and rebuilds its body when
// they change; the resolver makes a new one for every selection.
#include "core/domain/asset_type.h"
#include "core/state/async_value.h"

#include <QWidget>

namespace zelk {

class ProviderContainer;
class ProviderWatcher;

// The value an inspector shows: null while the provider loads, failed or
// found nothing.
template <typename T>
const T* inspectedValue(const AsyncValue<std::optional<T>>& state) {
  const std::optional<T>* value = state.valueOrNull();
  return value && *value ? &**value : nullptr;
}

class AssetInspectorView : public QWidget {
  Q_OBJECT

 public:
  const QString& assetId() const { return m_assetId; }
  QWidget* body() const { return m_body; }

 protected:
  AssetInspectorView(ProviderContainer& providers, QString assetId, const QString& objectName, QWidget* parent);
  ProviderWatcher& watcher() const { return *m_watcher; }
  ProviderContainer& providers() const;
  // Builds the body from the watched providers' current states.
  virtual QWidget* buildBody() = 0;
  // Called by each kind's constructor once it is complete.
  void start();

 private:
  void refresh();

  QString m_assetId;
  ProviderWatcher* m_watcher;
  QWidget* m_body = nullptr;
};

class WeaponInspector final : public AssetInspectorView {
  Q_OBJECT
 public:
  WeaponInspector(ProviderContainer& providers, QString assetId, QWidget* parent = nullptr);

 protected:
  QWidget* buildBody() override;
};

class ReferenceWardrobeInspector final : public AssetInspectorView {
  Q_OBJECT
 public:
  ReferenceWardrobeInspector(ProviderContainer& providers, QString assetId, QWidget* parent = nullptr);

 protected:
  QWidget* buildBody() override;
};

class ItemInspector final : public AssetInspectorView {
  Q_OBJECT
 public:
  ItemInspector(ProviderContainer& providers, QString assetId, QWidget* parent = nullptr);

 protected:
  QWidget* buildBody() override;
};

// The inspector of every kind without one of its own: the asset's row.
class AssetRowInspector final : public AssetInspectorView {
  Q_OBJECT
 public:
  AssetRowInspector(ProviderContainer& providers, QString assetId, AssetType type, QWidget* parent = nullptr);

 protected:
  QWidget* buildBody() override;

 private:
  AssetType m_type;
};

// "No selection" with its hint.
class EmptyInspector final : public QWidget {
  Q_OBJECT
 public:
  explicit EmptyInspector(QWidget* parent = nullptr);
};

}  // namespace zelk
