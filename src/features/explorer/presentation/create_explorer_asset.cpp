/*
 * Asks for a type, a name and, for creatures, a category, then writes the asset to the open
 * project and selects it. createExplorerAsset drives the flow as a coroutine: it awaits the
 * dialog's answer, then the database's fold gate, and only then lets createAndRefresh write and
 * refresh the list for that type. The session read at the start is compared with the open one
 * after each wait, so an answer given for one project is not written to another. An empty id
 * coming back means that nothing was created.
 */
#include "features/explorer/presentation/create_explorer_asset.h"

#include "core/crypto/crypto.h"
#include "core/platform/modal_dialog.h"
#include "core/state/provider_container.h"
#include "core/time/clock.h"
#include "database/project/daos/asset_dao.h"
#include "database/project/project_database.h"
#include "database/sql/fold_gate_pass.h"
#include "design_system/notice_host.h"
#include "design_system/zelk_qt_style.h"
#include "features/explorer/application/focus_explorer_asset.h"
#include "features/workspace_contract/application/explorer_create_services.h"
#include "features/workspace_contract/application/explorer_list_providers.h"
#include "project_store/persistence/open_project_session.h"
#include "project_store/persistence/project_content_changes.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"
#include "project_store/selection/selection_controller.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>

namespace zelk {

namespace {

const QString kFailureNotice = QStringLiteral("Aset gagal dibuat. Periksa akses penyimpanan dan coba lagi.");

// Returns a box without a parent; the layout it is added to gives it one. Caption and field share
// the box, so hiding the box hides both, which showTypeFields relies on for the creature role.
QWidget* labelled(const QString& label, QWidget* field) {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  auto* caption = new QLabel(label);
  setTextRole(caption, ZelkTextRole::labelMedium);
  column->addWidget(caption);
  column->addWidget(field);
  return box;
}

// Creates the asset and refreshes the list it appears in; the new id.
QString createAndRefresh(ProviderContainer& providers, ProjectSession& session, AssetType type, const QString& name,
                         const QString& category) {
  const QString projectId = session.manifest().projectId();
  ProjectDatabase& database = session.database();
  const ProjectPackage& package = session.package();
  const ExplorerCreateServices services = providers.read(explorerCreateServicesProvider);
  // Stays empty for a type without a case below, which the caller takes as nothing created.
  QString id;
  switch (type) {
    case AssetType::character:
      // In each case the list is refreshed after the write, so that it reads the new asset. If the
      // write throws, neither the refresh nor the announcement runs.
      id = services.characters->create(database, package, name, projectId);
      reloadCharacterList(providers, projectId);
      break;
    case AssetType::story:
      id = services.stories->createNovelWithFirstChapter(database, package, projectId, name);
      providers.invalidate(storyExplorerProvider(projectId));
      break;
    case AssetType::wardrobe:
      id = services.productionAssets->createWardrobe(database, package, name, projectId);
      providers.invalidate(wardrobeExplorerProvider(projectId));
      break;
    case AssetType::weapon:
      id = services.productionAssets->createWeapon(database, package, name, projectId);
      providers.invalidate(weaponExplorerProvider(projectId));
      break;
    case AssetType::environment:
      id = services.productionAssets->createEnvironment(database, package, name, projectId);
      providers.invalidate(environmentExplorerProvider(projectId));
      break;
    case AssetType::armor:
    case AssetType::accessory:
      // createStandaloneAsset takes the id instead of returning one, so it is made here. Armor and
      // accessories share the call and differ by the type's name; their list provider is keyed by
      // project and type, so creating armor leaves the accessory list alone.
      id = uuidV4();
      database.assetDao().createStandaloneAsset(id, projectId, assetTypeName(type), name, SystemClock().now().toUtc());
      providers.invalidate(supportingAssetExplorerProvider({projectId, type}));
      break;
    case AssetType::prop:
      id = services.productionAssets->createProp(database, package, name, projectId);
      providers.invalidate(propExplorerProvider(projectId));
      break;
    case AssetType::creature:
      // The one case that uses `category`.
      id = services.productionAssets->createCreature(database, package, category, name, projectId);
      providers.invalidate(creatureExplorerProvider(projectId));
      break;
    default:
      break;
  }
  // Pickers, the asset library and the dashboard list this kind too.
  if (!id.isEmpty()) announceProjectContentChange(providers);
  return id;
}

}  // namespace

// Built on the first call and shared afterwards. Each type offered here needs its own case in
// createAndRefresh; without one the dialog would accept the name and nothing would be created.
const std::vector<std::pair<AssetType, QString>>& explorerCreatableTypes() {
  static const std::vector<std::pair<AssetType, QString>> types{
      {AssetType::character, QStringLiteral("Character")},
      {AssetType::story, QStringLiteral("Story")},
      {AssetType::wardrobe, QStringLiteral("Wardrobe")},
      {AssetType::weapon, QStringLiteral("Weapon")},
      {AssetType::armor, QStringLiteral("Armor")},
      {AssetType::accessory, QStringLiteral("Accessory")},
      {AssetType::prop, QStringLiteral("Item / Prop")},
      {AssetType::creature, QStringLiteral("Creature / Companion")},
      {AssetType::environment, QStringLiteral("Environment")},
  };
  return types;
}

// These lower-case names are passed on to createCreature as the category; the dialog capitalises
// them for display only.
const QStringList& creatureCategoryNames() {
  static const QStringList names{QStringLiteral("animal"),     QStringLiteral("companion"), QStringLiteral("monster"),
                                 QStringLiteral("dragon"),     QStringLiteral("spirit"),    QStringLiteral("synthetic"),
                                 QStringLiteral("biological"), QStringLiteral("hybrid"),    QStringLiteral("unknown")};
  return names;
}

// With no fixed type the dialog starts on character, which is also the first entry of the type
// box, so m_type and the box agree before the user touches either.
CreateExplorerAssetDialog::CreateExplorerAssetDialog(std::optional<AssetType> fixedType, QWidget* parent)
    : QDialog(parent), m_type(fixedType.value_or(AssetType::character)) {
  setObjectName(QStringLiteral("create-asset-dialog"));
  setWindowTitle(QStringLiteral("Create Asset"));
  setMinimumWidth(360);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 18, 20, 16);
  column->setSpacing(12);
  auto* title = new QLabel(QStringLiteral("Create Asset"));
  title->setObjectName(QStringLiteral("create-asset-title"));
  setTextRole(title, ZelkTextRole::titleMedium);
  column->addWidget(title);

