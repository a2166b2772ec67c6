/*
 * Builds the cards of the character workspace from plain texts, flags and callbacks. Small helpers
 * make rows and forms, and hostInCard() sets the finished body into a ZelkCard that fills the
 * outer widget. The identity and preservation cards show what they were constructed with and
 * report clicks through callbacks. The scope card watches a provider and rebuilds its body on
 * refresh, using characterScopeSummary() to merge the layers. The notes card keeps the last saved
 * text and a saving flag, which decide when incoming notes may replace the field and when a save
 * may start.
 */
#include "features/character/presentation/character_identity_cards.h"

#include "core/async/launch.h"
#include "core/diagnostics/error_hooks.h"
#include "core/json/json.h"
#include "core/state/provider_container.h"
#include "core/state/provider_watcher.h"
#include "design_system/zelk_card.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_text_colours.h"
#include "design_system/zelk_theme_context.h"
#include "design_system/zelk_unsaved_field.h"
#include "features/character/application/character_providers.h"
#include "shared/widgets/themed_label.h"
#include "shared/widgets/wrap_layout.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelk {

namespace {

const QString kDash = QStringLiteral("\u2014");

// Turns a throwing task into one that always completes normally, for callers that have nowhere to
// pass an exception on to.
QCoro::Task<void> ignoringFailure(QCoro::Task<void> task) {
  try {
    co_await std::move(task);
  } catch (...) {
  }
}

QString orDash(const QString& value) { return value.isEmpty() ? kDash : value; }

// The button is the context of its own connection, so the callback is dropped along with it. An
// empty callback is allowed and makes the click do nothing.
QToolButton* editButton(std::function<void()> edit) {
  auto* button = new QToolButton;
  button->setObjectName(QStringLiteral("identity-edit"));
  button->setToolTip(QStringLiteral("Edit identity"));
  button->setAccessibleName(QStringLiteral("Edit identity"));
  button->setAutoRaise(true);
  button->setIcon(ZelkIcons::icon(QStringLiteral("edit"), ZelkThemeContext::palette().textSecondary, 18));
  QObject::connect(button, &QToolButton::clicked, button, [edit = std::move(edit)] {
    if (edit) edit();
  });
  return button;
}

// Stacks the items in a new widget, whose layout takes them over as children; each item must be
// non-null.
QWidget* column(std::initializer_list<QWidget*> items, int spacing) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  for (QWidget* item : items) layout->addWidget(item);
  return box;
}

// The fixed caption width lines up the values of successive rows, and long values wrap beneath
// their own first line. The label is part of the object name, as in "identity-row-Age", so
// changing a label changes the name by which the row is found.
QWidget* identityRow(const QString& label, const QString& value) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 2, 0, 2);
  layout->setSpacing(8);
  ThemedLabel* caption = themedText(label, 12, QFont::Normal, secondaryText);
  caption->setFixedWidth(90);
  layout->addWidget(caption, 0, Qt::AlignTop);
  ThemedLabel* shown = themedText(orDash(value), 14, QFont::Normal);
  shown->setObjectName(QStringLiteral("identity-row-") + label);
  shown->setWordWrap(true);
  layout->addWidget(shown, 1);
  return row;
}

QWidget* conceptDivider() {
  auto* rule = new QFrame;
  rule->setFixedSize(1, 84);
  // The colour is read from the palette once, when the rule is made.
  rule->setStyleSheet(QStringLiteral("background: %1;").arg(ZelkThemeContext::palette().divider.name()));
  return rule;
}

// The compact counterpart of identityRow(): the value is elided rather than wrapped, so that each
// fact keeps to one line.
QWidget* designFact(const QString& label, const QString& value) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 1, 0, 1);
  layout->setSpacing(4);
  ThemedLabel* caption = themedText(label, 10, QFont::DemiBold, accentText);
  caption->setFixedWidth(54);
  layout->addWidget(caption);
  ThemedLabel* shown = themedText(orDash(value), 12, QFont::Normal);
  shown->setObjectName(QStringLiteral("design-fact-") + label);
  shown->setElided(true);
  layout->addWidget(shown, 1);
  return row;
}

