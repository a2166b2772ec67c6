/*
 * Shows one section of a character's workspace and carries out the edits started from it. Watched
 * providers feed refresh(), which picks an error, loading, empty or data view; for data, rebuild()
 * makes either the poster or a scrolled section laid out for the current width. The notes card and
 * the poster are updated in place on a refresh, since they hold unfinished user work. Edits run as
 * static coroutines on a weak pointer to the screen, the container and copies of their data, so
 * they can outlast the screen. Their failures go to the window's notices, and refused notes go to
 * the project session.
 */
#include "features/character/presentation/character_workspace_screen.h"

#include "core/async/launch.h"
#include "core/async/launch_action.h"
#include "core/diagnostics/error_hooks.h"
#include "core/images/image_files.h"
#include "core/platform/file_dialogs.h"
#include "core/state/provider_container.h"
#include "core/state/provider_watcher.h"
#include "design_system/notice_host.h"
#include "design_system/zelk_button.h"
#include "design_system/zelk_card.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "features/character/application/character_identity_actions.h"
#include "features/character/application/character_portrait_importer.h"
#include "features/character/application/character_providers.h"
#include "features/character/presentation/character_design_sheet_layout.h"
#include "features/character/presentation/character_identity_cards.h"
#include "features/character/presentation/character_identity_dialog.h"
#include "features/character/presentation/character_image_cards.h"
#include "features/character/presentation/character_portrait_card.h"
#include "features/character/presentation/character_poster.h"
#include "features/character/presentation/character_references_card.h"
#include "features/character/presentation/character_trait_extraction_sheet.h"
#include "features/character/presentation/narrative_assignment_card.h"
#include "features/character_mode/presentation/character_mode_section.h"
#include "features/inspector/presentation/relation_section.h"
#include "features/inspector/presentation/support_relationship_section.h"
#include "features/workspace_contract/domain/canonical_workspace_section.h"
#include "project_store/persistence/open_project_session.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"
#include "shared/widgets/themed_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zelk {

namespace {

// Adding an item to the layout also parents it to the box, so callers pass parentless widgets and
// look after only the returned box.
QWidget* stacked(std::initializer_list<QWidget*> items, int spacing = 8) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  for (QWidget* item : items) layout->addWidget(item);
  return box;
}

// Where the session holds notes whose save the disk refused.
QString notesHeldTarget(const QString& characterId) { return QStringLiteral("character-notes/") + characterId; }

// What is typed goes to the session's edit journal at once, so a kill loses
// none of it. Typing never saved is let go with the card, as it always was;
// notes whose save failed are the session's and stay journaled. A card goes
// when its section is built again, and lets go only of what it journaled
// itself, never of what the new card's typing journaled since.
void journalNotes(CharacterPrivateNotesCard* card, const std::shared_ptr<ProjectSession>& session,
                  const QString& target) {
  // The field is found by its object name; a card without such a field, or no open project, leaves
  // typing unjournaled.
  auto* field = card->findChild<QPlainTextEdit*>(QStringLiteral("notes-field"));
  if (field == nullptr || !session) return;
  // The connections below live as long as the card, so they hold the session weakly and do not
  // keep a closed project alive.
  const std::weak_ptr<ProjectSession> weak = session;
  // The last text this card put in the journal, empty when there is none. Both handlers share it,
  // and it outlives the card because the destroyed handler reads it last.
  const auto journaled = std::make_shared<std::optional<QString>>();
  QObject::connect(field, &QPlainTextEdit::textChanged, card, [weak, target, field, card, journaled] {
    const std::shared_ptr<ProjectSession> open = weak.lock();
    if (!open) return;
    const QString text = field->toPlainText();
    // With "ab" stored, typing "abc" journals "abc". Deleting the c gives "ab" again, and since
    // the journal still holds the "abc" this card wrote, the entry is dropped. Had another card
    // written "abcd" meanwhile, the texts would differ and its entry would stay.
    if (text == card->lastSaved()) {
      // Typed back to what is stored; a field going with its card says so
      // too, and must not take another card's typing with it.
      if (*journaled && open->journaledEdit(target) == *journaled) open->forgetJournaledEdit(target);
      // Cleared in either case, so the destroyed handler finds nothing of this card's left to let
      // go.
      journaled->reset();
    } else {
      open->journalEdit(target, text, card->lastSaved());
      *journaled = text;
    }
  });
  // The signal comes from the QObject destructor, when the card's own parts are already gone, so
  // this handler captures neither card nor field. A held edit is checked first, because its
  // journal entry must outlive the card.
  QObject::connect(card, &QObject::destroyed, [weak, target, journaled] {
    const std::shared_ptr<ProjectSession> open = weak.lock();
    if (!open || !*journaled || open->heldEdit(target)) return;
    if (open->journaledEdit(target) == *journaled) open->forgetJournaledEdit(target);
  });
}

}  // namespace

