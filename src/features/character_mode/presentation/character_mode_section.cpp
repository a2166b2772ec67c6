#include "features/character_mode/presentation/character_mode_section.h"

#include "core/async/launch_action.h"
#include "core/diagnostics/error_hooks.h"
#include "core/platform/modal_dialog.h"
#include "core/state/provider_container.h"
#include "core/state/provider_watcher.h"
#include "design_system/notice_host.h"
#include "design_system/zelk_card.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_switch.h"
#include "design_system/zelk_text_colours.h"
#include "features/character_mode/application/character_mode_actions.h"
#include "features/character_mode/application/character_mode_providers.h"
#include "features/character_mode/data/character_mode_repositories.h"
#include "features/character_mode/presentation/asset_picker.h"
#include "project_store/persistence/open_project_session.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"
#include "shared/widgets/themed_label.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace zelk {

namespace {

const QString kCreateValue = QStringLiteral("__create__");

ThemedLabel* wrappedText(const QString& value, int size, int weight, ThemedLabel::ColorRole color = primaryText) {
  auto* label = new ThemedLabel(value, size, weight, std::move(color));
  label->setWordWrap(true);
  return label;
}

// The failure being handled, as a notice words it for the user.
QString currentFailure() { return async::failureMessage(std::current_exception()); }

void notify(QWidget* widget, const QString& text) {
  if (widget == nullptr) return;
  if (NoticeHost* notices = NoticeHost::of(widget)) notices->show(text);
}

QWidget* columnOfWidgets(std::initializer_list<QWidget*> items, int spacing = 2) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  for (QWidget* item : items) layout->addWidget(item);
  return box;
}

// Runs a dialog opened with open(); Rejected when it went away first.
// `onAccepted` reads the dialog's fields while it still exists.
QCoro::Task<int> runDialog(QDialog* dialog, std::function<void()> onAccepted = {}) {
  const SharedFuture<int> closed = dialogAnswer<int>(
      dialog,
      [onAccepted](int result) {
        if (result == QDialog::Accepted && onAccepted) onAccepted();
        return result;
      },
      QDialog::Rejected);
  co_return co_await closed;
}

QDialogButtonBox* buttons(QDialog* dialog, const QString& acceptLabel) {
  // In the dialog from the start, so the accepting button becomes the
  // dialog's default rather than the first button focus passes over.
  auto* box = new QDialogButtonBox(dialog);
  QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  QPushButton* accept = box->addButton(acceptLabel, QDialogButtonBox::AcceptRole);
  cancel->setObjectName(QStringLiteral("dialog-cancel"));
  accept->setObjectName(QStringLiteral("dialog-accept"));
  accept->setDefault(true);
  QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return box;
}

QString createAssetTitle(const QString& type) {
  if (type == QLatin1String("prop")) return QStringLiteral("Create Story Item");
  if (type == QLatin1String("armor")) return QStringLiteral("Create Armor");
  if (type == QLatin1String("creature")) return QStringLiteral("Create Creature");
  if (type == QLatin1String("vehicle")) return QStringLiteral("Create Vehicle");
  return QStringLiteral("Create Asset");
}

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
  layout->addWidget(wrappedText(createAssetTitle(type), 18, QFont::DemiBold));
  auto* form = new QFormLayout;
  auto* name = new QLineEdit;
  name->setObjectName(QStringLiteral("mode-create-asset-name"));
  auto* description = new QLineEdit;
  description->setObjectName(QStringLiteral("mode-create-asset-description"));
  form->addRow(QStringLiteral("Name"), name);
  form->addRow(QStringLiteral("Description"), description);
  layout->addLayout(form);
  layout->addWidget(buttons(dialog, QStringLiteral("Create")));
  name->setFocus();
  auto answer = std::make_shared<std::pair<QString, QString>>();
  const std::function<void()> read = [answer, name, description] {
    *answer = {name->text().trimmed(), description->text()};
  };
  const int result = co_await runDialog(dialog, read);
  if (result != QDialog::Accepted || answer->first.isEmpty()) co_return std::nullopt;
  co_return *answer;
}

