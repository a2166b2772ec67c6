// A scene of 50,000 words in the story workspace, as the writer has it: the
// screen at 1360x820 with its draft journal, the scene's paragraphs of 20 to
// 140 words.
// - Open: from selecting the scene (another one shown) to the first frame
//   of the editor that holds it, the caret at its end. Target under 40 ms.
// - Typing: 400 keys (letters, spaces, full stops, a new paragraph now and
//   then, a correction), half at the end of the scene and half in its
//   middle, each from the key to the next frame of the editor; between keys
//   the event loop runs for 15 ms, so the autosave's timers fire as they do
//   for a typist. `key_to_frame_p99_ms` (target under 16) and the median.
// - The same two with the 50,000 words as one paragraph, as a scene pasted
//   from elsewhere may come (BM_LongParagraph*): the same targets, open
//   under 40 ms and key to frame p99 under 16 ms; the saved text of the
//   typing run is checked against what was typed.
//
// What scripts/bench-check reads:
// bench-check: BM_LongSceneOpen real_time < 40
// bench-check: BM_LongSceneTyping key_to_frame_p99_ms < 16
// bench-check: BM_LongParagraphOpen real_time < 40
// bench-check: BM_LongParagraphTyping key_to_frame_p99_ms < 16
#include "bench_support.h"
#include "core/time/clock.h"
#include "database/project/project_database.h"
#include "features/story/data/story_repository_impl.h"
#include "features/story/presentation/reading_text_edit.h"
#include "features/story/presentation/story_workspace_screen.h"
#include "project_store/persistence/durable_draft_journal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTextBlock>

#include <benchmark/benchmark.h>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

using zelk::bench::application;

constexpr int kSceneWords = 50'000;

QByteArray longSceneFill() {
  return QByteArrayLiteral(
      "INSERT INTO stories (asset_id, project_id, title) VALUES ('story-1', 'project-1', 'Saga');"
      "INSERT INTO story_chapters (id, story_id, title, chapter_number) VALUES ('chapter-1', 'story-1', 'Tide', 1);"
      "INSERT INTO story_scenes (id, story_id, chapter_id, title, scene_number, created_at, updated_at) VALUES "
      "('scene-short', 'story-1', 'chapter-1', 'Harbour', 1, 0, 0), "
      "('scene-long', 'story-1', 'chapter-1', 'The long night', 2, 0, 0);");
}

// Prose of `words` words in paragraphs of 20 to 140 words, or in one.
QString longSceneText(int words, bool oneParagraph = false) {
  static const char* const kWords[] = {
      "the",    "harbour", "lamps",  "burned", "low",     "as",      "boats",  "came",   "in",    "and",
      "keeper", "counted", "them",   "one",    "by",      "wrote",   "each",   "name",   "into",  "ledger",
      "wind",   "from",    "north",  "carried", "salt",   "over",    "quiet",  "roofs",  "while", "gulls",
      "cried",  "above",   "grey",   "water",  "nobody", "answered", "lantern", "swung", "slowly", "door"};
  QString text;
  text.reserve(words * 7);
  int written = 0;
  int paragraph = 0;
  while (written < words) {
    const int length = std::min(words - written, 20 + (paragraph * 37) % 121);
    for (int i = 0; i < length; ++i, ++written) {
      QString word = QString::fromLatin1(kWords[(written * 7 + paragraph) % std::size(kWords)]);
      if (i == 0) word[0] = word[0].toUpper();
      text += word;
      text += i + 1 == length ? QStringLiteral(".") : (i % 11 == 10 ? QStringLiteral(", ") : QStringLiteral(" "));
    }
    ++paragraph;
    if (written < words) text += oneParagraph ? QLatin1Char(' ') : QLatin1Char('\n');
  }
  return text;
}

// Counts the editor's frames that show at least `minimum` characters.
class FrameWatch final : public QObject {
 public:
  FrameWatch(zelk::ReadingTextEdit* editor, int minimum) : m_editor(editor), m_minimum(minimum) {
    editor->viewport()->installEventFilter(this);
  }
  int frames = 0;

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && m_editor->document()->characterCount() >= m_minimum) ++frames;
    return false;
  }

 private:
  zelk::ReadingTextEdit* m_editor;
  int m_minimum;
};

struct LongSceneScreen {
  zelk::bench::FilledProjectDatabase fixture;
  std::shared_ptr<zelk::StoryRepositoryImpl> repository;
  std::unique_ptr<zelk::StoryWorkspaceScreen> screen;
  zelk::ReadingTextEdit* editor = nullptr;
  int length = 0;

  bool make(bool oneParagraph = false) {
    application();
    if (!fixture.make(longSceneFill())) return false;
    repository = std::make_shared<zelk::StoryRepositoryImpl>(*fixture.database, QStringLiteral("project-1"),
                                                             zelk::SystemClock::instance());
    const QString text = longSceneText(kSceneWords, oneParagraph);
    length = static_cast<int>(text.size());
    repository->saveSceneDraft(QStringLiteral("scene-short"), QStringLiteral("The boats came in."));
    repository->saveSceneDraft(QStringLiteral("scene-long"), text);
    zelk::StoryWorkspaceInputs inputs;
    inputs.storyId = QStringLiteral("story-1");
    inputs.repository = repository;
    inputs.draftJournal =
        std::make_shared<zelk::DurableDraftJournal>(fixture.folder.filePath(QStringLiteral("draft-journal")));
    screen = std::make_unique<zelk::StoryWorkspaceScreen>(std::move(inputs));
    screen->resize(1360, 820);
    screen->show();
    while (!screen->selectedSceneId()) QApplication::processEvents();
    editor = screen->findChild<zelk::ReadingTextEdit*>(QStringLiteral("scene-draft-editor"));
    return editor != nullptr;
  }