CharacterWorkspaceScreen::CharacterWorkspaceScreen(ProviderContainer& providers, QString assetId, QString section,
                                                   QWidget* parent)
    : QFrame(parent),
      m_providers(providers),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })),
      m_assetId(std::move(assetId)),
      m_section(canonicalWorkspaceSection(WorkspaceKind::character, section)),
      m_layout(new QVBoxLayout(this)) {
  setObjectName(QStringLiteral("character-workspace"));
  setSurfaceRole(this, QStringLiteral("panel"));
  setAttribute(Qt::WA_StyledBackground, true);
  m_layout->setContentsMargins(0, 0, 0, 0);
  m_profile.characterId = m_assetId;
  // Comes last because refresh() adds to m_layout and reads the asset id and section, which all
  // have to be set by then.
  m_watcher->refreshNow();
}

// Only crossing the wide threshold matters; other size changes are left to the layouts. Without a
// character there is no section to build, so the rebuild is skipped.
void CharacterWorkspaceScreen::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  const bool wide = isWideWidth(event->size().width());
  if (wide != m_wide) {
    // Stored before the rebuild, because the section builders read m_wide to choose between rows
    // and columns.
    m_wide = wide;
    // The poster scales itself; every other section is laid out anew.
    if (m_character && m_poster == nullptr) rebuild();
  }
}

// Chooses the view for the present provider states. All three providers are watched before any
// branch can return, so the profile and portrait are registered even while the character is
// loading or in error.
void CharacterWorkspaceScreen::refresh() {
  const auto character = m_watcher->watch(characterWorkspaceProvider(m_assetId));
  const auto profile = m_watcher->watch(characterIdentityProvider(m_assetId));
  const auto portrait = m_watcher->watch(characterPortraitProvider(m_assetId));
  m_wide = isWideWidth(width());

  QString key;
  QWidget* next = nullptr;
  // An error counts only when there is no value with it; if a character is still at hand, the data
  // view goes on showing it.
  if (character.isError() && !character.hasValue()) {
    auto* error = new QLabel(userErrorText(character.errorOrNull()));
    error->setObjectName(QStringLiteral("character-workspace-error"));
    error->setAlignment(Qt::AlignCenter);
    error->setWordWrap(true);
    next = error;
    key = QStringLiteral("error");
  } else if (!character.hasValue()) {
    auto* progress = new QProgressBar;
    // A range from 0 to 0 makes Qt show a busy bar with no percentage.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumWidth(160);
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(progress, 0, Qt::AlignCenter);
    next = box;
    next->setObjectName(QStringLiteral("character-workspace-loading"));
    key = QStringLiteral("loading");
  } else if (!*character.valueOrNull()) {
    // Loaded, but there is no such character. Dropping the old one keeps resizeEvent() from
    // rebuilding its section and makes editIdentity() do nothing.
    m_character.reset();
    next = new CharacterEmptyState;
    key = QStringLiteral("empty");
  }
  if (next != nullptr) {
    // The same view is already on screen, so the new widget is not needed. It was never given a
    // parent, so it has to be deleted here or it would leak.
    if (key == m_shownKey) {
      delete next;
      return;
    }
    m_shownKey = key;
    // The old view is destroyed later, from the event loop, so a refresh set off by one of its own
    // signals does not delete it in the middle of that call. m_notes and m_poster point into the
    // old view and are cleared at once for that reason.
    if (m_content) m_content->deleteLater();
    m_content = next;
    m_notes = nullptr;
    m_poster = nullptr;
    m_layout->addWidget(m_content);
    return;
  }
  m_character = **character.valueOrNull();
  // Two levels are tested: whether the provider has a value at all, and whether that value holds a
  // profile. If either is missing, a blank profile carrying this character's id is used, so the
  // sections can read m_profile without checks.
  const CharacterIdentityProfile* loaded =
      profile.valueOrNull() != nullptr && *profile.valueOrNull() ? &**profile.valueOrNull() : nullptr;
  CharacterIdentityProfile fallback;
  fallback.characterId = m_assetId;
  m_profile = loaded != nullptr ? *loaded : fallback;
  // True only when reading failed and no profile is at hand. guardUnread() then disables the cards
  // that save the profile, so a lock or note is not saved on top of the blank fallback.
  m_profileUnread = loaded == nullptr && profile.isError();
  m_portrait = portrait.valueOrNull() != nullptr ? *portrait.valueOrNull() : std::nullopt;
  if (m_notes != nullptr && m_section == QLatin1String("Notes") && m_shownKey == QLatin1String("data")) {
    // The notes card keeps what the user is typing.
    m_notes->setNotes(m_profile.notes);
    // Reading the profile may have failed or recovered since the card was made, so its enabled
    // state is set again each time.
    guardUnread(m_notes);
    return;
  }
  if (m_poster != nullptr && m_shownKey == QLatin1String("data")) {
    // The poster keeps its open edits and its decoded pictures.
    m_poster->setCharacter(*m_character, m_portrait);
    return;
  }
  rebuild();
}

