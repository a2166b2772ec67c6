// The story workspace over a sample novel: the wide, compact and narrow
// writer, the draft recovery panel, the save error banner and focus mode.
#include "core/errors.h"
#include "core/persistence/durable_draft_journal.h"
#include "core/platform/file_system.h"
#include "core/time/clock.h"
#include "database/project/project_database.h"
#include "features/story/data/story_repository_impl.h"
#include "features/story/presentation/story_workspace_screen.h"
#include "shell/shell_tour_fixture.h"
#include "support/async/blocking_wait.h"
#include "support/async/fake_timer_source.h"
#include "support/tour/tour_scenes.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace zelk::testing {
namespace {

using namespace std::chrono_literals;

struct StoryTour : TourFixture {
  QTemporaryDir dir;
  SystemClock clock;
  FakeTimerSource timers;
  ProjectDatabase database{dir.path() + QStringLiteral("/project.db")};
  int journals = 0;

  StoryTour() {
    auto exec = [this](const QString& sql, const std::vector<sql::SqlValue>& params) { database.execute(sql, params); };
    exec(QStringLiteral("INSERT INTO stories (asset_id, project_id, title, synopsis, genre) VALUES "
                        "('novel', 'p1', 'Lintang Senja di Pelabuhan Garam', '', 'Fantasi')"),
         {});
    const char* const chapters[][2] = {{"ch1", "Bab 1 — Kabut Pagi"}, {"ch2", "Bab 2 — Jalan Garam"},
                                       {"ch3", "Bab 3 — Menara Suar"}};
    int order = 0;
    for (const auto& [id, title] : chapters) {
      exec(QStringLiteral("INSERT INTO story_chapters (id, story_id, title, chapter_number, sort_order) "
                          "VALUES (?, 'novel', ?, ?, ?)"),
           {QString::fromUtf8(id), QString::fromUtf8(title), order + 1, order});
      ++order;
    }
    const char* const scenes[][3] = {{"sc1", "ch1", "Ilse tiba di dermaga"},
                                     {"sc2", "ch1", "Pedagang lentera"},
                                     {"sc3", "ch2", "Karavan di tengah badai"},
                                     {"sc4", "ch3", "Cahaya yang padam"}};
    order = 0;
    for (const auto& [id, chapter, title] : scenes) {
      exec(QStringLiteral("INSERT INTO story_scenes (id, story_id, chapter_id, title, scene_number, sort_order, "
                          "created_at, updated_at) VALUES (?, 'novel', ?, ?, 1, ?, 0, 0)"),
           {QString::fromUtf8(id), QString::fromUtf8(chapter), QString::fromUtf8(title), order++});
    }
    repository()->saveSceneDraft(
        QStringLiteral("sc1"),
        QStringLiteral("Kabut masih menggantung di atas dermaga ketika Ilse Varn turun dari perahu. Bau garam dan "
                       "tali basah memenuhi udara.\n\nDi ujung jalan, lentera-lentera pedagang mulai dinyalakan "
                       "satu per satu, seolah menyambut seseorang yang sudah lama ditunggu."));
  }

  std::shared_ptr<StoryRepositoryImpl> repository() {
    return std::make_shared<StoryRepositoryImpl>(database, QStringLiteral("p1"), clock);
  }

  // Each screen closes its journal when it goes, so each gets its own.
  std::shared_ptr<DurableDraftJournal> journal() {
    return std::make_shared<DurableDraftJournal>(dir.path() + QStringLiteral("/journal-%1").arg(++journals));
  }

