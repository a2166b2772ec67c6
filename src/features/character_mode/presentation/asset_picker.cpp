/*
 * Shows a searchable list of the assets of one type and hands the chosen one to a callback. The
 * list model owns the assets and their lower-case names, a filter over it applies the type and the
 * search text, and a delegate paints the rows. The view's indexes belong to the filter, so a
 * choice is mapped back to the model before the asset is read. An optional create action runs as a
 * coroutine and reports its asset through the same callback.
 */
#include "features/character_mode/presentation/asset_picker.h"

#include "core/async/launch_action.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace zelk {

namespace {

// A row of the picker: the name over its type in the quieter colour, the
// chosen row on an accent tint rather than the platform's full highlight.
class AssetPickerRowDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Draws the background, then the two lines of text, then the focus ring on top. The painter is
  // shared with the other rows, so its state is saved and restored.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const ZelkPalette& palette = ZelkThemeContext::palette();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // One pixel is taken off above and below, which leaves two between the backgrounds of
    // neighbouring rows.
    const QRectF area = QRectF(option.rect).adjusted(2, 1, -2, -1);
    if (option.state & QStyle::State_Selected) {
      painter->setPen(Qt::NoPen);
      painter->setBrush(withAlpha(palette.accent, 0.18));
      painter->drawRoundedRect(area, 6, 6);
    } else if (option.state & QStyle::State_MouseOver) {
      painter->setPen(Qt::NoPen);
      painter->setBrush(palette.surfaceRaised);
      painter->drawRoundedRect(area, 6, 6);
    }
    const QRect text = option.rect.adjusted(kSide, kTop, -kSide, -kTop);
    const QFont name = nameFont(option.font);
    const QFont type = typeFont(option.font);
    const int nameHeight = QFontMetrics(name).height();
    painter->setFont(name);
    painter->setPen(palette.textPrimary);
    painter->drawText(QRect(text.left(), text.top(), text.width(), nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(name).elidedText(index.data(AssetListModel::NameRole).toString(), Qt::ElideRight,
                                                    text.width()));
    painter->setFont(type);
    painter->setPen(palette.textSecondary);
    painter->drawText(QRect(text.left(), text.top() + nameHeight + kGap, text.width(), QFontMetrics(type).height()),
                      Qt::AlignLeft | Qt::AlignVCenter, index.data(AssetListModel::TypeRole).toString());
    // Independent of the selection, so the current row stays visible to keyboard users. The
    // half-pixel inset puts the centre of the one-pixel pen on pixel centres, which keeps the
    // straight edges sharp.
    if (option.state & QStyle::State_HasFocus) {
      painter->setPen(QPen(palette.accent, 1));
      painter->setBrush(Qt::NoBrush);
      painter->drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
    painter->restore();
  }

  // Must add up the same parts that paint lays out: with line heights of 19 and 16 a row is 7 + 19
  // + 1 + 16 + 7 = 50 high. It depends only on the font, as the list's uniform item sizes require.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {200, kTop * 2 + QFontMetrics(nameFont(option.font)).height() + kGap +
                     QFontMetrics(typeFont(option.font)).height()};
  }

 private:
  static constexpr int kSide = 10;
  static constexpr int kTop = 7;
  static constexpr int kGap = 1;
  static QFont nameFont(QFont font) {
    font.setPixelSize(14);
    font.setWeight(QFont::DemiBold);
    return font;
  }
  static QFont typeFont(QFont font) {
    font.setPixelSize(12);
    return font;
  }
};

}  // namespace

// Lower-case names are made once here, in the order of the assets, so a search does not convert
// every name at each keystroke. Both vectors share the row as index.
AssetListModel::AssetListModel(std::vector<db::Asset> assets, QObject* parent)
    : QAbstractListModel(parent), m_assets(std::move(assets)) {
  m_lowerNames.reserve(m_assets.size());
  for (const db::Asset& asset : m_assets) m_lowerNames.push_back(asset.name().toLower());
}

int AssetListModel::rowCount(const QModelIndex& parent) const {
  // A flat list: a row has no children, so any valid parent counts zero.
  return parent.isValid() ? 0 : static_cast<int>(m_assets.size());
}