// Replaces the content with a newly built section. m_character must hold a value, as the poster
// and the cards dereference it. The "data" key lets later refreshes update the notes card or
// poster in place, and makes a later error, loading or empty view count as a change.
void CharacterWorkspaceScreen::rebuild() {
  m_shownKey = QStringLiteral("data");
  if (m_content) m_content->deleteLater();
  m_notes = nullptr;
  m_poster = nullptr;
  if (m_section == QLatin1String("Overview")) {
    // The callbacks hold the screen weakly, so one that fires after the screen is gone does
    // nothing.
    QPointer<CharacterWorkspaceScreen> self(this);
    m_poster = new CharacterPosterView(
        m_providers, *m_character, m_portrait,
        [self] {
          if (self) async::launchAction(self, QStringLiteral("Portrait import"), self->importPortrait());
        },
        [self] {
          if (self) async::launchAction(self, QStringLiteral("Identity update"), self->editIdentity());
        });
    m_poster->setObjectName(QStringLiteral("character-overview-poster"));
    m_content = m_poster;
    m_layout->addWidget(m_content);
    return;
  }
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("character-workspace-scroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* inner = new QWidget;
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(8, 8, 8, 8);
  column->addWidget(buildSection());
  // The stretch takes up the spare height, so a short section stays at the top instead of
  // spreading over the viewport.
  column->addStretch(1);
  scroll->setWidget(inner);
  m_content = scroll;
  m_layout->addWidget(m_content);
}

// The texts are taken from m_character when the card is built, so a changed character shows only
// after refresh() has rebuilt the section.
QWidget* CharacterWorkspaceScreen::identityCard(bool designSheet) {
  return new CharacterIdentityCard(characterIdentityCardTexts(*m_character), designSheet, [this] {
    async::launchAction(this, QStringLiteral("Identity update"), editIdentity());
  });
}

QWidget* CharacterWorkspaceScreen::portraitCard() {
  return new CharacterPortraitCard(
      m_portrait, [this] { async::launchAction(this, QStringLiteral("Portrait import"), importPortrait()); });
}

QWidget* CharacterWorkspaceScreen::traitRow() {
  QWidget* silhouette = new SilhouetteCard;
  QWidget* palette = new ColorPaletteCard;
  QWidget* accessories = new AccessoriesCard;
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("character-trait-row"));
  if (m_wide) {
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The stretches 45, 22 and 33 add up to 100 and so read as percentages. In a row 1016 pixels
    // wide the two gaps of 8 leave 1000, shared as about 450, 220 and 330 unless a card's minimum
    // width asks for more.
    layout->addWidget(silhouette, 45, Qt::AlignTop);
    layout->addWidget(palette, 22, Qt::AlignTop);
    layout->addWidget(accessories, 33, Qt::AlignTop);
  } else {
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (QWidget* card : {silhouette, palette, accessories}) layout->addWidget(card);
  }
  return row;
}