  StoryWorkspaceInputs inputs() {
    StoryWorkspaceInputs in;
    in.storyId = QStringLiteral("novel");
    in.repository = repository();
    in.draftJournal = journal();
    in.timers = &timers;
    in.clock = &clock;
    in.createChapter = [](int, const QString&) { return QString(); };
    in.createScene = [](const QString&, int, const QString&) { return QString(); };
    return in;
  }
};

QCoro::Task<void> failingSave(QString, QString) {
  throw StateError(QStringLiteral("database or disk is full"));
  co_return;
}

bool sceneSelected(QWidget* root) {
  auto* screen = root->findChild<StoryWorkspaceScreen*>();
  return screen != nullptr && screen->selectedSceneId().has_value();
}

TourScene writer(StoryTour& tour, const char* name, QSize size) {
  return {QString::fromLatin1(name), [&tour, size] { return inFrame(new StoryWorkspaceScreen(tour.inputs()), size); },
          sceneSelected};
}

std::vector<TourScene> storyScenes(StoryTour& tour) {
  return {
      writer(tour, "workspace-centre-story-wide", QSize(1360, 820)),
      writer(tour, "workspace-centre-story-compact", QSize(1000, 700)),
      writer(tour, "workspace-centre-story-narrow", QSize(620, 900)),
      {"workspace-centre-story-recovery",
       [&tour] {
         StoryWorkspaceInputs in = tour.inputs();
         blockingWait(in.draftJournal->stage(QStringLiteral("sc2"),
                                             QStringLiteral("Pedagang itu menatap lentera di tangan Ilse terlalu lama.")));
         fs::writeFileSynced(in.draftJournal->folder() + QStringLiteral("/sc9.json"), QByteArray("{\"scene"));
         return inFrame(new StoryWorkspaceScreen(std::move(in)), QSize(1360, 820));
       },
       [](QWidget* root) {
         auto* screen = root->findChild<StoryWorkspaceScreen*>();
         return sceneSelected(root) && screen->pendingDrafts().size() == 2;
       }},
      {"workspace-centre-story-error-banner",
       [&tour] {
         StoryWorkspaceInputs in = tour.inputs();
         in.saveDraft = failingSave;
         return inFrame(new StoryWorkspaceScreen(std::move(in)), QSize(1360, 820));
       },
       [&tour](QWidget* root) {
         if (!sceneSelected(root)) return false;
         auto* editor = root->findChild<QPlainTextEdit*>(QStringLiteral("scene-draft-editor"));
         if (!editor->toPlainText().endsWith(QStringLiteral("Ombak."))) {
           editor->moveCursor(QTextCursor::End);
           QTest::keyClicks(editor, QStringLiteral(" Ombak."));
         }
         tour.timers.advance(1500ms);
         return root->findChild<QWidget*>(QStringLiteral("autosave_error_banner"))->isVisible();
       }},
      {"workspace-centre-story-cast",
       [&tour] {
         StoryWorkspaceInputs in = tour.inputs();
         in.section = QStringLiteral("Cast");
         in.onOpenCharacter = [](const QString&) {};
         in.loadCast = [](QString storyId) -> QCoro::Task<std::vector<StoryCastEntry>> {
           std::vector<StoryCastEntry> cast;
           cast.push_back({QStringLiteral("ilse"), QStringLiteral("Ilse Varn"),
                           NarrativeAssignment(storyId, QStringLiteral("ilse"), {NarrativeRole::protagonist},
                                               NarrativeImportance::major),
                           QStringLiteral("Pengintai jalan garam yang kembali ke pelabuhan setelah sepuluh tahun."),
                           QStringLiteral("Waspada, keras kepala, diam-diam setia")});
           cast.push_back({QStringLiteral("orren"), QStringLiteral("Orren Dal"),
                           NarrativeAssignment(storyId, QStringLiteral("orren"),
                                               {NarrativeRole::antagonist, NarrativeRole::supporting},
                                               NarrativeImportance::supporting),
                           QStringLiteral("Kepala serikat garam."), QString()});
           cast.push_back({QStringLiteral("wren"), QStringLiteral("Wren"),
                           NarrativeAssignment(storyId, QStringLiteral("wren")), QString(), QString()});
           co_return cast;
         };
         return inFrame(new StoryWorkspaceScreen(std::move(in)), QSize(1000, 700));
       },
       [](QWidget* root) {
         auto* screen = root->findChild<StoryWorkspaceScreen*>();
         return screen != nullptr && screen->cast().has_value();
       }},
      {"workspace-centre-story-focus",
       [&tour] { return inFrame(new StoryWorkspaceScreen(tour.inputs()), QSize(1360, 820)); },
       [](QWidget* root) {
         if (!sceneSelected(root)) return false;
         auto* screen = root->findChild<StoryWorkspaceScreen*>();
         if (!screen->isFocusActive()) root->findChild<QPushButton*>(QStringLiteral("focus_toggle"))->click();
         return screen->isFocusActive();
       }},
  };
}

const TourScenes<StoryTour> kStory("story", storyScenes);

}  // namespace
}  // namespace zelk::testing