// The mode's six lock switches; a turned switch sets its flag for good.
class IdentityOverrideEditor final : public QWidget {
 public:
  IdentityOverrideEditor(ProviderContainer& providers, const QString& modeId) {
    setObjectName(QStringLiteral("mode-identity-editor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const std::shared_ptr<ProjectSession> session = readOpenProjectSession(providers);
    if (!session) return;
    CharacterModeIdentityOverride shown = CharacterModeIdentityOverride::inheriting(modeId);
    try {
      if (auto stored = CharacterModeIdentityRepository(session->database()).getOverride(modeId)) shown = *stored;
    } catch (const std::exception&) {
      // Shown as all inherited, as while it loads.
    }
    auto* body = new QWidget;
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    rows->addWidget(wrappedText(QStringLiteral("IDENTITY OVERRIDES"), 13, QFont::DemiBold));
    using Flag = std::optional<bool> CharacterModeIdentityOverride::*;
    const std::pair<const char*, Flag> flags[] = {{"Face Lock", &CharacterModeIdentityOverride::faceLock},
                                                  {"Hair Lock", &CharacterModeIdentityOverride::hairLock},
                                                  {"Body Lock", &CharacterModeIdentityOverride::bodyLock},
                                                  {"Color Lock", &CharacterModeIdentityOverride::colorLock},
                                                  {"Outfit Lock", &CharacterModeIdentityOverride::outfitLock},
                                                  {"Weapon Lock", &CharacterModeIdentityOverride::weaponLock}};
    ProviderContainer* container = &providers;
    // The rows' switches change one flag each of what was last saved.
    auto current = std::make_shared<CharacterModeIdentityOverride>(shown);
    for (const auto& [label, flag] : flags) {
      const std::optional<bool> value = shown.*flag;
      auto* row = new QWidget;
      row->setObjectName(QStringLiteral("mode-override-") + QString::fromLatin1(label));
      auto* line = new QHBoxLayout(row);
      line->setContentsMargins(0, 2, 0, 2);
      ThemedLabel* state =
          wrappedText(value ? QStringLiteral("Mode override") : QStringLiteral("Inherit from Character"), 12,
                      QFont::Normal, secondaryText);
      state->setObjectName(QStringLiteral("mode-override-state"));
      line->addWidget(columnOfWidgets({wrappedText(QString::fromLatin1(label), 14, QFont::Normal), state}), 1);
      auto* toggle = new ZelkSwitch;
      toggle->setObjectName(QStringLiteral("mode-override-switch"));
      toggle->setAccessibleName(QString::fromLatin1(label));
      toggle->setChecked(value.value_or(false));
      QPointer<QWidget> self(this);
      connect(toggle, &QCheckBox::toggled, this, [self, container, current, state, toggle, flag = flag](bool on) {
        CharacterModeIdentityOverride changed = *current;
        changed.*flag = on;
        try {
          const std::shared_ptr<ProjectSession> session = readOpenProjectSession(*container);
          if (!session) return;
          CharacterModeIdentityRepository(session->database()).saveOverride(changed);
          *current = changed;
          // The mode list reads the same after a lock change, so its
          // invalidation may not rebuild the section; the row says it now.
          state->setText(QStringLiteral("Mode override"));
          container->invalidate(characterModesProvider);
        } catch (const std::exception&) {
          // The switch shows what is stored, not the change that failed.
          const QSignalBlocker quiet(toggle);
          toggle->setChecked(!on);
          notify(self, QStringLiteral("Identity override failed: ") + currentFailure());
        }
      });
      line->addWidget(toggle);
      rows->addWidget(row);
    }
    auto* card = new ZelkCard(body);
    card->setObjectName(QStringLiteral("mode-identity-card"));
    layout->addWidget(card);
  }
};

// The mode's references: count, rows and an add button.
class ModeReferencesCard final : public QWidget {
 public:
  ModeReferencesCard(ProviderContainer& providers, QString modeId)
      : m_providers(providers),
        m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })),
        m_modeId(std::move(modeId)),
        m_layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("mode-references-card"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_watcher->refreshNow();
  }

 private:
  void refresh() {
    // Watched only so that invalidating it draws the card again.
    m_watcher->watch(projectAssetsProvider);
    if (m_content) {
      m_content->hide();
      m_content->deleteLater();
    }
    m_content = nullptr;
    const std::shared_ptr<ProjectSession> session = readOpenProjectSession(m_providers);
    if (!session) return;
    std::vector<db::CharacterModeReference> references;
    try {
      references = CharacterModeReferenceRepository(session->database()).getReferences(m_modeId);
    } catch (const std::exception&) {
      notify(this, QStringLiteral("Mode reference update failed: ") + currentFailure());
    }
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* heading = new QHBoxLayout;
    ThemedLabel* count = wrappedText(QString::number(references.size()) + QStringLiteral(" references"), 12,
                                     QFont::Normal, secondaryText);
    count->setObjectName(QStringLiteral("mode-references-count"));
    heading->addWidget(columnOfWidgets({wrappedText(QStringLiteral("MODE REFERENCES"), 13, QFont::DemiBold), count}),
                       1);
    auto* add = new QToolButton;
    add->setObjectName(QStringLiteral("mode-reference-add"));
    add->setIcon(ZelkIcons::icon(ZelkIcons::kAdd, palette().color(QPalette::ButtonText), 18));
    add->setToolTip(QStringLiteral("Add mode reference"));
    add->setAccessibleName(QStringLiteral("Add mode reference"));
    QPointer<ModeReferencesCard> self(this);
    connect(add, &QToolButton::clicked, this,
            [self] { async::launchAction(self, QStringLiteral("Add mode reference"), addReference(self)); });
    heading->addWidget(add, 0, Qt::AlignTop);
    layout->addLayout(heading);
    for (const db::CharacterModeReference& reference : references) {
      auto* row = new QWidget;
      row->setObjectName(QStringLiteral("mode-reference-row"));
      auto* line = new QHBoxLayout(row);
      line->setContentsMargins(0, 0, 0, 0);
      line->addWidget(columnOfWidgets({wrappedText(reference.referenceType(), 13, QFont::DemiBold),
                                       wrappedText(reference.filePath(), 12, QFont::Normal, secondaryText)}),
                      1);
      auto* remove = new QToolButton;
      remove->setObjectName(QStringLiteral("mode-reference-delete"));
      remove->setText(QStringLiteral("Delete"));
      remove->setToolTip(QStringLiteral("Delete mode reference"));
      connect(remove, &QToolButton::clicked, this, [self, id = reference.id()] {
        if (!self) return;
        try {
          const std::shared_ptr<ProjectSession> session = readOpenProjectSession(self->m_providers);
          if (!session) return;
          CharacterModeReferenceRepository(session->database()).remove(id);
          self->m_providers.invalidate(projectAssetsProvider);
          self->redrawLater();
        } catch (const std::exception&) {
          notify(self, QStringLiteral("Mode reference update failed: ") + currentFailure());
        }
      });
      line->addWidget(remove);
      layout->addWidget(row);
    }
    m_content = new ZelkCard(body);
    m_layout->addWidget(m_content);
  }

  // The asset list reads the same after a reference change, so its
  // invalidation alone may not draw the card again.
  void redrawLater() {
    QPointer<ModeReferencesCard> self(this);
    QMetaObject::invokeMethod(
        this, [self] { if (self) self->refresh(); }, Qt::QueuedConnection);
  }

  static QCoro::Task<void> addReference(QPointer<ModeReferencesCard> self) {
    const std::optional<QString> path =
        co_await promptText(self, QStringLiteral("add-mode-reference-dialog"), QStringLiteral("Add Mode Reference"),
                            QStringLiteral("File path"), QStringLiteral("Save"));
    if (!self || !path || path->isEmpty()) co_return;
    try {
      const std::shared_ptr<ProjectSession> session = readOpenProjectSession(self->m_providers);
      if (!session) co_return;
      CharacterModeReferenceRepository(session->database()).add(*path, self->m_modeId);
      self->m_providers.invalidate(projectAssetsProvider);
      self->redrawLater();
    } catch (const std::exception&) {
      notify(self, QStringLiteral("Mode reference update failed: ") + currentFailure());
    }
  }

  ProviderContainer& m_providers;
  ProviderWatcher* m_watcher;
  QString m_modeId;
  QVBoxLayout* m_layout;
  QWidget* m_content = nullptr;
};

