#pragma once
// A poster page drawn from a blueprint: each panel at its rectangle of the
// design canvas with its title and block, the whole page scaled to fit the
// view and centred. Text fields report their text when editing ends.
#include "features/projects/presentation/poster/poster_blueprint.h"
#include "features/poster/domain/poster_document.h"

#include <QMap>
#include <QWidget>

#include <functional>

class QGraphicsScene;
class QGraphicsView;

namespace zelk {

class BlueprintPoster final : public QWidget {
  Q_OBJECT

 public:
  struct Handlers {
    std::function<void(const QString& key, const QString& text)> fieldChanged;
    std::function<void(const QString& slot)> pickImage;
    std::function<void(const QString& slot)> clearImage;
  };

  BlueprintPoster(const PosterBlueprint& blueprint, const QString& title, const PosterDocument& document,
                  Handlers handlers, QWidget* parent = nullptr);

  // Shows a changed document; a field being edited keeps what was typed.
  void setDocument(const PosterDocument& document);
  // The page at design size, before scaling.
  QWidget* page() const { return m_page; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* buildBlock(const PosterBlock& block);
  QWidget* buildIdentity(const PosterIdentityBlock& block);
  QWidget* buildNotes(const PosterNotesBlock& block);
  QWidget* buildSlots(const PosterSlotsBlock& block);
  void fitPage();
  void restyle();

  QString m_title;
  PosterDocument m_document;
  Handlers m_handlers;
  QSizeF m_designSize;
  QWidget* m_page;
  QGraphicsScene* m_scene;
  QGraphicsView* m_view;
  // Editors by field key, to show a new document.
  QMap<QString, QWidget*> m_editors;
  QMap<QString, QWidget*> m_slotHolders;
};

}  // namespace zelk
