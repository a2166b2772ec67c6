/*
 * Shows one supporting asset and lets its details and specification be edited. The screen watches
 * the asset's provider, and refresh picks one body from its state: an error, a progress bar, a
 * not-found message, the poster or a details page, which setBody then swaps in. The specification
 * editor lives inside the details page but is carried over to the next one, so typing survives a
 * reload. Writes are coroutines that pass the fold gate, change the session's database and then
 * invalidate providers so that views read again. Specification texts are also journaled while
 * typed, and held by the session when their save fails.
 */
#include "features/production_assets/presentation/supporting_asset_workspace_screen.h"

#include "core/async/keyed_async_mutex.h"
#include "core/async/launch_action.h"
#include "core/diagnostics/error_hooks.h"
#include "core/domain/asset_type.h"
#include "core/errors.h"
#include "core/state/provider_watcher.h"
#include "core/time/clock.h"
#include "core/time/project_clock_provider.h"
#include "database/project/project_database.h"
#include "database/sql/fold_gate_pass.h"
#include "design_system/zelk_button.h"
#include "design_system/zelk_card.h"
#include "design_system/zelk_unsaved_field.h"
#include "features/assets/application/asset_providers.h"
#include "features/assets/presentation/asset_favorite_button.h"
#include "features/assets/presentation/asset_sheet.h"
#include "features/assets/presentation/asset_thumbnail_card.h"
#include "features/inspector/domain/inspector_format.h"
#include "features/production_assets/application/supporting_asset_profile_provider.h"
#include "features/production_assets/data/supporting_asset_writes.h"
#include "features/production_assets/domain/supporting_asset_kind.h"
#include "features/production_assets/presentation/production_blueprints.h"
#include "features/production_assets/presentation/production_poster_view.h"
#include "features/production_assets/presentation/production_sheet_parts.h"
#include "features/workspace_contract/application/explorer_list_providers.h"
#include "project_store/persistence/open_project_session.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"
#include "shared/widgets/themed_label.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