QWidget* CharacterWorkspaceScreen::portraitAndIdentity() {
  QWidget* portrait = portraitCard();
  QWidget* identity = identityCard(false);
  auto* block = new QWidget;
  if (m_wide) {
    auto* layout = new QHBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The portrait keeps its fixed width and the identity card, the only one with a stretch, takes
    // the rest: of 1000 pixels, 1000 - 280 - 8 = 712.
    portrait->setFixedWidth(280);
    layout->addWidget(portrait, 0, Qt::AlignTop);
    layout->addWidget(identity, 1, Qt::AlignTop);
  } else {
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(portrait);
    layout->addWidget(identity);
  }
  return block;
}

QWidget* CharacterWorkspaceScreen::designSheet(bool withReferences) {
  // The builder below keeps a copy of this. It does not go stale, because crossing the wide
  // threshold rebuilds the whole sheet through resizeEvent().
  const bool designIdentity = m_wide && m_section == QLatin1String("Character Sheet");
  // The sheet, a child of this screen, calls these only while it exists.
  return new CharacterDesignSheetLayout(
      [this, designIdentity] { return identityCard(designIdentity); }, [] { return new TurnaroundCard({}); },
      [this, withReferences] {
        // The references card shares the trait row's place, stacked beneath it. Without references
        // the row stands alone, and an empty Build is passed for the close-up card.
        QWidget* traits = traitRow();
        return withReferences ? stacked({traits, new ReferencesCard(m_providers, m_assetId)}) : traits;
      },
      [this] { return portraitCard(); },
      withReferences ? CharacterDesignSheetLayout::Build([] { return new CharacterCloseUpDetailCard({}); })
                     : CharacterDesignSheetLayout::Build());
}

