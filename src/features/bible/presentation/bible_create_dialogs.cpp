/*
 * Builds two forms that hand their result back through a shared optional supplied by the caller,
 * which is left untouched when the user cancels. The faction form does its own work: submit locks
 * the buttons and starts a coroutine, which passes the fold gate, creates the faction and then
 * either closes the dialog or shows the error and unlocks it. The relationship form writes nothing
 * to the project; it records the two chosen ids and the type, and its button is enabled only while
 * the choice is valid.
 */
#include "features/bible/presentation/bible_create_dialogs.h"

#include "core/async/launch_action.h"
#include "core/errors.h"
#include "database/sql/fold_gate_pass.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_text_colours.h"
#include "features/bible/application/lore_creation_services.h"
#include "features/bible/presentation/bible_page_widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

namespace {

// The column of a create dialog: wide enough for a name on one line, with
// room around its fields.
QVBoxLayout* dialogColumn(QDialog* dialog) {
  dialog->setMinimumWidth(360);
  auto* column = new QVBoxLayout(dialog);
  column->setContentsMargins(24, 20, 24, 20);
  column->setSpacing(8);
  return column;
}

}  // namespace

CreateFactionDialog::CreateFactionDialog(ProjectDatabase& database, QString projectId,
                                         std::shared_ptr<std::optional<FactionModel>> created, QWidget* parent)
    : QDialog(parent), m_database(database), m_projectId(std::move(projectId)), m_created(std::move(created)) {
  setObjectName(QStringLiteral("create-faction-dialog"));
  setWindowTitle(QStringLiteral("Faksi Baru"));
  auto* column = dialogColumn(this);
  column->addWidget(bibleText(QStringLiteral("Faksi Baru"), 18, QFont::Bold, primaryText));
  column->addWidget(bibleText(QStringLiteral("Nama Faksi"), 12, QFont::Normal, mutedText));
  m_name = new QLineEdit;
  m_name->setObjectName(QStringLiteral("create-faction-name"));
  column->addWidget(m_name);
  m_error = bibleText(QString(), 12, QFont::Normal, [](const ZelkPalette& p) { return dangerText(p); },
                      QStringLiteral("create-faction-error"));
  // Hidden until a save fails; wrapping lets a long message grow downwards instead of widening the
  // dialog.
  m_error->setWordWrap(true);
  m_error->hide();
  column->addWidget(m_error);
  column->addWidget(bibleText(QStringLiteral("Ideologi"), 12, QFont::Normal, mutedText));
  m_ideology = new QLineEdit;
  m_ideology->setObjectName(QStringLiteral("create-faction-ideology"));
  column->addWidget(m_ideology);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  m_cancel = new QPushButton(QStringLiteral("Batal"));
  m_cancel->setObjectName(QStringLiteral("create-faction-cancel"));
  setButtonVariant(m_cancel, QStringLiteral("text"));
  m_save = new QPushButton(QStringLiteral("Simpan"));
  m_save->setObjectName(QStringLiteral("create-faction-save"));
  setButtonVariant(m_save, QStringLiteral("filled"));
  buttons->addWidget(m_cancel);
  buttons->addWidget(m_save);
  column->addSpacing(8);
  column->addLayout(buttons);
  connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_save, &QPushButton::clicked, this, [this] { submit(); });
  m_name->setFocus();
}

void CreateFactionDialog::submit() {
  // One creation runs at a time: the flag is cleared again only after a failure, since success
  // closes the dialog.
  if (m_busy) return;
  setBusy(true);
  m_error->hide();
  // The field texts are read here and passed by value, so the coroutine needs no widget until it
  // has a result.
  async::launchAction(this, QStringLiteral("Create faction"),
                      submitIn(this, m_database, m_name->text(), m_projectId, m_ideology->text(), m_created));
}

