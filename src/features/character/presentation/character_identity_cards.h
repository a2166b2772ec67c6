#pragma once
// The cards that show and edit who a character is. They show what they are
// given and report what the user does through the actions they are given;
// the workspace screen turns those into commands.
#include "features/character/domain/character_model.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace zelk {

class ProviderContainer;
class ProviderWatcher;

struct CharacterIdentityCardTexts {
  QString displayName;
  QString alias;
  QString ageText;
  QString heightText;
  QString hair;
  QString eyes;
  QString voice;
  QString biography;
  QString personality;
  QString gender;
};

// "—" for no age, the whole number otherwise.
QString characterAgeText(const std::optional<qint64>& age);
// "—" for no height, else its shortest round-trip form and " cm" ("180.0 cm").
QString characterHeightText(const std::optional<double>& height);
CharacterIdentityCardTexts characterIdentityCardTexts(const CharacterModel& character);
// The trimmed biography, else the trimmed personality, else the prompt.
QString characterConcept(const QString& biography, const QString& personality);

// The card form, or with `designSheet` the one-row design-sheet form.
class CharacterIdentityCard final : public QWidget {
  Q_OBJECT
 public:
  CharacterIdentityCard(CharacterIdentityCardTexts texts, bool designSheet, std::function<void()> edit,
                        QWidget* parent = nullptr);
};

// The five lock switches: face, hair, body, colour, outfit. A switch shows
// the value it was given until the stored profile is read again.
class IdentityPreservationCard final : public QWidget {
  Q_OBJECT
 public:
  using Actions = std::array<std::function<void(bool)>, 5>;
  IdentityPreservationCard(std::array<bool, 5> locks, Actions actions, QWidget* parent = nullptr);
};

// What the scope card lists: the layer badges and the source rows.
struct CharacterScopeSummary {
  QStringList badges;
  QStringList rows;
};
CharacterScopeSummary characterScopeSummary(const CharacterScopeStates& states);

class CharacterScopeStatusCard final : public QWidget {
  Q_OBJECT
 public:
  CharacterScopeStatusCard(ProviderContainer& providers, QString characterId, QWidget* parent = nullptr);

 private:
  void refresh();

  ProviderWatcher* m_watcher;
  QString m_characterId;
  QWidget* m_body = nullptr;
};

// Keeps what the user typed when new notes arrive, follows them otherwise,
// and saves one at a time.
class CharacterPrivateNotesCard final : public QWidget {
  Q_OBJECT
 public:
  using Save = std::function<QCoro::Task<void>(QString notes)>;
  CharacterPrivateNotesCard(QString notes, Save save, QWidget* parent = nullptr);

  void setNotes(const QString& notes);
  // Shows notes a save failed to store, marked as not saved; new notes
  // arriving leave them, as they leave what is typed.
  void showUnsaved(const QString& notes);
  const QString& lastSaved() const { return m_lastSaved; }
  bool isSaving() const { return m_saving; }
  // Runs the save; a failure is passed on once the card is ready again.
  QCoro::Task<void> save();

 private:
  static QCoro::Task<void> saveIn(QPointer<CharacterPrivateNotesCard> self, Save save, QString text);

  QPlainTextEdit* m_field;
  QPushButton* m_saveButton;
  Save m_save;
  QString m_lastSaved;
  bool m_saving = false;
};

class CharacterEmptyState final : public QWidget {
  Q_OBJECT
 public:
  explicit CharacterEmptyState(QWidget* parent = nullptr);
};

// A plain card naming a section whose content is not part of this
// workspace yet, or has no data of its own for characters.
QWidget* characterSectionNote(const QString& title, const QString& text, const QString& objectName);

}  // namespace zelk