// The mode's entries in the section's slots and the "Edit Loadout" button.
class ModeLoadoutCard final : public QWidget {
 public:
  ModeLoadoutCard(ProviderContainer& providers, CharacterMode mode, QString title, std::vector<LoadoutSlot> slots)
      : m_providers(providers),
        m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })),
        m_mode(std::move(mode)),
        m_title(std::move(title)),
        m_slots(std::move(slots)),
        m_layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("mode-loadout-card"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_watcher->refreshNow();
  }

 private:
  void refresh() {
    const auto loadout = m_watcher->watch(characterModeLoadoutProvider(m_mode.id));
    const auto assetsState = m_watcher->watch(projectAssetsProvider);
    const std::vector<db::Asset> noAssets;
    const std::vector<db::Asset>& assets =
        assetsState.hasValue() && !assetsState.isError() ? *assetsState.valueOrNull() : noAssets;
    if (m_content) {
      m_content->hide();
      m_content->deleteLater();
    }
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // A failed reload says so rather than leaving the entries it last read.
    if (loadout.isError()) {
      auto* error = wrappedText(QStringLiteral("Loadout error: ") + async::failureMessage(loadout.errorOrNull()), 13,
                                QFont::Normal, dangerText);
      error->setObjectName(QStringLiteral("mode-loadout-error"));
      layout->addWidget(error);
    } else if (!loadout.hasValue()) {
      layout->addWidget(wrappedText(QStringLiteral("Loading loadout…"), 13, QFont::Normal, secondaryText));
    } else {
      const std::vector<db::CharacterLoadoutEntry>& entries = *loadout.valueOrNull();
      auto* heading = wrappedText(m_title.toUpper() + QStringLiteral(": ") + m_mode.name, 13, QFont::DemiBold);
      heading->setObjectName(QStringLiteral("mode-loadout-heading"));
      layout->addWidget(heading);
      if (entries.empty()) {
        layout->addWidget(wrappedText(QStringLiteral("No loadout entries"), 13, QFont::Normal, secondaryText));
      }
      for (const db::CharacterLoadoutEntry& entry : entries) {
        const std::optional<LoadoutSlot> slot = parseLoadoutSlot(entry.slot());
        if (!slot || std::find(m_slots.begin(), m_slots.end(), *slot) == m_slots.end()) continue;
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("mode-loadout-row-") + entry.slot());
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 2, 0, 2);
        line->addWidget(columnOfWidgets({wrappedText(loadoutSlotLabel(entry.slot()), 13, QFont::DemiBold),
                                         wrappedText(loadoutAssetLabel(entry.assetId(), assets), 12, QFont::Normal,
                                                     secondaryText)}),
                        1);
        auto* mark = new QLabel;
        const QColor color = palette().color(QPalette::WindowText);
        mark->setPixmap(
            ZelkIcons::pixmap(entry.enabled() ? ZelkIcons::kCheck : ZelkIcons::kVisibilityOff, 18, color));
        mark->setAccessibleName(entry.enabled() ? QStringLiteral("Enabled") : QStringLiteral("Disabled"));
        line->addWidget(mark);
        layout->addWidget(row);
      }
      auto* edit = new QPushButton(QStringLiteral("Edit Loadout"));
      edit->setObjectName(QStringLiteral("mode-loadout-edit"));
      QPointer<ModeLoadoutCard> self(this);
      connect(edit, &QPushButton::clicked, this, [self, entries] {
        async::launchAction(self, QStringLiteral("Edit loadout"), editLoadout(self, entries));
      });
      layout->addWidget(edit, 0, Qt::AlignRight);
    }
    m_content = new ZelkCard(body);
    m_layout->addWidget(m_content);
  }

  static QCoro::Task<void> editLoadout(QPointer<ModeLoadoutCard> self, std::vector<db::CharacterLoadoutEntry> entries) {
    if (!self) co_return;
    std::vector<db::Asset> assets;
    try {
      assets = co_await self->m_providers.future(projectAssetsProvider);
    } catch (const std::exception&) {
      // The chooser offers what the editor makes then.
    }
    if (!self) co_return;
    auto* dialog =
        new LoadoutEditorDialog(self->m_providers, self->m_mode, self->m_slots, entries, std::move(assets), self);
    co_await runDialog(dialog);
  }

  ProviderContainer& m_providers;
  ProviderWatcher* m_watcher;
  CharacterMode m_mode;
  QString m_title;
  std::vector<LoadoutSlot> m_slots;
  QVBoxLayout* m_layout;
  QWidget* m_content = nullptr;
};

}  // namespace

