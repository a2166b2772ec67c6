#pragma once
// The "Overview" page of a character: a one-page design sheet on the poster
// kit. CharacterPoster draws what it is given and reports each edit through
// its callbacks; CharacterPosterView reads the poster document and routes
// the edits: core fields become identity commands, poster texts and images
// go to the poster store, the portrait is the asset's thumbnail.
#include "features/character/domain/character_model.h"
#include "features/character/domain/character_poster_field.h"
#include "features/poster/domain/poster_document.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelk {

class NoticeHost;
class PosterActions;
class PosterCanvas;
class PosterStack;
class ProviderContainer;
class ProviderWatcher;

struct CharacterPosterData {
  QString name;
  QString alias;
  QString ageText;
  QString heightText;
  QString conceptText;
  std::optional<QString> portraitPath;
  PosterDocument document;

  static CharacterPosterData of(const CharacterModel& character, std::optional<QString> portraitPath,
                                PosterDocument document);
  bool operator==(const CharacterPosterData&) const = default;
};

class CharacterPoster final : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kDesignWidth = 1536;
  static constexpr double kDesignHeight = 1024;
  // The portrait: tapped and cleared through the host, never the document.
  static inline const QString kPortraitSlot = QStringLiteral("portrait");
  // The document's image slots this sheet draws, in reading order.
  static const std::vector<QString>& imageSlots();

  struct Callbacks {
    std::function<void(CharacterPosterField, const QString&)> coreChanged;
    std::function<void(const QString& key, const QString& text)> fieldChanged;
    std::function<void(const QString& slot)> pickImage;
    std::function<void(const QString& slot)> clearImage;
    std::function<void()> editIdentity;
  };

  CharacterPoster(CharacterPosterData data, Callbacks callbacks, QWidget* parent = nullptr);

  const CharacterPosterData& data() const { return m_data; }
  // Shows new data in place; a text being edited keeps what was typed.
  void setData(CharacterPosterData data);
  PosterCanvas* canvas() const { return m_canvas; }
  PosterStack* stack() const;

 private:
  friend struct CharacterPosterBuilder;

  CharacterPosterData m_data;
  Callbacks m_callbacks;
  PosterCanvas* m_canvas = nullptr;
  std::vector<std::function<void(const CharacterPosterData&)>> m_refreshers;
};

class CharacterPosterView final : public QWidget {
  Q_OBJECT

 public:
  CharacterPosterView(ProviderContainer& providers, CharacterModel character, std::optional<QString> portraitPath,
                      std::function<void()> pickPortrait, std::function<void()> editIdentity,
                      QWidget* parent = nullptr);
  ~CharacterPosterView() override;

  // The host's newer character and portrait.
  void setCharacter(CharacterModel character, std::optional<QString> portraitPath);
  CharacterPoster* poster() const { return m_poster; }

  QCoro::Task<void> saveCore(CharacterPosterField field, QString text);
  QCoro::Task<void> clearPortrait();

 private:
  static QCoro::Task<void> saveCoreIn(QPointer<CharacterPosterView> self, ProviderContainer* providers,
                                      CharacterModel character, CharacterPosterField field, QString text);
  static QCoro::Task<void> clearPortraitIn(QPointer<CharacterPosterView> self, ProviderContainer* providers,
                                           QString assetId);
  void refresh();
  void notice(const QString& text) const;

  ProviderContainer& m_providers;
  ProviderWatcher* m_watcher;
  CharacterModel m_character;
  std::optional<QString> m_portrait;
  std::function<void()> m_pickPortrait;
  std::function<void()> m_editIdentity;
  std::shared_ptr<PosterActions> m_actions;
  PosterDocument m_document;
  CharacterPoster* m_poster = nullptr;
};

}  // namespace zelk