  if (!fixedType) {
    m_typeBox = new QComboBox;
    m_typeBox->setObjectName(QStringLiteral("create-asset-type"));
    // Filled before the signal is connected: adding the first item changes the current index, and
    // the handler would then call showTypeFields while m_categoryField is still null.
    for (const auto& [type, label] : explorerCreatableTypes()) m_typeBox->addItem(label, static_cast<int>(type));
    connect(m_typeBox, &QComboBox::currentIndexChanged, this, [this](int index) {
      m_type = static_cast<AssetType>(m_typeBox->itemData(index).toInt());
      showTypeFields();
    });
    column->addWidget(labelled(QStringLiteral("Type"), m_typeBox));
  }
  m_categoryBox = new QComboBox;
  m_categoryBox->setObjectName(QStringLiteral("create-asset-creature-role"));
  // Shows "Animal" but keeps "animal" as the item's data, which is what category() returns.
  for (const QString& name : creatureCategoryNames())
    m_categoryBox->addItem(name.left(1).toUpper() + name.mid(1), name);
  m_categoryField = labelled(QStringLiteral("Creature role"), m_categoryBox);
  column->addWidget(m_categoryField);
  m_nameField = new QLineEdit;
  m_nameField->setObjectName(QStringLiteral("create-asset-name"));
  // Follows each edit untrimmed; the Create button trims it.
  connect(m_nameField, &QLineEdit::textChanged, this, [this](const QString& text) { m_name = text; });
  column->addWidget(labelled(QStringLiteral("Name"), m_nameField));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  cancel->setObjectName(QStringLiteral("create-asset-cancel"));
  setButtonVariant(cancel, QStringLiteral("text"));
  auto* create = new QPushButton(QStringLiteral("Create"));
  create->setObjectName(QStringLiteral("create-asset-create"));
  // Push buttons in a dialog are auto-default unless told otherwise, so a focused Cancel would
  // answer Enter in place of Create.
  for (QPushButton* button : {cancel, create}) button->setAutoDefault(false);
  // Enter in the name field creates, as the dialog's one action.
  create->setDefault(true);
  buttons->addWidget(cancel);
  buttons->addWidget(create);
  column->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(create, &QPushButton::clicked, this, [this] {
    // A blank name keeps the dialog open so it can be fixed.
    m_name = m_name.trimmed();
    if (!m_name.isEmpty()) accept();
  });
  // Has to come after the category field exists, and sets its visibility for the starting type.
  showTypeFields();
  m_nameField->setFocus();
}