QCoro::Task<std::optional<QString>> promptText(QWidget* parent, QString objectName, QString title, QString label,
                                               QString acceptLabel) {
  auto* dialog = new QDialog(parent);
  dialog->setObjectName(objectName);
  dialog->setWindowTitle(title);
  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(wrappedText(title, 18, QFont::DemiBold));
  auto* form = new QFormLayout;
  auto* field = new QLineEdit;
  field->setObjectName(objectName + QStringLiteral("-field"));
  field->setMinimumWidth(280);
  form->addRow(label, field);
  layout->addLayout(form);
  layout->addWidget(buttons(dialog, acceptLabel));
  field->setFocus();
  auto answer = std::make_shared<QString>();
  const std::function<void()> read = [answer, field] { *answer = field->text().trimmed(); };
  const int result = co_await runDialog(dialog, read);
  if (result != QDialog::Accepted) co_return std::nullopt;
  co_return *answer;
}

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
  layout->addWidget(wrappedText(title, 16, QFont::DemiBold));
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
  auto* box = buttons(this, QStringLiteral("Save Loadout"));
  disconnect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  QPointer<LoadoutEditorDialog> self(this);
  connect(box, &QDialogButtonBox::accepted, this,
          [self] { async::launchAction(self, QStringLiteral("Save loadout"), runSave(self)); });
  layout->addWidget(box);
  redraw();
}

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
  return m_rows->findChild<QWidget*>(QStringLiteral("loadout-editor-row-") + loadoutSlotValue(slot));
}