// Returns a parentless widget that rebuild() puts in its column. "Overview" does not get here,
// since rebuild() shows the poster for it. The Notes branch also sets m_notes, which is what lets
// a later refresh() keep that card.
QWidget* CharacterWorkspaceScreen::buildSection() {
  const QString& section = m_section;
  if (section == QLatin1String("Character Sheet")) return designSheet(true);
  if (section == QLatin1String("Weapons")) {
    return new CharacterModeSection(m_providers, m_assetId, QStringLiteral("Weapon"),
                                    {LoadoutSlot::primaryWeapon, LoadoutSlot::secondaryWeapon}, true);
  }
  if (section == QLatin1String("Abilities")) {
    return stacked({portraitAndIdentity(),
                    characterSectionNote(QStringLiteral("Abilities"),
                                         QStringLiteral("Abilities are managed from the character profile."),
                                         QStringLiteral("character-abilities"))});
  }
  if (section == QLatin1String("Story")) {
    auto* card = new NarrativeAssignmentCard(m_providers, m_assetId);
    card->setObjectName(QStringLiteral("narrative-") + m_assetId);
    return card;
  }
  if (section == QLatin1String("AI Assets")) {
    QPointer<CharacterWorkspaceScreen> self(this);
    auto* trigger = new ZelkButton(
        QStringLiteral("Ekstraksi ciri dari naskah"),
        [self] {
          // Tested at the click and not when the button is built, because refresh() may have reset
          // the character since. The display name is read here too, so the sheet gets the current
          // one.
          if (!self || !self->m_character) return;
          async::launchAction(self, QStringLiteral("Ekstraksi ciri"),
                              CharacterTraitExtractionSheet::show(self, self->m_providers, self->m_assetId,
                                                                  self->m_character->displayName));
        },
        QStringLiteral("auto_awesome_outlined"));
    trigger->setObjectName(QStringLiteral("trait-extract-trigger"));
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(trigger);
    layout->addStretch(1);
    return row;
  }
  if (section == QLatin1String("Relations")) {
    auto* heading = new ThemedLabel(QStringLiteral("Character Relationships"), 22, QFont::DemiBold,
                                    [](const ZelkPalette& p) { return p.textPrimary; });
    QWidget* scope = new CharacterScopeStatusCard(m_providers, m_assetId);
    QWidget* relations = new RelationSection(m_providers, m_assetId);
    QWidget* support = new SupportRelationshipSection(m_providers, m_assetId);
    return stacked({heading, scope, relations, support,
                    new CharacterModeSection(m_providers, m_assetId, QStringLiteral("Companions"),
                                             {LoadoutSlot::companion}, false)});
  }
  if (section == QLatin1String("Notes")) {
    ProviderContainer* providers = &m_providers;
    QPointer<CharacterWorkspaceScreen> self(this);
    // The lambda is not a coroutine itself: it only returns the task of one, so no suspended frame
    // depends on its captures. Everything saveNotesIn() needs is passed to it as an argument. If
    // the screen is gone, the caller gets a task that does nothing.
    auto save = [self, providers](QString notes) -> QCoro::Task<void> {
      if (!self) return []() -> QCoro::Task<void> { co_return; }();
      // Copied at the time of saving, so the notes go out with the locks as last loaded, not as
      // they were when the card was built.
      CharacterIdentityProfile changed = self->m_profile;
      changed.notes = std::move(notes);
      return saveNotesIn(self, providers, std::move(changed));
    };
    m_notes = new CharacterPrivateNotesCard(m_profile.notes, save);
    const std::shared_ptr<ProjectSession> session = readOpenProjectSession(m_providers);
    // Connected before any held notes are shown, so a change of the field made by showing them
    // passes through the journal as typing does.
    journalNotes(m_notes, session, notesHeldTarget(m_assetId));
    if (const std::optional<QString> held = session ? session->heldEdit(notesHeldTarget(m_assetId)) : std::nullopt) {
      m_notes->showUnsaved(*held);
    }
    guardUnread(m_notes);
    return m_notes;
  }
  if (section == QLatin1String("Expressions Library") || section == QLatin1String("Timeline")) {
    return characterSectionNote(section, section + QStringLiteral(" belum memiliki data khusus untuk karakter ini."),
                                QStringLiteral("character-unavailable-section"));
  }
  // "Wardrobe" and any other label: the sheet with the locks.
  QWidget* sheet = designSheet(false);
  // Only "Wardrobe" goes on to the lock card and the gear; any other label gets the bare sheet.
  if (section != QLatin1String("Wardrobe")) return sheet;
  const CharacterIdentityProfile& p = m_profile;
  IdentityPreservationCard::Actions actions;
  // The order here has to match the flags given to IdentityPreservationCard below, since a
  // position stands for the same lock in both: index 1 is hairLock here and p.hairLock there. A
  // new lock needs a place in both lists and a higher loop bound.
  bool CharacterIdentityProfile::*locks[] = {&CharacterIdentityProfile::faceLock, &CharacterIdentityProfile::hairLock,
                                             &CharacterIdentityProfile::bodyLock, &CharacterIdentityProfile::colorLock,
                                             &CharacterIdentityProfile::outfitLock};
  for (std::size_t i = 0; i < 5; ++i) {
    // The member pointer is captured by value because the array is local to this call. The profile
    // is copied at the click, so two locks changed one after the other start from whatever
    // m_profile holds by then; m_profile itself is left for refresh() to update.
    actions[i] = [this, lock = locks[i]](bool value) {
      CharacterIdentityProfile changed = m_profile;
      changed.*lock = value;
      updateProfile(std::move(changed));
    };
  }
  auto* lockCard = new IdentityPreservationCard({p.faceLock, p.hairLock, p.bodyLock, p.colorLock, p.outfitLock},
                                                std::move(actions));
  guardUnread(lockCard);
  return stacked({sheet, lockCard,
                  new CharacterModeSection(m_providers, m_assetId, QStringLiteral("Appearance & Gear"),
                                           {LoadoutSlot::wardrobe, LoadoutSlot::armor, LoadoutSlot::primaryWeapon,
                                            LoadoutSlot::secondaryWeapon, LoadoutSlot::accessory,
                                            LoadoutSlot::hairVariant, LoadoutSlot::carriedItem, LoadoutSlot::vehicle},
                                           true)});
}

