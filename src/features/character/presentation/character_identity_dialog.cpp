#include "features/character/presentation/character_identity_dialog.h"

#include "core/json/json.h"
#include "core/platform/modal_dialog.h"
#include "design_system/zelk_qt_style.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace zelk {

namespace {

QLineEdit* lineField(const QString& label, const QString& text, const QString& name) {
  auto* field = new QLineEdit(text);
  field->setPlaceholderText(label);
  field->setAccessibleName(label);
  field->setObjectName(name);
  return field;
}

QPlainTextEdit* textField(const QString& label, const QString& text, const QString& name) {
  auto* field = new QPlainTextEdit(text);
  field->setPlaceholderText(label);
  field->setAccessibleName(label);
  field->setObjectName(name);
  field->setTabChangesFocus(true);
  const int line = QFontMetrics(field->font()).lineSpacing();
  field->setFixedHeight(line * 3 + 16);
  return field;
}

// A field with its label above it, inside the field's own column.
QWidget* labelled(const QString& label, QWidget* field) {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  auto* caption = new QLabel(label);
  setTextRole(caption, ZelkTextRole::labelMedium);
  caption->setBuddy(field);
  column->addWidget(caption);
  column->addWidget(field);
  return box;
}

QWidget* sideBySide(QWidget* left, QWidget* right) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  layout->addWidget(left, 1);
  layout->addWidget(right, 1);
  return row;
}

}  // namespace

CharacterIdentityDraft characterIdentityDraftOf(const CharacterIdentityTexts& texts) {
  CharacterIdentityDraft draft;
  draft.name = texts.name;
  draft.alias = texts.alias;
  bool ok = false;
  const qint64 age = texts.age.trimmed().toLongLong(&ok, 10);
  if (ok) draft.age = age;
  const double height = texts.height.trimmed().toDouble(&ok);
  if (ok && std::isfinite(height)) draft.height = height;
  draft.gender = texts.gender;
  draft.hair = texts.hair;
  draft.eyes = texts.eyes;
  draft.voice = texts.voice;
  draft.biography = texts.biography;
  draft.personality = texts.personality;
  return draft;
}

CharacterIdentityEditDialog::CharacterIdentityEditDialog(const CharacterModel& character, QWidget* parent)
    : QDialog(parent),
      m_name(lineField(QStringLiteral("Name"), character.displayName, QStringLiteral("identity-name"))),
      m_alias(lineField(QStringLiteral("Alias"), character.alias, QStringLiteral("identity-alias"))),
      m_age(lineField(QStringLiteral("Age"), character.age ? QString::number(*character.age) : QString(),
                      QStringLiteral("identity-age"))),
      m_height(lineField(QStringLiteral("Height (cm)"),
                         character.heightCm ? toQString(formatDouble(*character.heightCm)) : QString(),
                         QStringLiteral("identity-height"))),
      m_gender(lineField(QStringLiteral("Gender"), character.gender, QStringLiteral("identity-gender"))),
      m_hair(lineField(QStringLiteral("Hair"), character.hair, QStringLiteral("identity-hair"))),
      m_eyes(lineField(QStringLiteral("Eyes"), character.eyes, QStringLiteral("identity-eyes"))),
      m_voice(lineField(QStringLiteral("Voice"), character.voice, QStringLiteral("identity-voice"))),
      m_biography(textField(QStringLiteral("Biography"), character.biography, QStringLiteral("identity-biography"))),
      m_personality(
          textField(QStringLiteral("Personality"), character.personality, QStringLiteral("identity-personality"))) {
  setObjectName(QStringLiteral("character-identity-dialog"));
  setWindowTitle(QStringLiteral("Edit Character Identity"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 16, 20, 12);
  layout->setSpacing(12);
  auto* title = new QLabel(QStringLiteral("Edit Character Identity"));
  setTextRole(title, ZelkTextRole::titleLarge);
  layout->addWidget(title);

  auto* content = new QWidget;
  content->setFixedWidth(420);
  auto* fields = new QVBoxLayout(content);
  fields->setContentsMargins(0, 0, 0, 0);
  fields->setSpacing(10);
  fields->addWidget(labelled(QStringLiteral("Name"), m_name));
  fields->addWidget(labelled(QStringLiteral("Alias"), m_alias));
  fields->addWidget(sideBySide(labelled(QStringLiteral("Age"), m_age), labelled(QStringLiteral("Height (cm)"), m_height)));
  fields->addWidget(labelled(QStringLiteral("Gender"), m_gender));
  fields->addWidget(sideBySide(labelled(QStringLiteral("Hair"), m_hair), labelled(QStringLiteral("Eyes"), m_eyes)));
  fields->addWidget(labelled(QStringLiteral("Voice"), m_voice));
  fields->addWidget(labelled(QStringLiteral("Biography"), m_biography));
  fields->addWidget(labelled(QStringLiteral("Personality"), m_personality));
  auto* scroll = new QScrollArea;
  scroll->setWidget(content);
  scroll->setWidgetResizable(false);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFixedWidth(420 + 16);
  scroll->setMinimumHeight(qMin(content->sizeHint().height(), 520));
  layout->addWidget(scroll, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  cancel->setObjectName(QStringLiteral("identity-cancel"));
  setButtonVariant(cancel, QStringLiteral("text"));
  auto* save = new QPushButton(QStringLiteral("Save"));
  save->setObjectName(QStringLiteral("identity-save"));
  setButtonVariant(save, QStringLiteral("filled"));
  for (QPushButton* button : {cancel, save}) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  buttons->addWidget(cancel);
  buttons->addWidget(save);
  layout->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(save, &QPushButton::clicked, this, &CharacterIdentityEditDialog::save);
  m_name->setFocus();
}

CharacterIdentityTexts CharacterIdentityEditDialog::texts() const {
  return CharacterIdentityTexts{m_name->text(),  m_alias->text(), m_age->text(),   m_height->text(),
                                m_gender->text(), m_hair->text(),  m_eyes->text(),  m_voice->text(),
                                m_biography->toPlainText(), m_personality->toPlainText()};
}

void CharacterIdentityEditDialog::save() {
  if (m_name->text().trimmed().isEmpty()) return;
  m_draft = characterIdentityDraftOf(texts());
  accept();
}

QCoro::Task<std::optional<CharacterIdentityDraft>> showCharacterIdentityEditDialog(QWidget* context,
                                                                                   CharacterModel character) {
  auto* dialog = new CharacterIdentityEditDialog(character, context != nullptr ? context->window() : nullptr);
  using Draft = std::optional<CharacterIdentityDraft>;
  const SharedFuture<Draft> closed = dialogAnswer<Draft>(
      dialog, [dialog](int result) { return result == QDialog::Accepted ? dialog->draft() : std::nullopt; },
      std::nullopt);
  dialog->findChild<QLineEdit*>(QStringLiteral("identity-name"))->setFocus();
  co_return co_await closed;
}

}  // namespace zelk