namespace {

// The object name goes on an outer box, not on the card itself. Content that already sits in
// another page, as the specification editor may, is moved into the new card and so leaves its old
// page.
QWidget* cardOf(QWidget* content, const QString& objectName) {
  auto* box = new QWidget;
  box->setObjectName(objectName);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* card = new ZelkCard(content, QMargins(18, 18, 18, 18));
  layout->addWidget(card);
  return box;
}

QLabel* sectionHeading(const QString& text) {
  auto* heading = new ThemedLabel(text, 12, 700, secondaryText);
  QFont font = heading->font();
  // AbsoluteSpacing counts in pixels, so this adds 1 pixel between letters whatever the font size.
  font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
  heading->setFont(font);
  return heading;
}

// The column has no spacing because productionInfoRow leaves 12 pixels below itself. The
// description therefore starts 18 pixels under the last row, 12 from the row and 6 added here; an
// empty one adds neither label nor gap.
QWidget* infoCard(const db::Asset& row) {
  auto* inner = new QWidget;
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(sectionHeading(QStringLiteral("ASSET INFO")));
  column->addSpacing(14);
  column->addWidget(productionInfoRow(QStringLiteral("Type"), supportingAssetKindLabel(row.type())));
  column->addWidget(productionInfoRow(QStringLiteral("Version"), row.version()));
  column->addWidget(productionInfoRow(QStringLiteral("Updated"), inspectorDateLabel(row.updatedAt())));
  if (!row.description().isEmpty()) {
    column->addSpacing(6);
    auto* description = new ThemedLabel(row.description(), 13, 400, secondaryText);
    description->setObjectName(QStringLiteral("supporting-asset-description"));
    description->setWordWrap(true);
    column->addWidget(description);
  }
  return cardOf(inner, QStringLiteral("supporting-asset-info"));
}

// The explorer's list of the kind, where it has one.
void invalidateExplorerList(ProviderContainer& providers, const QString& projectId, const QString& type) {
  // A type name that matches no AssetType has no list to read again, so this is a quiet return and
  // not an error.
  const std::optional<AssetType> kind = assetTypeFromName(type);
  if (!kind) return;
  // Props have a list provider of their own, keyed by the project alone; the other kinds share one
  // keyed by project and kind.
  if (*kind == AssetType::prop) {
    providers.invalidate(propExplorerProvider(projectId));
  } else {
    providers.invalidate(supportingAssetExplorerProvider({projectId, *kind}));
  }
}

// The retry that saveIn leaves with the session. It holds the session weakly, since the session
// stores the retry and a strong pointer there would keep the session alive through itself. A
// session already gone throws, so the caller learns that nothing was written. The arguments are
// taken by value because they must last through the wait at the gate.
QCoro::Task<void> saveSpecificationAgain(std::weak_ptr<ProjectSession> weak, QString assetId, QString type,
                                         std::array<QString, 3> texts) {
  const std::shared_ptr<ProjectSession> session = weak.lock();
  if (!session) throw StateError(QStringLiteral("No project is open."));
  const sql::FoldGate::Pass passed = co_await sql::passFoldGate(session->database());
  saveSupportingSpecification(session->database(), assetId, type, texts);
}

// Stores a new name and description, then has the views read them again. The screen and its window
// may be deleted during the wait at the gate, so they come as QPointers and are used only to
// report a failure. The strong session pointer keeps the session in place until the end, while the
// provider container, a plain pointer, has to outlive the task.
QCoro::Task<void> storeDetails(QPointer<QWidget> screen, QPointer<QWidget> window, ProviderContainer* providers,
                               std::shared_ptr<ProjectSession> session, QString assetId, QString type, QString name,
                               QString description) {
  try {
    const sql::FoldGate::Pass passed = co_await sql::passFoldGate(session->database());
    // Read after the gate, so the stored time is that of the write and not of the click.
    const Clock* clock = providers->read(projectClockProvider);
    editSupportingAssetDetails(session->database(), assetId, name, description, clock->nowUtc());
  } catch (...) {
    async::reportActionFailure(screen.data(), window.data(), QStringLiteral("Edit details"), std::current_exception());
    co_return;
  }
  // Reached only after a successful write. The explorer's list is invalidated as well as the asset
  // itself, because the two are separate providers.
  providers->invalidate(supportingAssetProvider(assetId));
  invalidateExplorerList(*providers, session->manifest().projectId(), type);
}

// Builds the name under which the session journals and holds one field: asset "a1" with column
// "size" gives "supporting-specification/a1/size". Typing, saving and retrying must build it the
// same way, or they would miss each other's entries. The type is not part of the name and only
// selects the column; the index must be that of an existing field, as it is not checked.
QString specificationTarget(const QString& assetId, const QString& type, std::size_t index) {
  return QStringLiteral("supporting-specification/") + assetId + QLatin1Char('/') +
         supportingSpecification(type).fields[index].column;
}

// The saves of one asset's specification, one after another in the order of
// their clicks: each, with what it does after its write, ends before the
// next one of that asset begins.
KeyedAsyncMutex& specificationTurns() {
  // One static mutex serves every editor, so two editors open on the same asset queue behind each
  // other as well.
  static KeyedAsyncMutex turns;
  return turns;
}

}  // namespace

SupportingSpecificationEditor::SupportingSpecificationEditor(ProviderContainer& providers, QString assetId,
                                                             QString type, QWidget* parent)
    : QWidget(parent),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })),
      m_assetId(std::move(assetId)),
      m_type(std::move(type)) {
  setObjectName(QStringLiteral("supporting-specification"));
  const SupportingSpecification& specification = supportingSpecification(m_type);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  QLabel* heading = sectionHeading(specification.heading);
  heading->setObjectName(QStringLiteral("supporting-specification-heading"));
  column->addWidget(heading);
  column->addSpacing(12);
  for (std::size_t i = 0; i < m_fields.size(); ++i) {
    if (i > 0) column->addSpacing(10);
    auto* label = new ThemedLabel(specification.fields[i].label, 12, 500, mutedText);
    column->addWidget(label);
    column->addSpacing(4);
    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("supporting-specification-") + specification.fields[i].column);
    field->setPlaceholderText(specification.fields[i].label);
    label->setBuddy(field);
    column->addWidget(field);
    m_fields[i] = field;
    // Qt sends textEdited for the user's typing but not for setText, so the values filled in by
    // refresh are not journaled as edits.
    connect(field, &QLineEdit::textEdited, this, [this, i] { journalTyped(i); });
  }
  column->addSpacing(12);
  // The local button hides the method of the same name, hence the explicit this in the call.
  auto* save = new ZelkButton(specification.saveLabel, [this] { this->save(); });
  save->setObjectName(QStringLiteral("supporting-specification-save"));
  column->addWidget(save, 0, Qt::AlignLeft);
  // Comes last because refresh writes into m_fields, which the loop above has to fill first.
  m_watcher->refreshNow();
}

