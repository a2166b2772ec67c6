/*
 * Edits the assets and quantities of a group of slots in memory and writes just the differences
 * when saved. Each slot keeps the values it was loaded with beside the edited ones; choosing,
 * clearing and stepping change the edited half and then rebuild the rows. Saving compares the two
 * halves slot by slot, awaits one write at a time, and closes the dialog after the last. Handlers
 * refer to a slot by its index, so the list of states must keep its size and order after
 * construction. The coroutines hold a guarded pointer and test it again after waiting, since the
 * dialog can disappear meanwhile.
 */
#include "features/character_mode/presentation/loadout_editor_dialog.h"

#include "core/async/launch_action.h"
#include "core/state/provider_container.h"
#include "features/character_mode/application/character_mode_actions.h"
#include "features/character_mode/presentation/asset_picker.h"
#include "features/character_mode/presentation/character_mode_parts.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelk {

namespace {

QString createAssetTitle(const QString& type) {
  if (type == QLatin1String("prop")) return QStringLiteral("Create Story Item");
  if (type == QLatin1String("armor")) return QStringLiteral("Create Armor");
  if (type == QLatin1String("creature")) return QStringLiteral("Create Creature");
  if (type == QLatin1String("vehicle")) return QStringLiteral("Create Vehicle");
  return QStringLiteral("Create Asset");
}

// Types outside this list get a chooser without a creation callback.
bool offersCreate(const QString& type) {
  static const QStringList kTypes{QStringLiteral("armor"),  QStringLiteral("accessory"), QStringLiteral("hair_variant"),
                                  QStringLiteral("prop"),   QStringLiteral("creature"),  QStringLiteral("vehicle")};
  return kTypes.contains(type);
}

// The name and description of a new stand-alone asset; none when cancelled
// or the name is blank.
QCoro::Task<std::optional<std::pair<QString, QString>>> askNewAsset(QWidget* parent, QString type) {
  auto* dialog = new QDialog(parent);
  dialog->setObjectName(QStringLiteral("mode-create-asset-dialog"));
  dialog->setWindowTitle(createAssetTitle(type));
  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(modeWrappedText(createAssetTitle(type), 18, QFont::DemiBold));
  auto* form = new QFormLayout;
  auto* name = new QLineEdit;
  name->setObjectName(QStringLiteral("mode-create-asset-name"));
  auto* description = new QLineEdit;
  description->setObjectName(QStringLiteral("mode-create-asset-description"));
  form->addRow(QStringLiteral("Name"), name);
  form->addRow(QStringLiteral("Description"), description);
  layout->addLayout(form);
  layout->addWidget(modeDialogButtons(dialog, QStringLiteral("Create")));
  name->setFocus();
  // Filled by the accept callback while the fields still exist, and kept alive by the shared
  // pointer until the coroutine resumes.
  auto answer = std::make_shared<std::pair<QString, QString>>();
  const std::function<void()> read = [answer, name, description] {
    *answer = {name->text().trimmed(), description->text()};
  };
  const int result = co_await runModeDialog(dialog, read);
  // An accepted dialog with a blank name counts as cancelled. The description may be empty and,
  // unlike the name, is passed on untrimmed.
  if (result != QDialog::Accepted || answer->first.isEmpty()) co_return std::nullopt;
  co_return *answer;
}

}  // namespace

// Shows a fixed quantity from 1 to 99 and reports the wanted one; it does not change its own
// number. The owner must build a new stepper with the reported value: at 98 a click on plus
// reports 99, and the stepper built for 99 has plus disabled.
QuantityStepper::QuantityStepper(int quantity, std::function<void(int)> changed, QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  auto* minus = new QToolButton;
  minus->setObjectName(QStringLiteral("quantity-decrease"));
  minus->setText(QStringLiteral("−"));
  minus->setToolTip(QStringLiteral("Decrease quantity"));
  minus->setAccessibleName(QStringLiteral("Decrease quantity"));
  minus->setEnabled(quantity > 1);
  auto* number = new QLabel(QString::number(quantity));
  number->setObjectName(QStringLiteral("quantity-value"));
  number->setAlignment(Qt::AlignCenter);
  number->setMinimumWidth(24);
  auto* plus = new QToolButton;
  plus->setObjectName(QStringLiteral("quantity-increase"));
  plus->setText(QStringLiteral("+"));
  plus->setToolTip(QStringLiteral("Increase quantity"));
  plus->setAccessibleName(QStringLiteral("Increase quantity"));
  plus->setEnabled(quantity < 99);
  connect(minus, &QToolButton::clicked, this, [changed, quantity] {
    if (quantity > 1 && changed) changed(quantity - 1);
  });
  connect(plus, &QToolButton::clicked, this, [changed, quantity] {
    if (quantity < 99 && changed) changed(quantity + 1);
  });
  layout->addWidget(minus);
  layout->addWidget(number);
  layout->addWidget(plus);
}

