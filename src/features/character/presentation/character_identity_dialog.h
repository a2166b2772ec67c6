#pragma once
// "Edit Character Identity": ten fields filled from the character once,
// answered with a draft of what was typed, or none.
#include "features/character/domain/character_identity_draft.h"

#include <QDialog>

#include <optional>
#include <qcoro/qcorotask.h>

class QLineEdit;
class QPlainTextEdit;

namespace zelk {

// The texts of the dialog's ten fields, as typed.
struct CharacterIdentityTexts {
  QString name, alias, age, height, gender, hair, eyes, voice, biography, personality;
};

// Age: the trimmed text as a whole decimal number; height: the trimmed text
// as a finite decimal number with a point (an exponent allowed). Anything
// else is no value.
CharacterIdentityDraft characterIdentityDraftOf(const CharacterIdentityTexts& texts);

class CharacterIdentityEditDialog final : public QDialog {
  Q_OBJECT

 public:
  CharacterIdentityEditDialog(const CharacterModel& character, QWidget* parent = nullptr);

  CharacterIdentityTexts texts() const;
  // Set once Save closed the dialog.
  const std::optional<CharacterIdentityDraft>& draft() const { return m_draft; }

 private:
  void save();

  QLineEdit* m_name;
  QLineEdit* m_alias;
  QLineEdit* m_age;
  QLineEdit* m_height;
  QLineEdit* m_gender;
  QLineEdit* m_hair;
  QLineEdit* m_eyes;
  QLineEdit* m_voice;
  QPlainTextEdit* m_biography;
  QPlainTextEdit* m_personality;
  std::optional<CharacterIdentityDraft> m_draft;
};

// Opens the dialog over `context`'s window; none when closed without Save.
QCoro::Task<std::optional<CharacterIdentityDraft>> showCharacterIdentityEditDialog(QWidget* context,
                                                                                   CharacterModel character);

}  // namespace zelk