// Fills the fields once and from then on leaves them alone, so a reload, such as the one after a
// save, does not overwrite what is being typed.
void SupportingSpecificationEditor::refresh() {
  const auto state = m_watcher->watch(supportingAssetProfileProvider(m_assetId));
  // A first load still under way leaves m_filled false, and a later call does the filling. An
  // error ends the waiting too: the stored values are then skipped, but texts held by the session
  // are still shown.
  if (m_filled || (state.isLoading() && !state.hasValue() && !state.hasError())) return;
  m_filled = true;
  const std::optional<db::SupportingAssetProfile>* row = state.isError() ? nullptr : state.valueOrNull();
  const SupportingSpecification& specification = supportingSpecification(m_type);
  const std::shared_ptr<ProjectSession> session = readOpenProjectSession(m_watcher->container());
  for (std::size_t i = 0; i < m_fields.size(); ++i) {
    // A null pointer means there is no usable value, an empty optional that the asset has no
    // profile row. Both leave the fields and m_stored as they were.
    if (row != nullptr && *row) {
      m_stored[i] = supportingSpecificationValue(**row, specification.fields[i].column);
      m_fields[i]->setText(m_stored[i]);
    }
    // What a save failed to store, held by the session since, shows again.
    const std::optional<QString> held = session ? session->heldEdit(heldTarget(i)) : std::nullopt;
    // Comes after the stored value so that the held text wins. With "oak" stored and "pine" held,
    // the field shows "pine" marked unsaved, while m_stored stays "oak" as the base for further
    // typing.
    if (held) {
      m_fields[i]->setText(*held);
      setFieldUnsaved(m_fields[i], true);
    }
  }
}

// This body runs before QWidget deletes the child widgets, so the fields and the watcher can still
// be read here.
SupportingSpecificationEditor::~SupportingSpecificationEditor() {
  // Typing never saved is let go with the editor, as it always was; a text
  // whose save failed is the session's now and stays journaled, and so does
  // a text another editor of the same field journaled.
  const std::shared_ptr<ProjectSession> session = readOpenProjectSession(m_watcher->container());
  if (!session) return;
  for (std::size_t i = 0; i < m_fields.size(); ++i) {
    if (session->heldEdit(heldTarget(i))) continue;
    // Comparing the texts is how the editor recognises its own entry. If the journal holds "red"
    // and this field shows "red", the entry is dropped; if the journal holds "blue", it stays.
    if (session->journaledEdit(heldTarget(i)) == m_fields[i]->text()) session->forgetJournaledEdit(heldTarget(i));
  }
}

void SupportingSpecificationEditor::journalTyped(std::size_t index) {
  const std::shared_ptr<ProjectSession> session = readOpenProjectSession(m_watcher->container());
  // Before the first fill m_stored does not yet hold the stored value, which the journal needs as
  // the base of the edit.
  if (!session || !m_filled) return;
  session->journalEdit(heldTarget(index), m_fields[index]->text(), m_stored[index]);
}

QString SupportingSpecificationEditor::heldTarget(std::size_t index) const {
  return specificationTarget(m_assetId, m_type, index);
}