LoadoutEditorDialog::LoadoutEditorDialog(ProviderContainer& providers, CharacterMode mode,
                                         std::vector<LoadoutSlot> slots,
                                         const std::vector<db::CharacterLoadoutEntry>& entries,
                                         std::vector<db::Asset> assets, QWidget* parent)
    : QDialog(parent), m_providers(providers), m_mode(std::move(mode)), m_assets(std::move(assets)) {
  setObjectName(QStringLiteral("loadout-editor"));
  const QString title = QStringLiteral("EDIT LOADOUT \u2014 ") + m_mode.name;
  setWindowTitle(title);
  for (LoadoutSlot slot : slots) {
    SlotState state;
    state.slot = slot;
    // The first entry stored for the slot wins and later ones are ignored. A slot without an entry
    // keeps the defaults of SlotState, and both halves start equal, so saving an untouched dialog
    // writes nothing.
    for (const db::CharacterLoadoutEntry& entry : entries) {
      if (entry.slot() != loadoutSlotValue(slot)) continue;
      state.loadedAsset = entry.assetId();
      state.loadedQuantity = static_cast<int>(entry.quantity());
      break;
    }
    state.editedAsset = state.loadedAsset;
    state.editedQuantity = state.loadedQuantity;
    m_states.push_back(state);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(modeWrappedText(title, 16, QFont::DemiBold));
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("loadout-editor-list"));
  scroll->setFixedSize(440, 460);
  scroll->setWidgetResizable(true);
  m_rows = new QWidget;
  auto* rows = new QVBoxLayout(m_rows);
  rows->setContentsMargins(4, 4, 4, 4);
  rows->setSpacing(6);
  scroll->setWidget(m_rows);
  layout->addWidget(scroll);
  auto* box = modeDialogButtons(this, QStringLiteral("Save Loadout"));
  // The shared button helper has already tied this signal to accept(), which would close the
  // dialog before anything was written. Saving takes its place and calls accept() itself once the
  // writes are through.
  disconnect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  QPointer<LoadoutEditorDialog> self(this);
  connect(box, &QDialogButtonBox::accepted, this,
          [self] { async::launchAction(self, QStringLiteral("Save loadout"), runSave(self)); });
  layout->addWidget(box);
  redraw();
}

// Searches the assets given at construction and then those picked here, so an asset created during
// this edit also finds its name.
QString LoadoutEditorDialog::nameOf(const std::optional<QString>& assetId) const {
  if (!assetId) return QStringLiteral("None");
  for (const std::vector<db::Asset>* list : {&m_assets, &m_ownAssets}) {
    for (const db::Asset& asset : *list) {
      if (asset.id() == *assetId) return asset.name();
    }
  }
  return QStringLiteral("Unknown asset");
}

QWidget* LoadoutEditorDialog::rowOf(LoadoutSlot slot) const {
  // Null when the slot is not among the edited ones.
  return m_rows->findChild<QWidget*>(QStringLiteral("loadout-editor-row-") + loadoutSlotValue(slot));
}