// Gives a value even while the field is hidden: a weapon still reports the box's current entry,
// "animal" if untouched. Only the creature case reads it.
QString CreateExplorerAssetDialog::category() const { return m_categoryBox->currentData().toString(); }

// Fits the dialog to its visible fields again, since showing or hiding the creature role changes
// the height it needs.
void CreateExplorerAssetDialog::showTypeFields() {
  m_categoryField->setVisible(m_type == AssetType::creature);
  adjustSize();
}

// `providers` is held by reference across the waits, so the container has to outlive the flow.
QCoro::Task<void> createExplorerAsset(QWidget* context, ProviderContainer& providers,
                                      std::optional<AssetType> fixedType) {
  // The widget can be destroyed during either wait; the QPointer then turns null where `context`
  // would dangle.
  const QPointer<QWidget> caller(context);
  // Holding the shared pointer keeps the session object alive, so no later session can have the
  // same address and the pointer comparisons below are reliable.
  const std::shared_ptr<ProjectSession> session = readOpenProjectSession(providers);
  if (!session || caller.isNull()) co_return;
  // The window is the parent, so closing it destroys the dialog, and dialogAnswer then yields the
  // default Answer.
  auto* dialog = new CreateExplorerAssetDialog(fixedType, caller->window());
  // What the dialog held when it closed; a dialog destroyed with its window
  // counts as cancelled.
  struct Answer {
    bool accepted = false;
    AssetType type = AssetType::character;
    QString name;
    QString category;
  };
  const SharedFuture<Answer> pending = dialogAnswer<Answer>(
      dialog,
      [dialog](int result) {
        // Copies the fields while the dialog still exists. It deletes itself after closing, so
        // nothing after the wait may touch `dialog`.
        return Answer{result == QDialog::Accepted, dialog->type(), dialog->name(), dialog->category()};
      },
      Answer{});
  const Answer answer = co_await pending;
  if (!answer.accepted || caller.isNull()) co_return;
  const AssetType type = answer.type;
  const QString name = answer.name;
  const QString category = answer.category;
  // The project may have closed or changed while the dialog was open.
  if (readOpenProjectSession(providers) != session) co_return;
  try {
    // Declared outside the inner block so that it outlives `passed`, which is gone before the
    // asset is selected or opened.
    QString id;
    {
      // The window goes on turning while the fold's write holds the gate.
      const sql::FoldGate::Pass passed = co_await sql::passFoldGate(session->database());
      // Waiting for the gate suspends the flow a second time, so the project is checked again
      // right before the write.
      if (readOpenProjectSession(providers) != session) co_return;
      id = createAndRefresh(providers, *session, type, name, category);
    }
    // If the caller or the session has gone by now, the created asset stays in the project and
    // only selecting it is skipped.
    if (id.isEmpty() || caller.isNull() || readOpenProjectSession(providers) != session) co_return;
    if (type == AssetType::story) {
      openNewNovel(providers, session->manifest().projectId(), id);
    } else {
      providers.notifier(selectionProvider)->select(SelectionModel{id, type, session->manifest().projectId()});
    }
  } catch (const std::exception&) {
    // An exception from the gate, the write or the selection ends here. Without a notice host
    // around the caller the failure passes silently.
    if (caller.isNull()) co_return;
    if (NoticeHost* notices = NoticeHost::of(caller)) notices->show(kFailureNotice, std::chrono::seconds(4));
  }
}

}  // namespace zelk