QVariant AssetListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const db::Asset& asset = assetAt(index.row());
  switch (role) {
    // Name and type on two lines, for views without the custom delegate; the delegate reads the
    // two roles separately.
    case Qt::DisplayRole: return asset.name() + QLatin1Char('\n') + asset.type();
    case Qt::AccessibleTextRole:
    case NameRole: return asset.name();
    case IdRole: return asset.id();
    case TypeRole: return asset.type();
    case LowerNameRole: return m_lowerNames[static_cast<std::size_t>(index.row())];
    default: return {};
  }
}

AssetPickerFilter::AssetPickerFilter(QString type, QObject* parent)
    : QSortFilterProxyModel(parent), m_type(std::move(type)) {}

// The needle is lowered to match the model's lower-case names. Typing "Sword " after "sword" gives
// the same needle, so the rows are not filtered again.
void AssetPickerFilter::setSearch(const QString& text) {
  const QString needle = text.trimmed().toLower();
  if (needle == m_needle) return;
  m_needle = needle;
  invalidateFilter();
}

// The cast is unchecked, so the source model has to be an AssetListModel. The type must match in
// full, ignoring case, while the needle may stand anywhere in the name: "swo" finds "Long Sword".
bool AssetPickerFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
  const auto* model = static_cast<const AssetListModel*>(sourceModel());
  if (sourceParent.isValid()) return false;
  const db::Asset& asset = model->assetAt(sourceRow);
  if (asset.type().toLower() != m_type.toLower()) return false;
  if (m_needle.isEmpty()) return true;
  return model->data(model->index(sourceRow), AssetListModel::LowerNameRole).toString().contains(m_needle);
}

// Sets up the widgets, selects the current asset and only then connects the signals. The type is
// copied into the filter because the create button's label still reads it.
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
    // Guarded because the picker can be closed while the creation is still running.
    QPointer<AssetPicker> self(this);
    connect(button, &QPushButton::clicked, this,
            [self, create] { async::launchAction(self, QStringLiteral("Create asset"), runCreate(self, create)); });
    layout->addWidget(button, 0, Qt::AlignRight);
  }
  m_filter->setSourceModel(m_model);
  m_list->setObjectName(QStringLiteral("asset-picker-list"));
  m_list->setModel(m_filter);
  m_list->setUniformItemSizes(true);
  m_list->setItemDelegate(new AssetPickerRowDelegate(m_list));
  // Lets the view follow the pointer without a pressed button, which the hover background relies
  // on.
  m_list->setMouseTracking(true);
  m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  layout->addWidget(m_list, 1);
  m_empty->setObjectName(QStringLiteral("asset-picker-empty"));
  m_empty->setAlignment(Qt::AlignCenter);
  layout->addWidget(m_empty, 1);

  // Searches the filtered rows, so an id of another type or one not in the list leaves nothing
  // selected. Selecting this way does not count as a choice, and the callback is not run.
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
  // The filter goes first, since the empty state is judged by the rows it leaves.
  connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
    m_filter->setSearch(text);
    updateEmpty();
  });
  connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
    // The filtered row is not the asset's row: the first row shown may be the sixth asset of the
    // model.
    if (m_choose) m_choose(m_model->assetAt(m_filter->mapToSource(index).row()));
  });
  connect(m_list, &QListView::activated, this, [this](const QModelIndex& index) {
    if (m_choose) m_choose(m_model->assetAt(m_filter->mapToSource(index).row()));
  });
  updateEmpty();
  m_search->setFocus();
}

int AssetPicker::shownCount() const { return m_filter->rowCount(); }

// Exactly one of the label and the list is visible, so they take turns in the same stretch of the
// layout. To be called after each change of the filter.
void AssetPicker::updateEmpty() {
  const bool empty = m_filter->rowCount() == 0;
  m_empty->setVisible(empty);
  m_list->setVisible(!empty);
}

QCoro::Task<void> AssetPicker::runCreate(QPointer<AssetPicker> self, Create create) {
  const std::optional<db::Asset> asset = co_await create();
  // The picker may be gone after the wait, and no asset means nothing was created; either way
  // nothing is chosen. The callback comes last, so it may close the picker.
  if (self && asset && self->m_choose) self->m_choose(*asset);
}

}  // namespace zelk