void LoadoutEditorDialog::redraw() {
  auto* layout = static_cast<QVBoxLayout*>(m_rows->layout());
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->setObjectName(QString());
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
    ThemedLabel* chosen = wrappedText(nameOf(state.editedAsset), 12, QFont::Normal, secondaryText);
    chosen->setObjectName(QStringLiteral("loadout-editor-asset"));
    line->addWidget(columnOfWidgets({wrappedText(loadoutSlotLabel(stored), 13, QFont::DemiBold), chosen}), 1);
    QPointer<LoadoutEditorDialog> self(this);
    if (loadoutSlotSupportsQuantity(state.slot)) {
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
  layout->addWidget(wrappedText(title, 16, QFont::DemiBold));
  auto chosen = std::make_shared<std::optional<db::Asset>>();
  QPointer<QDialog> chooserGuard(chooser);
  const auto pick = [chosen, chooserGuard](const db::Asset& asset) {
    *chosen = asset;
    if (chooserGuard) chooserGuard->accept();
  };
  AssetPicker::Create create;
  if (offersCreate(type)) {
    ProviderContainer* providers = &self->m_providers;
    create = [chooserGuard, providers, type]() -> QCoro::Task<std::optional<db::Asset>> {
      return [](QPointer<QDialog> parent, ProviderContainer* container,
                QString assetType) -> QCoro::Task<std::optional<db::Asset>> {
        const std::optional<std::pair<QString, QString>> answer = co_await askNewAsset(parent, assetType);
        if (!answer || !parent) co_return std::nullopt;
        try {
          co_return co_await CharacterModeActions(*container).createStandaloneAsset(answer->first, assetType,
                                                                                    answer->second);
        } catch (const std::exception&) {
          notify(parent ? parent->parentWidget() : nullptr, QStringLiteral("Asset creation failed: ") + currentFailure());
        }
        co_return std::nullopt;
      }(chooserGuard, providers, type);
    };
  }
  layout->addWidget(new AssetPicker(std::move(offered), type, self->m_states[index].editedAsset, pick, create));
  const int result = co_await runDialog(chooser);
  if (!self || result != QDialog::Accepted || !chosen->has_value()) co_return;
  const db::Asset& asset = **chosen;
  self->m_states[index].editedAsset = asset.id();
  const bool known = std::any_of(self->m_ownAssets.begin(), self->m_ownAssets.end(),
                                 [&asset](const db::Asset& mine) { return mine.id() == asset.id(); });
  if (!known) self->m_ownAssets.push_back(asset);
  self->redraw();
}

QCoro::Task<void> LoadoutEditorDialog::save() { return runSave(this); }

QCoro::Task<void> LoadoutEditorDialog::runSave(QPointer<LoadoutEditorDialog> self) {
  if (!self || self->m_saving) co_return;
  self->m_saving = true;
  ProviderContainer* providers = &self->m_providers;
  const QString modeId = self->m_mode.id;
  const std::vector<SlotState> states = self->m_states;
  for (const SlotState& state : states) {
    try {
      CharacterModeActions actions(*providers);
      if (state.editedAsset == state.loadedAsset) {
        if (state.editedAsset && state.editedQuantity != state.loadedQuantity) {
          co_await actions.updateQuantity(*state.editedAsset, modeId, state.editedQuantity, state.slot);
        }
      } else if (!state.editedAsset) {
        co_await actions.removeSlot(*state.loadedAsset, modeId, state.slot);
      } else {
        co_await actions.setSlot(*state.editedAsset, modeId, state.editedQuantity, state.slot);
      }
    } catch (const std::exception&) {
      if (self) {
        self->m_saving = false;
        notify(self->parentWidget(), QStringLiteral("Loadout update failed: ") + currentFailure());
      }
      co_return;
    }
    if (!self) co_return;
  }
  self->m_saving = false;
  self->accept();
}

CharacterModeSection::CharacterModeSection(ProviderContainer& providers, QString characterId, QString title,
                                           std::vector<LoadoutSlot> slots, bool showModeDetails, QWidget* parent)
    : QWidget(parent),
      m_providers(providers),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })),
      m_characterId(std::move(characterId)),
      m_title(std::move(title)),
      m_slots(std::move(slots)),
      m_showModeDetails(showModeDetails),
      m_layout(new QVBoxLayout(this)) {
  setObjectName(QStringLiteral("character-mode-section"));
  m_layout->setContentsMargins(0, 0, 0, 0);
  m_watcher->refreshNow();
}