QWidget* cardForm(const CharacterIdentityCardTexts& t, std::function<void()> edit) {
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  auto* heading = new QHBoxLayout;
  heading->addWidget(column({themedText(QStringLiteral("CHARACTER CONCEPT"), 18, QFont::DemiBold),
                             themedText(QStringLiteral("Character Identity"), 12, QFont::Normal, secondaryText)},
                            2),
                     1);
  heading->addWidget(editButton(std::move(edit)), 0, Qt::AlignTop);
  layout->addLayout(heading);
  ThemedLabel* name = themedText(orDash(t.displayName), 22, QFont::DemiBold);
  name->setObjectName(QStringLiteral("identity-card-name"));
  name->setElided(true);
  layout->addWidget(name);
  // An empty alias gets no line under the name, but the row further down still appears, with a
  // dash.
  if (!t.alias.isEmpty()) {
    ThemedLabel* alias = themedText(t.alias, 12, QFont::Normal, secondaryText);
    alias->setObjectName(QStringLiteral("identity-card-alias"));
    layout->addWidget(alias);
  }
  const std::pair<const char*, QString> rows[] = {{"Name", t.displayName}, {"Alias", t.alias},
                                                  {"Age", t.ageText},      {"Height", t.heightText},
                                                  {"Hair", t.hair},        {"Eyes", t.eyes},
                                                  {"Voice", t.voice}};
  for (const auto& [label, value] : rows) layout->addWidget(identityRow(QLatin1String(label), value));
  return body;
}

QWidget* designSheetForm(const CharacterIdentityCardTexts& t, std::function<void()> edit) {
  auto* body = new QWidget;
  auto* row = new QHBoxLayout(body);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(14);
  ThemedLabel* name = themedText(orDash(t.displayName), 36, QFont::DemiBold);
  name->setObjectName(QStringLiteral("design-sheet-name"));
  name->setShrinkToFit(20);
  // An empty alias falls back to the word "Character" here, where the other card form leaves the
  // line out.
  ThemedLabel* alias = themedText(t.alias.isEmpty() ? QStringLiteral("Character") : t.alias, 15, QFont::Medium, accentText);
  alias->setObjectName(QStringLiteral("design-sheet-alias"));
  alias->setWordWrap(true);
  // Caps the wrapped alias at two lines plus 2 pixels of slack: a line spacing of 18 gives 38.
  // Without the cap a long alias would make the whole strip taller.
  alias->setMaximumHeight(alias->fontMetrics().lineSpacing() * 2 + 2);
  // The stretch factors 24, 28 and 48 add up to 100, so they read as percentages of the width left
  // over by the dividers and the edit button, which have no stretch.
  row->addWidget(column({name, alias}, 2), 24);
  row->addWidget(conceptDivider());
  row->addWidget(column({designFact(QStringLiteral("AGE"), t.ageText), designFact(QStringLiteral("HEIGHT"), t.heightText),
                         designFact(QStringLiteral("GENDER"), t.gender), designFact(QStringLiteral("Voice"), t.voice)},
                        2),
                 28);
  row->addWidget(conceptDivider());
  ThemedLabel* conceptText = themedText(characterConcept(t.biography, t.personality), 12, QFont::Normal, secondaryText);
  conceptText->setObjectName(QStringLiteral("design-sheet-concept"));
  conceptText->setWordWrap(true);
  // Four lines plus 2 pixels, so a long biography is cut off here instead of stretching the sheet.
  conceptText->setMaximumHeight(conceptText->fontMetrics().lineSpacing() * 4 + 2);
  row->addWidget(column({themedText(QStringLiteral("CHARACTER CONCEPT"), 12, QFont::DemiBold), conceptText}, 4), 48);
  row->addWidget(editButton(std::move(edit)), 0, Qt::AlignTop);
  body->setObjectName(QStringLiteral("design-sheet-identity"));
  return body;
}

