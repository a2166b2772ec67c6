#pragma once
// An open project with factions, eras and pictures, and a window with a
// notice host for the worldbuilding posters and their picture slots.
#include "assets/assets_fixture.h"
#include "features/bible/presentation/world_poster_view.h"
#include "features/poster/presentation/blueprint_poster.h"
#include "features/poster/presentation/poster_stack.h"
#include "features/poster/presentation/poster_text.h"
#include "projects/screen_window.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace zelk::testing {

class WorldPosterProjectTest : public AssetsProjectTest {
 protected:
  void TearDown() override {
    screen.reset();
    drainEvents();
    AssetsProjectTest::TearDown();
  }

  void addFaction(const QString& id, const QString& name = QStringLiteral("Salt Guild")) {
    session->database().execute(
        QStringLiteral("INSERT INTO factions (asset_id, project_id, name, description, ideology, status, "
                       "headquarters) VALUES (?, ?, ?, 'Harbour traders', 'Trade binds', 'active', 'Saltspire')"),
        {id, projectId(), name});
  }
  void addEra(const QString& id, const QString& name, int order) {
    session->database().execute(
        QStringLiteral("INSERT INTO timeline_eras (id, project_id, name, order_index) VALUES (?, ?, ?, ?)"),
        {id, projectId(), name, order});
  }
  QString posterFile(const QString& id) const {
    return package->assetsDirectory() + QStringLiteral("/asset_posters/") + id + QStringLiteral("/poster.json");
  }

  template <typename Screen>
  Screen* show(Screen* screen) {
    this->screen = std::make_unique<ScreenWindow>(QSize(1200, 800));
    return this->screen->show(screen);
  }

  // A text of the poster, by its document key.
  static PosterText* text(WorldPosterView* view, const QString& key) {
    return view->poster()->stack()->findChild<PosterText*>(QStringLiteral("poster-text-") + key);
  }
  // Edits a poster text as the user does: typed over, committed by Return.
  static void type(PosterText* field, const QString& value) {
    field->startEditing();
    if (auto* line = qobject_cast<QLineEdit*>(field->editor())) {
      line->setText(value);
    } else {
      qobject_cast<QPlainTextEdit*>(field->editor())->setPlainText(value);
    }
    QTest::keyClick(field->editor(), Qt::Key_Return);
  }

  std::unique_ptr<ScreenWindow> screen;
};

}  // namespace zelk::testing