void CharacterModeSection::refresh() {
  const auto modes = m_watcher->watch(characterModesProvider(m_characterId));
  const std::optional<QString> selected = m_watcher->watch(selectedCharacterModeProvider(m_characterId));
  const auto remembered = m_watcher->watch(lastUsedCharacterModeProvider(m_characterId));
  if (m_content) {
    m_content->hide();
    m_content->deleteLater();
  }
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  QPointer<CharacterModeSection> self(this);
  // A failed reload says so rather than leaving the list it last read,
  // which may name modes that are gone.
  if (modes.isError()) {
    // In a card where the modes would be, as the empty state stands.
    auto* error =
        wrappedText(QStringLiteral("Mode error: ") + async::failureMessage(modes.errorOrNull()), 13, QFont::Normal,
                    dangerText);
    error->setObjectName(QStringLiteral("mode-error"));
    auto* card = new ZelkCard(error);
    card->setObjectName(QStringLiteral("mode-error-card"));
    layout->addWidget(card);
  } else if (!modes.hasValue()) {
    auto* progress = new QProgressBar;
    progress->setObjectName(QStringLiteral("mode-loading"));
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumHeight(4);
    layout->addWidget(progress);
  } else {
    const std::vector<CharacterMode>& list = *modes.valueOrNull();
    const std::optional<QString> rememberedId =
        remembered.valueOrNull() != nullptr ? *remembered.valueOrNull() : std::nullopt;
    const std::optional<CharacterMode> shown = shownCharacterMode(list, selected, rememberedId);
    if (!shown) {
      auto* body = columnOfWidgets(
          {wrappedText(QStringLiteral("No Character Mode"), 16, QFont::DemiBold),
           wrappedText(QStringLiteral("Create a mode to configure this character."), 13, QFont::Normal, secondaryText)},
          6);
      auto* create = new QPushButton(QStringLiteral("Create Mode"));
      create->setObjectName(QStringLiteral("mode-empty-create"));
      connect(create, &QPushButton::clicked, this,
              [self] { async::launchAction(self, QStringLiteral("Create mode"), createMode(self)); });
      body->layout()->addWidget(create);
      auto* card = new ZelkCard(body);
      card->setObjectName(QStringLiteral("mode-empty-state"));
      layout->addWidget(card);
    } else {
      auto* selector = new QWidget;
      selector->setObjectName(QStringLiteral("character-mode-selector"));
      auto* line = new QHBoxLayout(selector);
      line->setContentsMargins(0, 0, 0, 0);
      line->addWidget(wrappedText(QStringLiteral("MODE"), 12, QFont::DemiBold, secondaryText));
      auto* combo = new QComboBox;
      combo->setObjectName(QStringLiteral("character-mode-combo"));
      combo->setPlaceholderText(QStringLiteral("No mode"));
      int current = -1;
      for (const CharacterMode& mode : list) {
        if (mode.id == shown->id) current = combo->count();
        combo->addItem(mode.name, mode.id);
      }
      combo->addItem(QStringLiteral("+ Create Mode"), kCreateValue);
      combo->setCurrentIndex(current);
      const QString characterId = m_characterId;
      ProviderContainer* providers = &m_providers;
      connect(combo, &QComboBox::activated, this, [self, combo, current, characterId, providers](int index) {
        const QString value = combo->itemData(index).toString();
        if (value == kCreateValue) {
          combo->setCurrentIndex(current);
          async::launchAction(self, QStringLiteral("Create mode"), createMode(self));
          return;
        }
        pickCharacterMode(*providers, characterId, value);
      });
      line->addWidget(combo, 1);
      layout->addWidget(selector);
      layout->addWidget(new ModeLoadoutCard(m_providers, *shown, m_title, m_slots));
      if (m_showModeDetails) {
        layout->addWidget(new IdentityOverrideEditor(m_providers, shown->id));
        layout->addWidget(new ModeReferencesCard(m_providers, shown->id));
      }
    }
  }
  m_content = content;
  m_layout->addWidget(m_content);
}

QCoro::Task<void> CharacterModeSection::createMode(QPointer<CharacterModeSection> self) {
  if (!self) co_return;
  const std::optional<QString> name =
      co_await promptText(self, QStringLiteral("create-mode-dialog"), QStringLiteral("Create Character Mode"),
                          QStringLiteral("Mode name"), QStringLiteral("Create"));
  if (!self || !name || name->isEmpty()) co_return;
  try {
    co_await CharacterModeActions(self->m_providers).create(self->m_characterId, *name);
  } catch (const std::exception&) {
    notify(self, QStringLiteral("Mode creation failed: ") + currentFailure());
  }
}

}  // namespace zelk