// Call it once per owner, on a widget without a layout, since it installs one. The card becomes
// the owner's only content and the margins are zero, so the owner adds no space of its own.
void hostInCard(QWidget* owner, QWidget* body, const QString& name) {
  owner->setObjectName(name);
  auto* layout = new QVBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new ZelkCard(body));
}

QWidget* cardHeading(const QString& title, const QString& line) {
  return column({themedText(title, 18, QFont::DemiBold), themedText(line, 12, QFont::Normal, secondaryText)}, 2);
}

}  // namespace

// The test is for presence, not for zero: an age of 0 shows as "0". A missing age already yields
// the dash, which orDash() then passes through unchanged.
QString characterAgeText(const std::optional<qint64>& age) { return age ? QString::number(*age) : kDash; }

QString characterHeightText(const std::optional<double>& height) {
  return height ? toQString(formatDouble(*height)) + QStringLiteral(" cm") : kDash;
}

CharacterIdentityCardTexts characterIdentityCardTexts(const CharacterModel& c) {
  // The values are matched to the fields by position, and all of them are strings, so a swapped
  // pair would compile and show up under the wrong label.
  return CharacterIdentityCardTexts{c.displayName, c.alias, characterAgeText(c.age), characterHeightText(c.heightCm),
                                    c.hair,        c.eyes,  c.voice,                 c.biography,
                                    c.personality, c.gender};
}

// The first text that is not blank wins, biography before personality. A biography of only spaces
// counts as blank, so with a personality of " Brave " the result is "Brave".
QString characterConcept(const QString& biography, const QString& personality) {
  if (!biography.trimmed().isEmpty()) return biography.trimmed();
  if (!personality.trimmed().isEmpty()) return personality.trimmed();
  return QStringLiteral("Add a biography or personality note to define this character concept.");
}

CharacterIdentityCard::CharacterIdentityCard(CharacterIdentityCardTexts texts, bool designSheet,
                                             std::function<void()> edit, QWidget* parent)
    : QWidget(parent) {
  // Only the chosen branch is evaluated, so `edit` is moved once even though both branches name
  // it.
  hostInCard(
      this, designSheet ? designSheetForm(texts, std::move(edit)) : cardForm(texts, std::move(edit)),
      designSheet ? QStringLiteral("character-identity-design-sheet") : QStringLiteral("character-identity-card"));
}

IdentityPreservationCard::IdentityPreservationCard(std::array<bool, 5> locks, Actions actions, QWidget* parent)
    : QWidget(parent) {
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  layout->addWidget(cardHeading(QStringLiteral("Identity Preservation"),
                            QStringLiteral("Control which character traits must remain consistent.")));
  // Labels, locks and actions are matched by index, so their order has to stay the same in all
  // three.
  const char* labels[] = {"Face Lock", "Hair Geometry Lock", "Body Topology Lock", "Color Lock",
                          "Outfit Geometry Lock"};
  for (std::size_t i = 0; i < 5; ++i) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    line->setSpacing(10);
    line->addWidget(themedText(QLatin1String(labels[i]), 14, QFont::Normal), 1);
    const bool on = locks[i];
    line->addWidget(themedText(on ? QStringLiteral("ON") : QStringLiteral("OFF"), 11, QFont::Bold,
                               on ? ThemedLabel::ColorRole([](const ZelkPalette& p) { return successText(p); })
                                  : ThemedLabel::ColorRole(mutedText)));
    auto* toggle = new QCheckBox;
    toggle->setObjectName(QStringLiteral("lock-") + QLatin1String(labels[i]));
    toggle->setAccessibleName(QLatin1String(labels[i]));
    toggle->setChecked(on);
    // `clicked` is used because setChecked() does not emit it, so putting the box back cannot call
    // this handler again. With a lock that is on, a click arrives as false, the box returns to
    // checked, and the action receives false as the requested state.
    connect(toggle, &QCheckBox::clicked, toggle, [toggle, on, action = actions[i]](bool value) {
      // The switch follows the stored profile, not the click.
      toggle->setChecked(on);
      if (action) action(value);
    });
    line->addWidget(toggle);
    layout->addWidget(row);
  }
  hostInCard(this, body, QStringLiteral("identity-preservation-card"));
}