// Sets both states, so a card disabled after a failed read is enabled again, and loses its
// tooltip, once the profile is there.
void CharacterWorkspaceScreen::guardUnread(QWidget* card) const {
  card->setEnabled(!m_profileUnread);
  card->setToolTip(m_profileUnread ? QStringLiteral("The identity profile could not be read.") : QString());
}

void CharacterWorkspaceScreen::notice(const QString& text) {
  if (NoticeHost* notices = NoticeHost::of(this)) notices->show(text);
}

namespace {

// A failure of what the user asked for reaches the window's notices, also
// once the screen it was asked on is gone.
void noticeIn(const QPointer<CharacterWorkspaceScreen>& self, const QPointer<QWidget>& window, const QString& text) {
  // The screen is tried first, then the window noted before the wait, which also covers a screen
  // that no longer finds a host. With neither left the text is dropped.
  NoticeHost* notices = self ? NoticeHost::of(self) : nullptr;
  if (notices == nullptr && window) notices = NoticeHost::of(window);
  if (notices != nullptr) notices->show(text);
}

// Takes the task by value, so this coroutine's frame owns it while it is awaited. Meant for tasks
// that report their own failures, as nothing is passed on from here.
QCoro::Task<void> quietly(QCoro::Task<void> task) {
  try {
    co_await std::move(task);
  } catch (...) {
    // Already shown as a notice.
  }
}

}  // namespace

void CharacterWorkspaceScreen::updateProfile(CharacterIdentityProfile profile) {
  // Plain launch: updateIn shows its own notice, and `quietly` keeps it from a second one.
  async::launch(quietly(updateIn(this, &m_providers, std::move(profile))));
}

// A failed lock or notes change is shown as a notice, then passed on to the
// caller (the notes card keeps its last saved text).
QCoro::Task<void> CharacterWorkspaceScreen::updateIn(QPointer<CharacterWorkspaceScreen> self,
                                                     ProviderContainer* providers, CharacterIdentityProfile profile) {
  // Taken before the wait: the user may leave the screen while it saves,
  // and the failure must still reach the window.
  const QPointer<QWidget> window(self ? self->window() : nullptr);
  std::exception_ptr failure;
  QString message;
  try {
    CharacterIdentityActions actions(*providers);
    co_await actions.update(std::move(profile));
  } catch (const std::exception& error) {
    failure = std::current_exception();
    message = async::failureMessage(std::current_exception());
  }
  if (!failure) co_return;
  noticeIn(self, window, QStringLiteral("Identity update failed: ") + message);
  // Rethrown as the same exception object, after the notice. For a lock, quietly() ends it; for
  // notes, saveNotesIn() needs it to know that the text must be held.
  std::rethrow_exception(failure);
}

// Notes the disk refused stay with the session, not only in the card: they
// outlive this screen, keep the project unsaved, every close tries them
// again and the card shown again shows them. A later save takes them back.
QCoro::Task<void> CharacterWorkspaceScreen::saveNotesIn(QPointer<CharacterWorkspaceScreen> self,
                                                        ProviderContainer* providers,
                                                        CharacterIdentityProfile profile) {
  // Looked up before the wait, so refused notes go to the project they were typed in and not to
  // one opened meanwhile. The weak pointer lets that project close while the save runs.
  const std::weak_ptr<ProjectSession> session = readOpenProjectSession(*providers);
  // The id and the notes are copied out first, because the profile is moved into updateIn() below.
  const QString characterId = profile.characterId;
  const QString notes = profile.notes;
  std::exception_ptr failure;
  try {
    co_await updateIn(self, providers, std::move(profile));
  } catch (...) {
    failure = std::current_exception();
  }
  const std::shared_ptr<ProjectSession> open = session.lock();
  if (!failure) {
    if (open) {
      // Saved, so an earlier refused version must not be tried again. The journal is told which
      // text was saved, as the user may have typed more while the save ran.
      open->takeHeldEdit(notesHeldTarget(characterId));
      open->journaledEditSaved(notesHeldTarget(characterId), notes);
    }
    co_return;
  }
  if (open) {
    // The retry may run long after the screen is gone, so it captures copies, the container and
    // the weak session, but not the screen. It sends the notes alone and not the profile copy,
    // whose locks may be out of date by then.
    open->holdUnkeptEdit({notesHeldTarget(characterId), notes, [providers, session, characterId, notes] {
                            return CharacterIdentityActions(*providers).updateNotes(session, characterId, notes);
                          }});
  }
  std::rethrow_exception(failure);
}