// Static, with its inputs held by value, so nothing before the check of `self` depends on the
// dialog surviving the wait. `self` becomes null if the dialog is destroyed.
QCoro::Task<void> CreateFactionDialog::submitIn(QPointer<CreateFactionDialog> self, ProjectDatabaseHandle database,
                                                QString name, QString projectId, QString ideology,
                                                std::shared_ptr<std::optional<FactionModel>> created) {
  // An empty string is the sign of success below, so the handlers exist to put a message here.
  QString failure;
  try {
    // The pass lives until the end of the try block and is therefore still held while the faction
    // is created.
    const sql::FoldGate::Pass passed = co_await sql::passFoldGate(*database);
    *created = CreateFactionService::create(*database, name, projectId, ideology);
  } catch (const ArgumentError&) {
    failure = QStringLiteral("Nama tidak boleh kosong.");
  } catch (const StateError& error) {
    failure = error.userMessage();
  } catch (...) {
    failure = QStringLiteral("Gagal membuat faksi.");
  }
  // With the dialog gone only the widget updates are skipped; a faction already made stays in
  // `created`.
  if (!self) co_return;
  if (failure.isEmpty()) {
    self->accept();
    co_return;
  }
  self->m_error->setFullText(failure);
  self->m_error->show();
  self->setBusy(false);
}

// Escape and the window's close button arrive here too, so disabling the cancel button alone would
// not keep the dialog open. Success goes through accept and is not held back by the busy flag.
void CreateFactionDialog::reject() {
  // The faction being made would be left behind unseen.
  if (!m_busy) QDialog::reject();
}

void CreateFactionDialog::setBusy(bool busy) {
  m_busy = busy;
  m_save->setEnabled(!busy);
  m_cancel->setEnabled(!busy);
}

CreateRelationshipDialog::CreateRelationshipDialog(const std::vector<db::Character>& characters,
                                                   std::shared_ptr<std::optional<Choice>> choice, QWidget* parent)
    : QDialog(parent), m_choice(std::move(choice)) {
  setObjectName(QStringLiteral("create-relationship-dialog"));
  setWindowTitle(QStringLiteral("Create Relationship"));
  auto* column = dialogColumn(this);
  column->addWidget(bibleText(QStringLiteral("Create Relationship"), 18, QFont::Bold, primaryText));
  const auto field = [&](const QString& label, const QString& name) {
    column->addWidget(bibleText(label, 12, QFont::Normal, mutedText));
    auto* box = new QComboBox;
    box->setObjectName(name);
    column->addWidget(box);
    return box;
  };
  m_source = field(QStringLiteral("Source character"), QStringLiteral("relationship-source"));
  m_target = field(QStringLiteral("Target character"), QStringLiteral("relationship-target"));
  m_type = field(QStringLiteral("Relationship type"), QStringLiteral("relationship-type"));
  for (const db::Character& character : characters) {
    // The asset id travels as item data, so two characters with the same display name remain
    // distinct choices.
    m_source->addItem(character.displayName(), character.assetId());
    m_target->addItem(character.displayName(), character.assetId());
  }
  // A combo box selects its first item when it is filled, so both are reset to make the user
  // choose.
  m_source->setCurrentIndex(-1);
  m_target->setCurrentIndex(-1);
  // The types carry no item data: the shown text is parsed back on save, so toText and
  // parseAssetRelationType must agree.
  for (const AssetRelationType type : kAllAssetRelationTypes) m_type->addItem(toText(type));
  m_type->setCurrentText(toText(AssetRelationType::relatedTo));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  cancel->setObjectName(QStringLiteral("relationship-cancel"));
  setButtonVariant(cancel, QStringLiteral("text"));
  m_create = new QPushButton(QStringLiteral("Create Relation"));
  m_create->setObjectName(QStringLiteral("relationship-create"));
  setButtonVariant(m_create, QStringLiteral("filled"));
  buttons->addWidget(cancel);
  buttons->addWidget(m_create);
  column->addSpacing(8);
  column->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_create, &QPushButton::clicked, this, [this] {
    if (!ready()) return;
    *m_choice = Choice{m_source->currentData().toString(), m_target->currentData().toString(),
                      parseAssetRelationType(m_type->currentText())};
    accept();
  });
  connect(m_source, &QComboBox::currentIndexChanged, this, [this] { update(); });
  connect(m_target, &QComboBox::currentIndexChanged, this, [this] { update(); });
  // The indexes were set before the signals were connected, so the button's first state is
  // computed here; with nothing selected it is disabled.
  update();
}

// The index checks are needed beside the comparison: an unselected box yields an empty QVariant,
// which differs from a real id, so a source without a target would otherwise pass.
bool CreateRelationshipDialog::ready() const {
  return m_source->currentIndex() >= 0 && m_target->currentIndex() >= 0 &&
         m_source->currentData() != m_target->currentData();
}

// Hides QWidget::update within this class: it refreshes the button's state and does not ask for a
// repaint.
void CreateRelationshipDialog::update() { m_create->setEnabled(ready()); }

}  // namespace zelk
