#pragma once
// The centre pane while a character is selected: its design sheet and the
// section the workspace tabs chose, over the character, its identity
// profile and its portrait. It runs the portrait import and the identity
// edit; lock switches and the notes save become identity updates.
#include "features/character/domain/character_model.h"

#include <QFrame>
#include <QPointer>

#include <optional>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace zelk {

class ProviderContainer;
class ProviderWatcher;
class CharacterPrivateNotesCard;
class CharacterPosterView;

class CharacterWorkspaceScreen final : public QFrame {
  Q_OBJECT
 public:
  static constexpr double kWideWidth = 820.0;
  static bool isWideWidth(double paneWidth) { return paneWidth >= kWideWidth; }

  CharacterWorkspaceScreen(ProviderContainer& providers, QString assetId, QString section,
                           QWidget* parent = nullptr);

  const QString& section() const { return m_section; }
  bool isWide() const { return m_wide; }

  QCoro::Task<void> importPortrait();
  QCoro::Task<void> editIdentity();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  static QCoro::Task<void> importIn(QPointer<CharacterWorkspaceScreen> self, ProviderContainer* providers,
                                    QString assetId);
  static QCoro::Task<void> editIn(QPointer<CharacterWorkspaceScreen> self, ProviderContainer* providers,
                                  CharacterModel character);
  static QCoro::Task<void> updateIn(QPointer<CharacterWorkspaceScreen> self, ProviderContainer* providers,
                                    CharacterIdentityProfile profile);
  static QCoro::Task<void> saveNotesIn(QPointer<CharacterWorkspaceScreen> self, ProviderContainer* providers,
                                       CharacterIdentityProfile profile);
  void refresh();
  void rebuild();
  QWidget* buildSection();
  QWidget* designSheet(bool withReferences);
  QWidget* identityCard(bool designSheet);
  QWidget* portraitCard();
  QWidget* traitRow();
  QWidget* portraitAndIdentity();
  void updateProfile(CharacterIdentityProfile profile);
  void notice(const QString& text);
  void guardUnread(QWidget* card) const;

  ProviderContainer& m_providers;
  ProviderWatcher* m_watcher;
  QString m_assetId;
  QString m_section;
  QVBoxLayout* m_layout;
  QWidget* m_content = nullptr;
  CharacterPrivateNotesCard* m_notes = nullptr;
  CharacterPosterView* m_poster = nullptr;
  std::optional<CharacterModel> m_character;
  CharacterIdentityProfile m_profile;
  // The profile's read failed: m_profile is a stand-in, and the cards that
  // would save it over the stored one take no change.
  bool m_profileUnread = false;
  std::optional<QString> m_portrait;
  bool m_wide = false;
  QString m_shownKey;
};

}  // namespace zelk