// Passes a weak pointer and a copy of the id to a static coroutine, so what follows the file
// dialog does not rely on this screen being alive.
QCoro::Task<void> CharacterWorkspaceScreen::importPortrait() {
  return importIn(this, &m_providers, m_assetId);
}

QCoro::Task<void> CharacterWorkspaceScreen::importIn(QPointer<CharacterWorkspaceScreen> self,
                                                     ProviderContainer* providers, QString assetId) {
  const AsyncValue<std::shared_ptr<ProjectSession>> sessions = providers->read(projectSessionProvider);
  // This pointer lives in the coroutine's frame, so the session object stays alive through the
  // dialog and the import.
  const std::shared_ptr<ProjectSession> session = sessions.valueOrNull() ? *sessions.valueOrNull() : nullptr;
  if (!session) {
    if (self) self->notice(QStringLiteral("No active project session."));
    co_return;
  }
  // Noted before the dialog opens, so a failure can still be shown in the window if the screen
  // goes away meanwhile.
  const QPointer<QWidget> window(self ? self->window() : nullptr);
  const std::shared_ptr<FileDialogs> dialogs = providers->read(fileDialogsProvider);
  const std::optional<QString> file = co_await dialogs->pickFile(self.data(), importableImageFileTypes());
  // No file was chosen, so this ends without a notice and the portrait stays as it is.
  if (!file) co_return;
  const std::shared_ptr<CharacterPortraitImporter> importer = providers->read(characterPortraitImporterProvider);
  QString failure;
  try {
    co_await importer->importFromFile(*providers, assetId, *file);
  } catch (const std::exception& error) {
    failure = async::failureMessage(std::current_exception());
  }
  if (!failure.isEmpty()) {
    noticeIn(self, window, QStringLiteral("Portrait import failed: ") + failure);
    co_return;
  }
  // Reached only after a successful import. Invalidating makes watchers read the portrait anew,
  // which brings it into refresh(). It goes through the container, so it happens even when this
  // screen is gone; only the notice needs the screen.
  providers->invalidate(characterPortraitProvider(assetId));
  if (self) self->notice(QStringLiteral("Portrait updated."));
}

// Without a character the caller still gets a valid, finished task, so it can launch the result
// without a check. Otherwise the character is copied into the coroutine.
QCoro::Task<void> CharacterWorkspaceScreen::editIdentity() {
  if (!m_character) return []() -> QCoro::Task<void> { co_return; }();
  return editIn(this, &m_providers, *m_character);
}

QCoro::Task<void> CharacterWorkspaceScreen::editIn(QPointer<CharacterWorkspaceScreen> self,
                                                   ProviderContainer* providers, CharacterModel character) {
  const QPointer<QWidget> window(self ? self->window() : nullptr);
  // The dialog and applyEdit() are given the same copy of the character, so the draft is applied
  // to what the user saw, even if refresh() replaced m_character while the dialog was open.
  const std::optional<CharacterIdentityDraft> draft = co_await showCharacterIdentityEditDialog(self.data(), character);
  // A cancelled dialog, or a screen that went away while it was open, drops the edit. Once saving
  // has begun the screen may go, and a failure still reaches the window.
  if (!draft || !self) co_return;
  QString failure;
  try {
    CharacterIdentityActions actions(*providers);
    co_await actions.applyEdit(character, *draft);
  } catch (const std::exception& error) {
    failure = async::failureMessage(std::current_exception());
  }
  if (!failure.isEmpty()) noticeIn(self, window, QStringLiteral("Identity update failed: ") + failure);
}

}  // namespace zelk