// Merges the three scope layers into badges, one for each layer that sets anything, and rows, one
// for each listed field that some layer sets. A field that no layer sets gets no row.
CharacterScopeSummary characterScopeSummary(const CharacterScopeStates& states) {
  // Static, so that stateOf() can return a reference to it for a layer missing from the map.
  static const CharacterScopeState kEmpty;
  const auto stateOf = [&states](CharacterScopeLayer layer) -> const CharacterScopeState& {
    const auto found = states.find(layer);
    return found == states.end() ? kEmpty : found->second;
  };
  const auto hasAny = [](const CharacterScopeState& s) {
    for (const std::optional<QString>* value :
         {&s.identity, &s.baseVoice, &s.baseVisualProfile, &s.baseRelationReferences, &s.alternateHistory,
          &s.alternateRelationships, &s.eraSpecificFacts, &s.role, &s.arc, &s.currentLocation, &s.currentAge,
          &s.currentStatus, &s.scenePov, &s.novelRelationState}) {
      // Presence is what counts: a field set to an empty string still earns its layer a badge.
      if (value->has_value()) return true;
    }
    return false;
  };
  // The order runs from general to specific. The badges follow it, and the rows below search it
  // backwards.
  const std::pair<CharacterScopeLayer, QString> layers[] = {
      {CharacterScopeLayer::canonical, QStringLiteral("Canonical")},
      {CharacterScopeLayer::universeTimeline, QStringLiteral("Universe-Timeline")},
      {CharacterScopeLayer::novelSpecific, QStringLiteral("Novel-Specific")}};
  CharacterScopeSummary summary;
  for (const auto& [layer, name] : layers) {
    if (hasAny(stateOf(layer))) summary.badges << name;
  }
  const std::pair<const char*, std::optional<QString> CharacterScopeState::*> sources[] = {
      {"Identity:", &CharacterScopeState::identity},
      {"Voice:", &CharacterScopeState::baseVoice},
      {"Role:", &CharacterScopeState::role},
      {"Status:", &CharacterScopeState::currentStatus},
      {"Location:", &CharacterScopeState::currentLocation}};
  for (const auto& [label, field] : sources) {
    // The most specific layer that sets the field wins. If Canonical has the role "Guard" and
    // Novel-Specific has "Captain", the row reads "Role: Captain (from Novel-Specific)"; without
    // the second value it would read "Role: Guard (from Canonical)".
    for (auto it = std::rbegin(layers); it != std::rend(layers); ++it) {
      const std::optional<QString>& value = stateOf(it->first).*field;
      if (!value) continue;
      summary.rows << QLatin1String(label) + QLatin1Char(' ') + *value + QStringLiteral(" (from ") + it->second +
                          QLatin1Char(')');
      break;
    }
  }
  return summary;
}

CharacterScopeStatusCard::CharacterScopeStatusCard(ProviderContainer& providers, QString characterId, QWidget* parent)
    : QWidget(parent),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })),
      m_characterId(std::move(characterId)) {
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addWidget(themedText(QStringLiteral("Character Scope"), 18, QFont::DemiBold));
  m_body = new QWidget;
  new QVBoxLayout(m_body);
  m_body->layout()->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_body);
  hostInCard(this, body, QStringLiteral("character-scope-card"));
  // The first refresh waits until m_body and its layout exist, since refresh() uses both.
  m_watcher->refreshNow();
}