void LoadoutEditorDialog::redraw() {
  auto* layout = static_cast<QVBoxLayout*>(m_rows->layout());
  // takeAt passes ownership of the layout item but not of its widget, so each is disposed of
  // separately. The stretch at the end has no widget and only its item is deleted.
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      // The outgoing row stays a child of m_rows until the event loop deletes it. Without its
      // name, rowOf() cannot find it in place of the new row.
      widget->setObjectName(QString());
      // Deferred because redraw() is often called from a click on a button inside this very row.
      widget->deleteLater();
    }
    delete item;
  }
  for (std::size_t i = 0; i < m_states.size(); ++i) {
    const SlotState& state = m_states[i];
    const QString stored = loadoutSlotValue(state.slot);
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("loadout-editor-row-") + stored);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    ThemedLabel* chosen = modeWrappedText(nameOf(state.editedAsset), 12, QFont::Normal, secondaryText);
    chosen->setObjectName(QStringLiteral("loadout-editor-asset"));
    line->addWidget(modeColumn({modeWrappedText(loadoutSlotLabel(stored), 13, QFont::DemiBold), chosen}), 1);
    QPointer<LoadoutEditorDialog> self(this);
    if (loadoutSlotSupportsQuantity(state.slot)) {
      // Captures the index and not the state reference, and rebuilds the rows so that the new
      // number and the button limits appear.
      auto* stepper = new QuantityStepper(state.editedQuantity, [self, i](int quantity) {
        if (!self) return;
        self->m_states[i].editedQuantity = quantity;
        self->redraw();
      });
      stepper->setObjectName(QStringLiteral("quantity-stepper-") + stored);
      line->addWidget(stepper);
    }
    if (state.editedAsset) {
      auto* clear = new QPushButton(QStringLiteral("Clear"));
      clear->setObjectName(QStringLiteral("loadout-editor-clear"));
      connect(clear, &QPushButton::clicked, this, [self, i] {
        if (!self) return;
        // Drops only the asset. The edited quantity stays and goes with whatever asset is chosen
        // next.
        self->m_states[i].editedAsset.reset();
        self->redraw();
      });
      line->addWidget(clear);
    }
    auto* choose = new QPushButton(QStringLiteral("Choose"));
    choose->setObjectName(QStringLiteral("loadout-editor-choose"));
    connect(choose, &QPushButton::clicked, this, [self, i] {
      if (self) async::launchAction(self, QStringLiteral("Choose asset"), runChooser(self, i));
    });
    line->addWidget(choose);
    layout->addWidget(row);
  }
  layout->addStretch(1);
}

void LoadoutEditorDialog::choose(LoadoutSlot slot) {
  for (std::size_t i = 0; i < m_states.size(); ++i) {
    if (m_states[i].slot == slot) async::launchAction(this, QStringLiteral("Choose asset"), runChooser(this, i));
  }
}