  // Selects a scene and runs the event loop until the editor painted a
  // frame with at least `minimum` characters; milliseconds taken.
  double open(const QString& sceneId, int minimum) {
    FrameWatch watch(editor, minimum);
    QElapsedTimer timer;
    timer.start();
    screen->selectScene(sceneId, sceneId);
    while (watch.frames == 0 && timer.elapsed() < 5000) QApplication::processEvents();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
  }

  ~LongSceneScreen() {
    screen.reset();
    QApplication::processEvents();
  }
};

void idleFor(int ms) {
  QElapsedTimer idle;
  idle.start();
  while (idle.elapsed() < ms) QApplication::processEvents(QEventLoop::WaitForMoreEvents, ms);
}

void longSceneOpen(benchmark::State& state, bool oneParagraph) {
  LongSceneScreen fixture;
  if (!fixture.make(oneParagraph)) {
    state.SkipWithError("the scene was not made");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    fixture.open(QStringLiteral("scene-short"), 1);
    idleFor(50);
    state.ResumeTiming();
    const double ms = fixture.open(QStringLiteral("scene-long"), fixture.length);
    if (fixture.editor->document()->characterCount() < fixture.length) {
      state.SkipWithError("the scene did not open");
      return;
    }
    state.SetIterationTime(ms / 1000);
  }
}

void BM_LongSceneOpen(benchmark::State& state) { longSceneOpen(state, false); }
void BM_LongParagraphOpen(benchmark::State& state) { longSceneOpen(state, true); }

// The strokes: words of letters, a full stop now and then, a new paragraph
// every 80 and a correction every 50.
// What the n-th stroke puts in the text ("" for a Backspace), and its key.
std::pair<QString, int> strokeOf(int n) {
  if (n % 80 == 79) return {QStringLiteral("\n"), Qt::Key_Return};
  if (n % 50 == 49) return {QString(), Qt::Key_Backspace};
  if (n % 31 == 30) return {QStringLiteral("."), Qt::Key_Period};
  if (n % 6 == 5) return {QStringLiteral(" "), Qt::Key_Space};
  return {QString(QChar(u'a' + (n * 5) % 26)), Qt::Key_A + (n * 5) % 26};
}

void pressKey(QWidget* editor, int n) {
  const auto [typed, key] = strokeOf(n);
  const QString text = key == Qt::Key_Return ? QStringLiteral("\r") : typed;
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(editor, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(editor, &release);
}

void longSceneTyping(benchmark::State& state, bool oneParagraph) {
  LongSceneScreen fixture;
  if (!fixture.make(oneParagraph)) {
    state.SkipWithError("the scene was not made");
    return;
  }
  fixture.open(QStringLiteral("scene-long"), fixture.length);
  fixture.editor->setFocus();
  idleFor(200);
  std::vector<double> keys;
  int typedMiddle = 0;
  for (auto _ : state) {
    for (int n = 0; n < 400; ++n) {
      if (n == 200) {
        QTextCursor middle = fixture.editor->textCursor();
        middle.setPosition(fixture.editor->document()->characterCount() / 2);
        fixture.editor->setTextCursor(middle);
        typedMiddle = middle.position();
        idleFor(50);
      }
      FrameWatch watch(fixture.editor, 1);
      QElapsedTimer timer;
      timer.start();
      pressKey(fixture.editor, n);
      while (watch.frames == 0 && timer.elapsed() < 5000) QApplication::processEvents();
      keys.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
      idleFor(15);
    }
  }
  std::sort(keys.begin(), keys.end());
  const auto at = [&](double share) { return keys[std::min(keys.size() - 1, static_cast<std::size_t>(share * keys.size()))]; };
  state.counters["key_to_frame_p99_ms"] = at(0.99);
  state.counters["key_to_frame_median_ms"] = at(0.5);
  state.counters["key_to_frame_max_ms"] = keys.back();
  // What the writer typed is what is saved: the keys replayed on the
  // loaded text at the same places.
  QString expected = longSceneText(kSceneWords, oneParagraph);
  int caret = static_cast<int>(expected.size());
  for (int n = 0; n < 400; ++n) {
    if (n == 200) caret = typedMiddle;
    const QString typed = strokeOf(n).first;
    if (typed.isEmpty()) {
      expected.remove(--caret, 1);
    } else {
      expected.insert(caret, typed);
      caret += static_cast<int>(typed.size());
    }
  }
  QElapsedTimer saved;
  saved.start();
  // The autosave waits 1.5 s after the last key.
  while (fixture.repository->getSceneDraft(QStringLiteral("scene-long")) != expected && saved.elapsed() < 5000) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  if (fixture.repository->getSceneDraft(QStringLiteral("scene-long")) != expected) {
    state.SkipWithError("the saved text differs from what was typed");
  }
}

void BM_LongSceneTyping(benchmark::State& state) { longSceneTyping(state, false); }
void BM_LongParagraphTyping(benchmark::State& state) { longSceneTyping(state, true); }

}  // namespace

BENCHMARK(BM_LongSceneOpen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_LongSceneTyping)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LongParagraphOpen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_LongParagraphTyping)->Unit(benchmark::kMillisecond)->Iterations(1);