// Rebuilds the body from scratch for the current state. The provider is watched again on each run,
// ahead of the early returns, so the error and loading states also stay subscribed.
void CharacterScopeStatusCard::refresh() {
  const AsyncValue<CharacterScopeStates> states = m_watcher->watch(characterScopeStatesProvider(m_characterId));
  QLayout* layout = m_body->layout();
  while (QLayoutItem* item = layout->takeAt(0)) {
    // takeAt() hands over the layout item but not its widget, so both have to be released. The
    // widget goes through deleteLater(), which leaves it alive until control is back in the event
    // loop.
    if (QWidget* widget = item->widget()) widget->deleteLater();
    delete item;
  }
  const auto add = [&](QWidget* widget, const QString& name) {
    widget->setObjectName(name);
    layout->addWidget(widget);
  };
  // An error replaces the content only when there is no value. If an earlier value is still held,
  // it stays on show.
  if (states.isError() && !states.hasValue()) {
    add(themedText(QStringLiteral("Scope error: ") + userErrorText(states.errorOrNull()), 12, QFont::Normal),
        QStringLiteral("scope-error"));
    return;
  }
  if (!states.hasValue()) {
    add(themedText(QStringLiteral("Loading scopes..."), 12, QFont::Normal, secondaryText),
        QStringLiteral("scope-loading"));
    return;
  }
  const CharacterScopeSummary summary = characterScopeSummary(*states.valueOrNull());
  if (!summary.badges.isEmpty()) {
    auto* badges = new QWidget;
    auto* wrap = new WrapLayout(6, 6, badges);
    for (const QString& badge : summary.badges) {
      ThemedLabel* chip = themedText(badge, 11, QFont::DemiBold, accentText);
      chip->setObjectName(QStringLiteral("scope-badge"));
      chip->setContentsMargins(8, 2, 8, 2);
      chip->setStyleSheet(QStringLiteral("border: 1px solid %1; border-radius: 9px;")
                              .arg(ZelkThemeContext::palette().border.name()));
      wrap->addWidget(chip);
    }
    add(badges, QStringLiteral("scope-badges"));
  }
  for (const QString& row : summary.rows) {
    ThemedLabel* line = themedText(row, 12, QFont::Normal);
    line->setElided(true);
    add(line, QStringLiteral("scope-row"));
  }
}

CharacterPrivateNotesCard::CharacterPrivateNotesCard(QString notes, Save save, QWidget* parent)
    : QWidget(parent), m_field(new QPlainTextEdit(notes)), m_saveButton(new QPushButton(QStringLiteral("Save"))),
      m_save(std::move(save)), m_lastSaved(notes) {
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addWidget(cardHeading(QStringLiteral("Character Private Notes"),
                            QStringLiteral("Private project notes; never sent to AI providers.")));
  m_field->setObjectName(QStringLiteral("notes-field"));
  m_field->setPlaceholderText(QStringLiteral("Place your private notes here"));
  // Tab moves the focus on instead of entering a tab character, so the keyboard can reach the Save
  // button.
  m_field->setTabChangesFocus(true);
  // Room for four lines plus 16 pixels for the frame and margins: a line spacing of 17 gives 84.
  m_field->setFixedHeight(m_field->fontMetrics().lineSpacing() * 4 + 16);
  layout->addWidget(m_field);
  m_saveButton->setObjectName(QStringLiteral("notes-save"));
  setButtonVariant(m_saveButton, QStringLiteral("filled"));
  layout->addWidget(m_saveButton, 0, Qt::AlignRight);
  // Plain launch: the save action reports its own failure; the click only waits for it.
  connect(m_saveButton, &QPushButton::clicked, this, [this] { async::launch(ignoringFailure(this->save())); });
  hostInCard(this, body, QStringLiteral("character-notes-card"));
}

