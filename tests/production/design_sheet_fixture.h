/*
 * Sets up a project with a fixed time and one window in which a test shows one view at a time. The
 * constructor fills the provider container with the project paths, session manager, save timers
 * and clock, and prepares the window. A test then seeds its rows, calls `show()` and looks widgets
 * up by object name.
 */
#pragma once
// An open project whose clock stands still, with a window that hosts
// notices, for the weapon and wardrobe sheets and boards.
#include "core/time/project_clock_provider.h"
#include "design_system/notice_host.h"
#include "design_system/zelk_notice.h"
#include "features/poster/presentation/poster_text.h"
#include "production_fixture.h"
#include "support/async/wait_until.h"
#include "support/fake_clock.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

namespace zelk::testing {

// Types `text` over the value of `field` and presses Return.
inline void commitText(PosterText* field, const QString& text) {
  field->startEditing();
  // The editor exists once editing has started and may be a one-line or a multi-line widget.
  // Return goes to the editor itself in both cases.
  if (auto* line = qobject_cast<QLineEdit*>(field->editor())) {
    line->setText(text);
    QTest::keyClick(line, Qt::Key_Return);
  } else if (auto* lines = qobject_cast<QPlainTextEdit*>(field->editor())) {
    lines->setPlainText(text);
    QTest::keyClick(lines, Qt::Key_Return);
  }
  drainEvents();
}

class DesignSheetTest : public ProductionTest {
 protected:
  DesignSheetTest() {
    ProjectSessionManager::Setup sessions = setup();
    sessions.registerCommandTypes = registerAppCommandTypes;
    container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        projectPathsProvider.overrideWithValue(ProjectPaths::withRoot(root())),
        projectSessionManagerProvider.overrideWithValue(std::make_shared<ProjectSessionManager>(sessions)),
        layoutSaveTimerSourceProvider.overrideWithValue(&saveTimers),
        projectClockProvider.overrideWithValue(static_cast<const Clock*>(&clock))});
    // The window owns the host, and `notice()` finds it again through the window.
    new NoticeHost(&window);
    auto* layout = new QVBoxLayout(&window);
    // Without margins a view is as wide as the window, so a test can aim at an exact width such as
    // 999 or 1000.
    layout->setContentsMargins(0, 0, 0, 0);
  }
  void TearDown() override {
    // The view goes first because screens are built on a reference to the container, which the
    // base class may take down next.
    delete shown;
    shown = nullptr;
    ProductionTest::TearDown();
  }

  // `view` alone in the window, at `size`.
  template <typename T>
  T* show(T* view, QSize size = {1400, 900}) {
    // The former view is deleted before the new one is added, so a lookup by name cannot hit a
    // leftover widget. The fixture owns what it shows.
    delete shown;
    shown = view;
    window.layout()->addWidget(view);
    window.resize(size);
    window.show();
    drainEvents();
    return view;
  }
  template <typename T = QWidget>
  T* find(const QString& name) const {
    return window.findChild<T*>(name);
  }
  QString notice() const {
    ZelkNotice* current = NoticeHost::of(&window)->current();
    return current == nullptr ? QString() : current->findChild<QLabel*>()->text();
  }
  // A weapon needs a row in the assets and one in the weapons table under the same id. The weight
  // is left out, so it counts as absent.
  void weaponRow(const QString& id, const QString& name) {
    asset(id, name, QStringLiteral("weapon"));
    seed(QStringLiteral("INSERT INTO weapons (asset_id, project_id, name, weapon_type, description, length_mm) "
                        "VALUES (?, ?, ?, 'Sword', 'Old concept', 900)"),
         {id, projectId(), name});
  }
  void wardrobeRow(const QString& id, const QString& name) {
    asset(id, name, QStringLiteral("wardrobe"));
    seed(QStringLiteral("INSERT INTO wardrobes (asset_id, project_id, name, category, style, description) "
                        "VALUES (?, ?, ?, 'Coat', 'Court', 'Old concept')"),
         {id, projectId(), name});
  }
  static void commit(PosterText* field, const QString& text) { commitText(field, text); }

  FakeClock clock{DateTime::localFromFields(2026, 5, 4, 10, 30)};
  QWidget window;
  QWidget* shown = nullptr;
};

}  // namespace zelk::testing