// Takes the three texts at the click, because the save may have to wait for its turn: what is
// typed after that belongs to the next save. The session is also fixed here, so a project opened
// meanwhile cannot receive these texts.
void SupportingSpecificationEditor::save() {
  ProviderContainer& providers = m_watcher->container();
  std::shared_ptr<ProjectSession> session = readOpenProjectSession(providers);
  if (!session) return;
  std::array<QString, 3> texts{m_fields[0]->text(), m_fields[1]->text(), m_fields[2]->text()};
  // Plain launch: saveIn reports its own failure, as the editor's save did.
  async::launch(specificationTurns().run(
      m_assetId, [self = QPointer<SupportingSpecificationEditor>(this), providers = &providers,
                  session = std::move(session), assetId = m_assetId, type = m_type, texts = std::move(texts)] {
        return saveIn(self, providers, session, assetId, type, texts);
      }));
}

// Works from its arguments and not from the editor, which may be deleted while the task waits for
// its turn or at the gate. That is why self is tested again at each use after the wait. The
// session's held and journaled texts are brought up to date whether or not the editor still
// exists.
QCoro::Task<void> SupportingSpecificationEditor::saveIn(QPointer<SupportingSpecificationEditor> self,
                                                        ProviderContainer* providers,
                                                        std::shared_ptr<ProjectSession> session, QString assetId,
                                                        QString type, std::array<QString, 3> texts) {
  const QString action = supportingSpecification(type).saveLabel;
  // Taken before the wait, so that a failure can still be reported on the window if the editor is
  // gone by then.
  const QPointer<QWidget> window(self ? self->window() : nullptr);
  std::exception_ptr failure;
  try {
    // The pass lives until the end of the try block, so it covers the write but not the work that
    // follows.
    const sql::FoldGate::Pass passed = co_await sql::passFoldGate(session->database());
    saveSupportingSpecification(session->database(), assetId, type, texts);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // The fields keep what was typed, marked as not saved, and so does the
    // session: the text outlives this screen, keeps the project unsaved and
    // every close tries it again.
    const std::weak_ptr<ProjectSession> weak = session;
    // One call writes all three texts, so its failure leaves all three unsaved. Each field gets
    // its own held edit, and each retry carries the whole array to write them together again.
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (self) setFieldUnsaved(self->m_fields[i], true);
      session->holdUnkeptEdit({specificationTarget(assetId, type, i), texts[i], [weak, assetId, type, texts] {
                                 return saveSpecificationAgain(weak, assetId, type, texts);
                               }});
    }
    async::reportActionFailure(self.data(), window.data(), action, failure);
    co_return;
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (self) {
      setFieldUnsaved(self->m_fields[i], false);
      // The base becomes the text that was written, not what the field shows now. If "oak" was
      // saved and the user has since typed "oak tree", the next journal entry starts from "oak".
      self->m_stored[i] = texts[i];
    }
    // Drops a text held since an earlier failed save; otherwise the close would write that older
    // value over this one.
    session->takeHeldEdit(specificationTarget(assetId, type, i));
    session->journaledEditSaved(specificationTarget(assetId, type, i), texts[i]);
  }
  providers->invalidate(supportingAssetProfileProvider(assetId));
}

