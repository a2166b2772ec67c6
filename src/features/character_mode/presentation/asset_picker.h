#pragma once
// Choosing one project asset of a slot's type: a search field, an optional
// create button and one list view over a filtering proxy (no widget per
// row), so a keystroke over a large project only filters the model.
#include "database/project/tables/assets.h"

#include <QAbstractListModel>
#include <QSortFilterProxyModel>
#include <QWidget>

#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QLabel;
class QLineEdit;
class QListView;

namespace zelk {

class AssetListModel final : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { IdRole = Qt::UserRole + 1, TypeRole, LowerNameRole, NameRole };
  explicit AssetListModel(std::vector<db::Asset> assets, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  const db::Asset& assetAt(int row) const { return m_assets.at(static_cast<std::size_t>(row)); }

 private:
  std::vector<db::Asset> m_assets;
  std::vector<QString> m_lowerNames;
};

// Rows of one type whose lower-cased name holds the trimmed, lower-cased
// search text.
class AssetPickerFilter final : public QSortFilterProxyModel {
  Q_OBJECT
 public:
  AssetPickerFilter(QString type, QObject* parent = nullptr);
  void setSearch(const QString& text);

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

 private:
  QString m_type;
  QString m_needle;
};

class AssetPicker final : public QWidget {
  Q_OBJECT
 public:
  using Create = std::function<QCoro::Task<std::optional<db::Asset>>()>;
  AssetPicker(std::vector<db::Asset> assets, QString type, std::optional<QString> selectedId,
              std::function<void(const db::Asset&)> choose, Create create = {}, QWidget* parent = nullptr);

  QLineEdit* searchField() const { return m_search; }
  QListView* list() const { return m_list; }
  // The rows the filter lets through.
  int shownCount() const;

 private:
  static QCoro::Task<void> runCreate(QPointer<AssetPicker> self, Create create);
  void updateEmpty();

  AssetListModel* m_model;
  AssetPickerFilter* m_filter;
  QLineEdit* m_search;
  QListView* m_list;
  QLabel* m_empty;
  std::function<void(const db::Asset&)> m_choose;
};

}  // namespace zelk
