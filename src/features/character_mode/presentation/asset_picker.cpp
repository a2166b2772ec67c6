#include "features/character_mode/presentation/asset_picker.h"

#include "core/async/launch_action.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

AssetListModel::AssetListModel(std::vector<db::Asset> assets, QObject* parent)
    : QAbstractListModel(parent), m_assets(std::move(assets)) {
  m_lowerNames.reserve(m_assets.size());
  for (const db::Asset& asset : m_assets) m_lowerNames.push_back(asset.name().toLower());
}

int AssetListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_assets.size());
}

QVariant AssetListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const db::Asset& asset = assetAt(index.row());
  switch (role) {
    case Qt::DisplayRole: return asset.name() + QLatin1Char('\n') + asset.type();
    case Qt::AccessibleTextRole: return asset.name();
    case IdRole: return asset.id();
    case TypeRole: return asset.type();
    case LowerNameRole: return m_lowerNames[static_cast<std::size_t>(index.row())];
    default: return {};
  }
}

AssetPickerFilter::AssetPickerFilter(QString type, QObject* parent)
    : QSortFilterProxyModel(parent), m_type(std::move(type)) {}

void AssetPickerFilter::setSearch(const QString& text) {
  const QString needle = text.trimmed().toLower();
  if (needle == m_needle) return;
  m_needle = needle;
  invalidateFilter();
}

bool AssetPickerFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
  const auto* model = static_cast<const AssetListModel*>(sourceModel());
  if (sourceParent.isValid()) return false;
  const db::Asset& asset = model->assetAt(sourceRow);
  if (asset.type().toLower() != m_type.toLower()) return false;
  if (m_needle.isEmpty()) return true;
  return model->data(model->index(sourceRow), AssetListModel::LowerNameRole).toString().contains(m_needle);
}

AssetPicker::AssetPicker(std::vector<db::Asset> assets, QString type, std::optional<QString> selectedId,
                         std::function<void(const db::Asset&)> choose, Create create, QWidget* parent)
    : QWidget(parent),
      m_model(new AssetListModel(std::move(assets), this)),
      m_filter(new AssetPickerFilter(type, this)),
      m_search(new QLineEdit),
      m_list(new QListView),
      m_empty(new QLabel(QStringLiteral("No matching assets"))),
      m_choose(std::move(choose)) {
  setObjectName(QStringLiteral("asset-picker"));
  setFixedSize(420, 420);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_search->setObjectName(QStringLiteral("asset-picker-search"));
  m_search->setPlaceholderText(QStringLiteral("Search assets"));
  m_search->setAccessibleName(QStringLiteral("Search assets"));
  m_search->setClearButtonEnabled(true);
  layout->addWidget(m_search);
  if (create) {
    const QString label = QStringLiteral("Create ") + (type == QLatin1String("prop") ? QStringLiteral("story item") : type);
    auto* button = new QPushButton(QStringLiteral("+ ") + label);
    button->setObjectName(QStringLiteral("asset-picker-create"));
    button->setAccessibleName(label);
    QPointer<AssetPicker> self(this);
    connect(button, &QPushButton::clicked, this,
            [self, create] { async::launchAction(self, QStringLiteral("Create asset"), runCreate(self, create)); });
    layout->addWidget(button, 0, Qt::AlignRight);
  }
  m_filter->setSourceModel(m_model);
  m_list->setObjectName(QStringLiteral("asset-picker-list"));
  m_list->setModel(m_filter);
  m_list->setUniformItemSizes(true);
  m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  layout->addWidget(m_list, 1);
  m_empty->setObjectName(QStringLiteral("asset-picker-empty"));
  m_empty->setAlignment(Qt::AlignCenter);
  layout->addWidget(m_empty, 1);

  if (selectedId) {
    for (int row = 0; row < m_filter->rowCount(); ++row) {
      const QModelIndex index = m_filter->index(row, 0);
      if (index.data(AssetListModel::IdRole).toString() == *selectedId) {
        m_list->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
        m_list->scrollTo(index);
        break;
      }
    }
  }
  connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
    m_filter->setSearch(text);
    updateEmpty();
  });
  connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
    if (m_choose) m_choose(m_model->assetAt(m_filter->mapToSource(index).row()));
  });
  connect(m_list, &QListView::activated, this, [this](const QModelIndex& index) {
    if (m_choose) m_choose(m_model->assetAt(m_filter->mapToSource(index).row()));
  });
  updateEmpty();
  m_search->setFocus();
}

int AssetPicker::shownCount() const { return m_filter->rowCount(); }

void AssetPicker::updateEmpty() {
  const bool empty = m_filter->rowCount() == 0;
  m_empty->setVisible(empty);
  m_list->setVisible(!empty);
}

QCoro::Task<void> AssetPicker::runCreate(QPointer<AssetPicker> self, Create create) {
  const std::optional<db::Asset> asset = co_await create();
  if (self && asset && self->m_choose) self->m_choose(*asset);
}

}  // namespace zelk