SupportingAssetWorkspaceScreen::SupportingAssetWorkspaceScreen(ProviderContainer& providers, QString assetId,
                                                               QString section, QWidget* parent)
    : QWidget(parent),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })),
      m_assetId(std::move(assetId)),
      m_section(std::move(section)) {
  setObjectName(QStringLiteral("supporting-asset-workspace"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The layout has to exist by now, because refresh ends in setBody, which adds the body to it.
  m_watcher->refreshNow();
}

void SupportingAssetWorkspaceScreen::refresh() {
  ProviderContainer& providers = m_watcher->container();
  const auto state = m_watcher->watch(supportingAssetProvider(m_assetId));
  if (state.isError()) {
    // The action carries a copy of the id and needs nothing from the screen; invalidating the
    // provider makes it load again, and the watcher brings the result back to refresh.
    const QString assetId = m_assetId;
    setBody(new ProductionMessageState(QStringLiteral("production_error_outline"),
                                    QStringLiteral("Asset could not be loaded"), userErrorText(state.errorOrNull()),
                                    QStringLiteral("Try again"), [&providers, assetId] {
                                      providers.invalidate(supportingAssetProvider(assetId));
                                    }));
    return;
  }
  const std::optional<db::Asset>* value = state.valueOrNull();
  // A null pointer means that no value has arrived yet; an empty optional, tested next, means that
  // loading finished and there is no such asset.
  if (value == nullptr) {
    setBody(productionProgress());
    return;
  }
  if (!*value) {
    setBody(new ProductionMessageState(QStringLiteral("production_inventory_2_outlined"),
                                    QStringLiteral("Asset not found"),
                                    QStringLiteral("It may have been moved or removed from this project.")));
    return;
  }
  const db::Asset& row = **value;
  const PosterBlueprint* blueprint = supportingAssetBlueprint(row.type());
  if (blueprint != nullptr && m_section == QStringLiteral("Sheet")) {
    // A poster already on show only gets the new title, so a reload does not throw it away. Once
    // an error or progress page has taken its place, m_body differs and a new poster is built.
    if (m_poster != nullptr && m_body == m_poster) {
      m_poster->setTitle(row.name());
      return;
    }
    m_poster = supportingAssetPosterView(providers, m_assetId, row.name(), *blueprint);
    setBody(m_poster);
    return;
  }
  // A type without a blueprint has no poster, so "Sheet" becomes "Details" here. That name matches
  // none of the special sections in details, which then builds the full page.
  setBody(details(row, m_section == QStringLiteral("Sheet") ? QStringLiteral("Details") : m_section));
}

// Returns a page without a parent; setBody places it. The first three sections are plain messages,
// and for them m_editor is left as it is, for setBody to settle.
QWidget* SupportingAssetWorkspaceScreen::details(const db::Asset& row, const QString& section) {
  if (section == QStringLiteral("References")) {
    return new ProductionMessageState(QStringLiteral("production_collections_bookmark_outlined"),
                                      QStringLiteral("Reference board"),
                                      QStringLiteral("Attach visual references from Assets to keep this design "
                                                     "consistent."));
  }
  if (section == QStringLiteral("Variants")) {
    return new ProductionMessageState(QStringLiteral("production_layers_outlined"), QStringLiteral("Variants"),
                                      QStringLiteral("Variants are managed from the specialized editor for this "
                                                     "asset."));
  }
  if (section == QStringLiteral("States")) {
    return new ProductionMessageState(QStringLiteral("production_change_circle_outlined"), QStringLiteral("States"),
                                      QStringLiteral("Item states are stored with the item and can be expanded "
                                                     "without changing the project structure."));
  }
  ProviderContainer& providers = m_watcher->container();
  const QString icon = supportingAssetKindIcon(row.type());
  const QString label = supportingAssetKindLabel(row.type());
  auto* actions = new QWidget;
  auto* actionRow = new QHBoxLayout(actions);
  actionRow->setContentsMargins(0, 0, 0, 0);
  actionRow->setSpacing(4);
  actionRow->addWidget(new AssetFavoriteButton(providers, m_assetId));
  auto* edit = new ZelkButton(QStringLiteral("Edit details"), [this] { editDetails(); },
                              QStringLiteral("production_edit"));
  edit->setObjectName(QStringLiteral("supporting-edit-details"));
  actionRow->addWidget(edit);
  auto* header = new AssetSheetHeader(icon, row.name(), label, row.description(), {actions});
  auto* picture = new AssetThumbnailCard(providers, m_assetId, QStringLiteral("Design View"), icon, 0.8);
  std::vector<QWidget*> cards;
  if (hasSupportingSpecification(row.type())) {
    // The same editor is used again while the type stays, so renaming the asset keeps text typed
    // but not yet saved. Another type has other fields and needs a new editor; the old one stays
    // in the old page and is deleted with it.
    if (m_editor == nullptr || m_editor->type() != row.type()) {
      m_editor = new SupportingSpecificationEditor(providers, m_assetId, row.type());
    }
    cards.push_back(cardOf(m_editor, QStringLiteral("supporting-specification-card")));
  } else {
    m_editor = nullptr;
  }
  cards.push_back(infoCard(row));
  return new AssetSheet(header, picture, std::move(cards));
}

// Expects a body that is already complete, since the check below asks where the editor sits now.
// If the new details took it, the old body is no longer its ancestor and the pointer stays. If a
// progress page comes instead, the editor is still in the old body and about to go with it, so the
// pointer is cleared and the next details build a fresh one.
void SupportingAssetWorkspaceScreen::setBody(QWidget* body) {
  if (m_body != nullptr) {
    // The editor moves to the new details, if they take it.
    if (m_editor != nullptr && m_body->isAncestorOf(m_editor) && !body->isAncestorOf(m_editor)) {
      m_editor = nullptr;
    }
    // Deletion waits for the event loop, as this call may come from a button inside the old body,
    // such as "Try again". Hiding it first keeps the two bodies from showing together until then.
    m_body->hide();
    m_body->deleteLater();
  }
  m_body = body;
  layout()->addWidget(body);
}

void SupportingAssetWorkspaceScreen::editDetails() {
  ProviderContainer& providers = m_watcher->container();
  const auto state = providers.read(supportingAssetProvider(m_assetId));
  const std::optional<db::Asset>* value = state.valueOrNull();
  if (value == nullptr || !*value) return;
  // A copy, so the dialog is filled from one fixed row even if the provider loads another.
  const db::Asset row = **value;
  auto* dialog = new QDialog(this);
  dialog->setObjectName(QStringLiteral("supporting-edit-dialog"));
  dialog->setWindowTitle(QStringLiteral("Edit ") + supportingAssetKindLabel(row.type()));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setFixedWidth(440);
  auto* form = new QVBoxLayout(dialog);
  auto* fields = new QFormLayout;
  auto* name = new QLineEdit(row.name());
  name->setObjectName(QStringLiteral("supporting-edit-name"));
  fields->addRow(QStringLiteral("Name"), name);
  auto* description = new QPlainTextEdit(row.description());
  description->setObjectName(QStringLiteral("supporting-edit-description"));
  // The limits follow the font: with a line spacing of 16 pixels the box is between 60 and 108
  // high, three to six lines plus 12 pixels.
  const int line = description->fontMetrics().lineSpacing();
  description->setMinimumHeight(line * 3 + 12);
  description->setMaximumHeight(line * 6 + 12);
  fields->addRow(QStringLiteral("Description"), description);
  form->addLayout(fields);
  auto* buttons = new QDialogButtonBox;
  buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)
      ->setObjectName(QStringLiteral("supporting-edit-cancel"));
  buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole)
      ->setObjectName(QStringLiteral("supporting-edit-save"));
  connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  form->addWidget(buttons);
  const QString assetId = m_assetId;
  const QString type = row.type();
  QPointer<SupportingAssetWorkspaceScreen> screen(this);
  // The variable being declared already hides the method window, so the call needs this.
  const QPointer<QWidget> window(this->window());
  // Runs for every way of closing the dialog, hence the test of the result. The edit fields can
  // still be read, because WA_DeleteOnClose deletes the dialog only later, from the event loop. A
  // name of blanks trims to nothing and ends like a cancel, while an empty description is stored.
  connect(dialog, &QDialog::finished, dialog, [&providers, screen, window, assetId, type, name, description](int result) {
    QString newName = name->text().trimmed();
    QString newDescription = description->toPlainText().trimmed();
    if (result != QDialog::Accepted || newName.isEmpty()) return;
    // Looked up when the dialog ends and not when it opens, since the project may have been closed
    // in between.
    std::shared_ptr<ProjectSession> session = readOpenProjectSession(providers);
    if (!session) return;
    // Plain launch: storeDetails reports its own failure.
    async::launch(storeDetails(screen.data(), window.data(), &providers, std::move(session), assetId, type,
                               std::move(newName), std::move(newDescription)));
  });
  // open returns at once, so the outcome arrives through finished and not as a return value.
  dialog->open();
  name->setFocus();
}

}  // namespace zelk