QCoro::Task<void> LoadoutEditorDialog::runChooser(QPointer<LoadoutEditorDialog> self, std::size_t index) {
  if (!self) co_return;
  const LoadoutSlot slot = self->m_states[index].slot;
  const QString type = loadoutSlotAssetType(slot);
  // Assets picked earlier in this dialog replace their copies from the constructor's list, so none
  // is offered twice: with A, B, C given and B picked before, the vector holds A, C, B. It still
  // mixes types; the picker filters them.
  std::vector<db::Asset> offered;
  for (const db::Asset& asset : self->m_assets) {
    const bool own = std::any_of(self->m_ownAssets.begin(), self->m_ownAssets.end(),
                                 [&asset](const db::Asset& mine) { return mine.id() == asset.id(); });
    if (!own) offered.push_back(asset);
  }
  offered.insert(offered.end(), self->m_ownAssets.begin(), self->m_ownAssets.end());

  auto* chooser = new QDialog(self);
  chooser->setObjectName(QStringLiteral("asset-chooser"));
  const QString title = QStringLiteral("Choose ") + loadoutSlotLabel(loadoutSlotValue(slot));
  chooser->setWindowTitle(title);
  auto* layout = new QVBoxLayout(chooser);
  layout->addWidget(modeWrappedText(title, 16, QFont::DemiBold));
  // Written by the pick callback before it accepts the chooser, so no accept callback is needed
  // when the dialog is run below.
  auto chosen = std::make_shared<std::optional<db::Asset>>();
  QPointer<QDialog> chooserGuard(chooser);
  const auto pick = [chosen, chooserGuard](const db::Asset& asset) {
    *chosen = asset;
    if (chooserGuard) chooserGuard->accept();
  };
  AssetPicker::Create create;
  if (offersCreate(type)) {
    ProviderContainer* providers = &self->m_providers;
    // The inner lambda captures nothing and takes its values as parameters, which are copied into
    // the coroutine frame. Captures would live in the lambda object, which may be destroyed with
    // the picker while the coroutine is suspended.
    create = [chooserGuard, providers, type]() -> QCoro::Task<std::optional<db::Asset>> {
      return [](QPointer<QDialog> parent, ProviderContainer* container,
                QString assetType) -> QCoro::Task<std::optional<db::Asset>> {
        const std::optional<std::pair<QString, QString>> answer = co_await askNewAsset(parent, assetType);
        // Nothing is created once the chooser has closed, as there is nowhere left to pick the new
        // asset.
        if (!answer || !parent) co_return std::nullopt;
        try {
          co_return co_await CharacterModeActions(*container).createStandaloneAsset(answer->first, assetType,
                                                                                    answer->second);
        } catch (const std::exception&) {
          modeNotice(parent ? parent->parentWidget() : nullptr,
                     QStringLiteral("Asset creation failed: ") + modeFailureMessage());
        }
        co_return std::nullopt;
      }(chooserGuard, providers, type);
    };
  }
  layout->addWidget(new AssetPicker(std::move(offered), type, self->m_states[index].editedAsset, pick, create));
  const int result = co_await runModeDialog(chooser);
  // The editor may have gone while the chooser was open, so it is tested before any state is
  // touched.
  if (!self || result != QDialog::Accepted || !chosen->has_value()) co_return;
  const db::Asset& asset = **chosen;
  self->m_states[index].editedAsset = asset.id();
  const bool known = std::any_of(self->m_ownAssets.begin(), self->m_ownAssets.end(),
                                 [&asset](const db::Asset& mine) { return mine.id() == asset.id(); });
  // Remembered so that nameOf() can name an asset created just now, which is not in the list given
  // at construction.
  if (!known) self->m_ownAssets.push_back(asset);
  self->redraw();
}

QCoro::Task<void> LoadoutEditorDialog::save() { return runSave(this); }

QCoro::Task<void> LoadoutEditorDialog::runSave(QPointer<LoadoutEditorDialog> self) {
  // A second click on save while the writes are still awaited ends here, so two saves never run
  // over the same slots.
  if (!self || self->m_saving) co_return;
  self->m_saving = true;
  ProviderContainer* providers = &self->m_providers;
  const QString modeId = self->m_mode.id;
  // A copy held in the coroutine frame: the references into it stay valid through each await, even
  // if the dialog is destroyed or a row is edited meanwhile.
  const std::vector<SlotState> states = self->m_states;
  for (const SlotState& state : states) {
    try {
      CharacterModeActions actions(*providers);
      // With sword x2 loaded, sword x3 updates the quantity, no asset removes the slot, and shield
      // sets the slot without a removal first. Clearing and then choosing the sword again at x2
      // writes nothing, and neither does a new quantity on a slot that has no asset.
      if (state.editedAsset == state.loadedAsset) {
        if (state.editedAsset && state.editedQuantity != state.loadedQuantity) {
          co_await actions.updateQuantity(*state.editedAsset, modeId, state.editedQuantity, state.slot);
        }
      } else if (!state.editedAsset) {
        // The loaded asset can be dereferenced here: it differs from the edited one, which is
        // empty, so it must hold a value.
        co_await actions.removeSlot(*state.loadedAsset, modeId, state.slot);
      } else {
        co_await actions.setSlot(*state.editedAsset, modeId, state.editedQuantity, state.slot);
      }
    } catch (const std::exception&) {
      if (self) {
        // The first failure ends the save and leaves the dialog open with its edits; releasing the
        // flag lets the user press save again.
        self->m_saving = false;
        modeNotice(self->parentWidget(), QStringLiteral("Loadout update failed: ") + modeFailureMessage());
      }
      co_return;
    }
    // Once the dialog is gone, the slots that remain are not written.
    if (!self) co_return;
  }
  self->m_saving = false;
  self->accept();
}

}  // namespace zelk
