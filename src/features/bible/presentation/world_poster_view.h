#pragma once
// What the lore, faction and era posters share: a BlueprintPoster over the
// poster document kept under the entity's id, rebuilt never and refreshed in
// place when the document changes, with the kit's three edits. Until the
// document is read the poster shows the empty document.
#include "features/poster/domain/poster_document.h"
#include "features/poster/presentation/poster_blueprint.h"

#include <QWidget>

#include <memory>

namespace zelk {

class BlueprintPoster;
class PosterActions;
class ProviderContainer;
class ProviderWatcher;

class WorldPosterView : public QWidget {
  Q_OBJECT

 public:
  ~WorldPosterView() override;

  BlueprintPoster* poster() const { return m_poster; }
  const QString& documentId() const { return m_documentId; }

 protected:
  WorldPosterView(ProviderContainer& providers, QString documentId, QWidget* parent);

  // Builds the poster; called once by the subclass's constructor.
  void start(const PosterBlueprint& blueprint, const QString& title);
  // The document drawn for the stored one.
  virtual PosterDocument drawn(const PosterDocument& stored) const { return stored; }

  ProviderContainer& providers() const { return m_providers; }

 private:
  void refresh();
  PosterDocument current();

  ProviderContainer& m_providers;
  QString m_documentId;
  ProviderWatcher* m_watcher;
  std::shared_ptr<PosterActions> m_actions;
  BlueprintPoster* m_poster = nullptr;
};

}  // namespace zelk