// Takes over notes that changed elsewhere, but never over typing that has not been saved. If the
// last saved text is "a" and the field holds "a b", the new notes are ignored and m_lastSaved
// stays "a".
void CharacterPrivateNotesCard::setNotes(const QString& notes) {
  if (notes == m_lastSaved) return;
  if (m_field->toPlainText().trimmed() != m_lastSaved) return;
  m_field->setPlainText(notes);
  m_lastSaved = notes;
}

// Puts back text that was never stored. m_lastSaved is left alone on purpose, so setNotes() sees
// the difference and does not overwrite the text.
void CharacterPrivateNotesCard::showUnsaved(const QString& notes) {
  m_field->setPlainText(notes);
  setFieldUnsaved(m_field, true);
}

// A plain function around the coroutine: the flag, the button and the text are all settled before
// any saving begins.
QCoro::Task<void> CharacterPrivateNotesCard::save() {
  // A call during a running save gets a task that is already complete. It stores nothing and does
  // not wait for the save under way.
  if (m_saving) return []() -> QCoro::Task<void> { co_return; }();
  m_saving = true;
  m_saveButton->setEnabled(false);
  return saveIn(QPointer<CharacterPrivateNotesCard>(this), m_save, m_field->toPlainText().trimmed());
}

// Static, with its own copies of the callback and the text, so the save can finish even if the
// card is destroyed meanwhile; `self` is then null and only the field and button updates are
// skipped.
QCoro::Task<void> CharacterPrivateNotesCard::saveIn(QPointer<CharacterPrivateNotesCard> self, Save save,
                                                    QString text) {
  // The exception is held back so that the button and the flag are reset after a failure too; it
  // is rethrown at the end for whoever awaits save().
  std::exception_ptr failure;
  try {
    co_await save(text);
  } catch (...) {
    failure = std::current_exception();
  }
  if (self) {
    if (!failure) self->m_lastSaved = self->m_field->toPlainText().trimmed();
    // The notes keep what was typed; a failed save must not look saved.
    setFieldUnsaved(self->m_field, failure != nullptr);
    // Flag and button are released together, mirroring save(); if the flag stayed set, each later
    // save would return without storing anything.
    self->m_saving = false;
    self->m_saveButton->setEnabled(true);
  }
  if (failure) std::rethrow_exception(failure);
}

CharacterEmptyState::CharacterEmptyState(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("character-empty-state"));
  auto* layout = new QVBoxLayout(this);
  // This stretch and the one at the end share the spare height equally, which keeps the content
  // centred vertically.
  layout->addStretch(1);
  auto* icon = new QLabel;
  icon->setPixmap(ZelkIcons::icon(QStringLiteral("person_outline"), ZelkThemeContext::palette().textMuted, 44)
                      .pixmap(44, 44));
  layout->addWidget(icon, 0, Qt::AlignHCenter);
  layout->addWidget(themedText(QStringLiteral("No Character Selected"), 18, QFont::DemiBold), 0, Qt::AlignHCenter);
  layout->addWidget(themedText(QStringLiteral("Select a character from Explorer to open the workspace."), 12,
                               QFont::Normal, secondaryText),
                    0, Qt::AlignHCenter);
  layout->addStretch(1);
}

// Makes a card with a title and one wrapped line. The card carries `objectName` and the line the
// same name with "-text" added, so each can be found separately. The card is returned without
// being given a parent, so the caller has to place it.
QWidget* characterSectionNote(const QString& title, const QString& line, const QString& objectName) {
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  layout->addWidget(themedText(title, 16, QFont::DemiBold));
  ThemedLabel* note = themedText(line, 12, QFont::Normal, secondaryText);
  note->setObjectName(objectName + QStringLiteral("-text"));
  note->setWordWrap(true);
  layout->addWidget(note);
  auto* card = new ZelkCard(body);
  card->setObjectName(objectName);
  return card;
}

}  // namespace zelk
