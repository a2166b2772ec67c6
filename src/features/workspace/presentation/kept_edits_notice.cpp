/*
 * Shows the kept edits of the open project and turns button presses into calls on
 * keptEditsWaitingProvider. The constructor builds the frame once: heading, fold button and an
 * empty list. After that refresh() does the work: it reads the waiting edits and the session
 * through the watcher, empties the list, has lineFor() build a new line per matching edit, then
 * sets heading, fold and visibility. Lines are short-lived, so their handlers carry an edit's id
 * and copies of its text, and the question before a drop is tied to the notice instead of a line.
 */
#include "features/workspace/presentation/kept_edits_notice.h"
#include "features/workspace/presentation/text_lines_preview.h"

#include "core/async/launch.h"
#include "core/platform/modal_dialog.h"
#include "core/state/provider_watcher.h"
#include "design_system/zelk_confirm_dialog.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_text_colours.h"
#include "design_system/zelk_theme_context.h"
#include "project_store/persistence/kept_edits_waiting.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

namespace {

// A store that fails shows on its line; a drop that fails leaves the line.
QCoro::Task<void> withFailureOnItsLine(QCoro::Task<void> action) {
  // Anything the task throws ends here, so a caller cannot tell a failed action from a finished
  // one. The task is taken by value and so stays alive in this coroutine's frame while it is
  // awaited.
  try {
    co_await std::move(action);
  } catch (...) {
  }
}

// The text goes for good once dropped, so a drop is asked first; the line
// may be rebuilt, or gone, by the time the answer comes.
QCoro::Task<void> dropWhenConfirmed(QPointer<QWidget> notice, ProviderContainer* providers, int id, QString title,
                                    QString text, QString confirmLabel) {
  // The strings are parameters by value because the coroutine outlives the click that started it;
  // references would dangle once it suspends.
  if (!notice) co_return;
  // The window is the dialog's parent, not the line: a refresh during the question deletes the
  // line and would take a dialog parented to it along.
  auto* dialog = new ZelkConfirmDialog(QStringLiteral("kept-edit-drop-dialog"), title, text, confirmLabel, true,
                                       notice->window());
  const int answer = co_await runModalDialog(dialog);
  // Any answer but Accepted keeps the text. The notice is tested again because it may have been
  // destroyed during the wait; nothing is dropped then, and the raw providers pointer is not
  // touched.
  if (answer != QDialog::Accepted || !notice) co_return;
  co_await withFailureOnItsLine(providers->notifier(keptEditsWaitingProvider)->drop(id));
}

QPushButton* lineButton(QWidget* parent, const QString& text, const QString& name) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  return button;
}

// The locale is fixed to English, so the digits are grouped the same way on every system: 1234567
// gives "1,234,567".
QString countOf(qsizetype n) { return QLocale(QLocale::English).toString(static_cast<qlonglong>(n)); }

// A caption above a preview, and the start of the text in whole lines:
// laying out a text of megabytes would hold the window for seconds.
QWidget* textPreview(QWidget* parent, const QString& caption, const QString& text, const QString& name) {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  // A text of exactly 1200 is shown under its plain caption. One of 1201 is cut to its first 1200
  // plus an ellipsis, and the caption ends in "the start of 1,201 characters".
  const bool cut = text.size() > KeptEditsNotice::kPreviewChars;
  auto* heading = new QLabel(cut ? QStringLiteral("%1 \u00B7 the start of %2 characters").arg(caption, countOf(text.size()))
                                 : caption,
                             box);
  heading->setObjectName(name + QStringLiteral("-caption"));
  setTextRole(heading, ZelkTextRole::labelSmall);
  column->addWidget(heading);
  // The cut is made before the preview gets the text, so its layout work is bounded by
  // kPreviewChars whatever the full size; kPreviewLines then limits what is shown.
  auto* preview = new TextLinesPreview(cut ? text.left(KeptEditsNotice::kPreviewChars) + QStringLiteral("\u2026") : text,
                                       KeptEditsNotice::kPreviewLines, box);
  preview->setObjectName(name);
  preview->setAccessibleName(caption);
  preview->setFont(textRoleFont(ZelkTextRole::bodySmall, preview->font()));
  column->addWidget(preview);
  return box;
}

}  // namespace

KeptEditsNotice::KeptEditsNotice(ProviderContainer& providers, QWidget* parent)
    : QFrame(parent),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })),
      m_heading(new QLabel(this)),
      m_fold(new QPushButton(this)),
      m_list(new QWidget(this)) {
  setObjectName(QStringLiteral("kept-edits-notice"));
  setSurfaceRole(this, QStringLiteral("surfaceAlt"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 8, 16, 8);
  layout->setSpacing(6);
  auto* header = new QHBoxLayout;
  header->setSpacing(8);
  m_heading->setObjectName(QStringLiteral("kept-edits-heading"));
  m_heading->setWordWrap(true);
  setTextRole(m_heading, ZelkTextRole::titleSmall);
  header->addWidget(m_heading, 1);
  m_fold->setObjectName(QStringLiteral("kept-edits-fold"));
  setButtonVariant(m_fold, QStringLiteral("text"));
  connect(m_fold, &QPushButton::clicked, this, [this] { setFolded(!m_folded); });
  header->addWidget(m_fold);
  layout->addLayout(header);

  m_list->setObjectName(QStringLiteral("kept-edits-list"));
  m_lines = new QVBoxLayout(m_list);
  m_lines->setContentsMargins(0, 0, 0, 0);
  m_lines->setSpacing(12);
  layout->addWidget(m_list);
  // Gives the fold button its first label; it was created without a text.
  setFolded(false);
  // Lines have theme colours written into them when they are built (see the failure label in
  // lineFor()), so a repaint would not be enough.
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, [this] { m_watcher->refreshNow(); });
  // This comes last because refresh() fills m_lines and sets the heading and the fold, which must
  // all exist by then.
  m_watcher->refreshNow();
}

// Keeps the flag, the list's visibility and the button's label in step, so the fold should be
// changed through here alone. The label names what the next press does: folded shows "Show".
void KeptEditsNotice::setFolded(bool folded) {
  m_folded = folded;
  m_list->setVisible(!folded);
  m_fold->setText(folded ? QStringLiteral("Show") : QStringLiteral("Hide"));
}

// Rebuilds the whole list from the current state instead of patching it. Fold and visibility are
// settled at the end, once the kept and replaced texts have been counted.
void KeptEditsNotice::refresh() {
  const std::vector<WaitingKeptEdit> waiting = m_watcher->watch(keptEditsWaitingProvider);
  const AsyncValue<std::shared_ptr<ProjectSession>> sessions = m_watcher->watch(projectSessionProvider);
  const std::shared_ptr<ProjectSession>* session = sessions.valueOrNull();
  // Two things can be absent: the async value, which gives a null pointer, and the session inside
  // it. Either way the id stays empty, the loop skips every edit and the notice hides.
  const QString projectId = session != nullptr && *session ? (*session)->manifest().projectId() : QString();
  // takeAt() hands over the layout item but not its widget, so both are disposed of here. The
  // widget is hidden at once and deleted later, because a refresh can come while one of its own
  // buttons is still handling a click.
  while (QLayoutItem* item = m_lines->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
  int kept = 0;
  int replaced = 0;
  bool newlyKept = false;
  QSet<int> keptShown;
  for (const WaitingKeptEdit& edit : waiting) {
    if (projectId.isEmpty() || edit.projectId != projectId) continue;
    QWidget* line = lineFor(edit);
    m_lines->addWidget(line);
    // Added to a shown list, a widget shows only on a later turn, and the
    // band sizes itself from what shows.
    line->show();
    // Replaced texts are counted but stay out of keptShown, so a new one does not unfold a list
    // the user has folded.
    if (edit.replaced) {
      ++replaced;
      continue;
    }
    ++kept;
    keptShown.insert(edit.id);
    // With {4} shown last time and {4, 7} now, 7 is new and the list opens. The next refresh with
    // the same two finds nothing new and leaves the user's fold alone.
    newlyKept = newlyKept || !m_keptShown.contains(edit.id);
  }
  // The set is replaced, not added to: an edit that leaves the list and comes back counts as new
  // again.
  m_keptShown = keptShown;
  const QString keptWords = kept == 1 ? QStringLiteral("1 text kept when the app ended without saving waits for you")
                                      : QStringLiteral("%1 texts kept when the app ended without saving wait for you").arg(kept);
  const QString replacedWords =
      replaced == 1 ? QStringLiteral("1 replaced text is held in case you want it back")
                    : QStringLiteral("%1 replaced texts are held in case you want them back").arg(replaced);
  // With one kept and two replaced texts both phrases appear, joined by a middle dot; with one
  // kind alone, just its own phrase.
  m_heading->setText(replaced == 0 ? keptWords
                     : kept == 0   ? replacedWords
                                   : keptWords + QStringLiteral(" \u00B7 ") + replacedWords);
  // A replaced text asks for nothing: held ones alone open folded, and a
  // text newly kept opens the list.
  if (!m_holding || newlyKept) setFolded(kept == 0);
  // Updated after the fold was chosen, since that choice needs the value of the previous refresh.
  // It turns false when the list empties, so the next time the notice appears it picks its fold
  // afresh.
  m_holding = kept + replaced > 0;
  setVisible(kept + replaced > 0);
}

// Builds one edit's line without a parent; the caller's layout adopts it. From top to bottom it
// holds the words with the buttons, the previews, and the last failure if there is one.
QWidget* KeptEditsNotice::lineFor(const WaitingKeptEdit& edit) {
  auto* line = new QWidget;
  line->setObjectName(QStringLiteral("kept-edit-%1").arg(edit.id));
  auto* column = new QVBoxLayout(line);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  column->addLayout(row);

  // True when there is a real choice between two texts. It decides whether the store button and
  // the current text are offered, and how the copy and drop buttons are worded.
  const bool choosable = edit.storable && !edit.gone;
  auto* label = new QLabel(edit.label, line);
  label->setObjectName(QStringLiteral("kept-edit-label"));
  label->setWordWrap(true);
  setTextRole(label, ZelkTextRole::labelLarge);
  auto* message = new QLabel(line);
  message->setObjectName(QStringLiteral("kept-edit-message"));
  message->setWordWrap(true);
  setTextRole(message, ZelkTextRole::bodySmall);
  // The order matters: an edit that is both gone and not storable is reported as gone, and the
  // last two messages are reached just for choosable edits.
  if (edit.gone) {
    message->setText(QStringLiteral("It no longer exists. Its text can still be copied."));
  } else if (!edit.storable) {
    message->setText(QStringLiteral("Nothing here can put it back in place. Its text can still be copied."));
  } else if (edit.replaced) {
    message->setText(QStringLiteral("A kept text replaced this one; it is held here in case you want it back."));
  } else {
    message->setText(QStringLiteral("The field holds another text now. Choose the one to keep."));
  }
  auto* words = new QVBoxLayout;
  words->setSpacing(0);
  words->addWidget(label);
  words->addWidget(message);
  row->addLayout(words, 1);

  // The handlers below run long after this function returns. `providers` refers to the container
  // itself, while id and text are copied because `edit` belongs to a vector local to refresh().
  ProviderContainer& providers = m_watcher->container();
  const int id = edit.id;
  const QString text = edit.text;
  if (choosable) {
    QPushButton* store = lineButton(line, edit.replaced ? QStringLiteral("Put it back") : QStringLiteral("Use kept text"),
                                    QStringLiteral("kept-edit-store"));
    setButtonVariant(store, QStringLiteral("filled"));
    connect(store, &QPushButton::clicked, this, [&providers, id] {
      // Plain launch: the failure shows on the edit's line.
      async::launch(withFailureOnItsLine(providers.notifier(keptEditsWaitingProvider)->store(id)));
    });
    row->addWidget(store);
  }
  const QString copyWords = !choosable     ? QStringLiteral("Copy text")
                           : edit.replaced ? QStringLiteral("Copy replaced text")
                                           : QStringLiteral("Copy kept text");
  QPushButton* copy = lineButton(line, copyWords, QStringLiteral("kept-edit-copy"));
  // Copies the full text, not the shortened one in the preview.
  connect(copy, &QPushButton::clicked, this, [text] { QGuiApplication::clipboard()->setText(text); });
  row->addWidget(copy);
  if (edit.openable && !edit.gone) {
    QPushButton* open = lineButton(line, QStringLiteral("Open"), QStringLiteral("kept-edit-open"));
    connect(open, &QPushButton::clicked, this,
            [&providers, id] { providers.notifier(keptEditsWaitingProvider)->open(id); });
    row->addWidget(open);
  }
  QPushButton* drop = lineButton(line, choosable ? QStringLiteral("Keep current text") : QStringLiteral("Drop"),
                                 QStringLiteral("kept-edit-drop"));
  takeOnlySettledPresses(drop);
  const QString what = edit.replaced ? QStringLiteral("replaced text") : QStringLiteral("kept text");
  const QString title = choosable ? QStringLiteral("Keep the current text?") : QStringLiteral("Drop the %1?").arg(what);
  // All three values go into one arg() call, which substitutes in a single pass, so a label that
  // itself contains "%1" is left as it is. A choosable kept text labelled "Notes" begins "Notes:
  // the kept text is deleted for good; the field keeps what it holds now."
  const QString question =
      QStringLiteral("%2: the %1 is deleted for good%3. Copy it first if you may want it later.")
          .arg(what, edit.label,
               choosable ? QStringLiteral("; the field keeps what it holds now") : QString());
  const QString confirmLabel = QStringLiteral("Delete %1").arg(what);
  connect(drop, &QPushButton::clicked, this, [this, &providers, id, title, question, confirmLabel] {
    // Plain launch: a drop that fails leaves the line to try again.
    async::launch(dropWhenConfirmed(QPointer<QWidget>(this), &providers, id, title, question, confirmLabel));
  });
  row->addWidget(drop);

  auto* texts = new QHBoxLayout;
  texts->setSpacing(12);
  // Both previews get stretch 1 and so share the width equally; top alignment keeps their captions
  // level when one text is shorter.
  texts->addWidget(textPreview(line, edit.replaced ? QStringLiteral("Replaced text") : QStringLiteral("Kept text"),
                               edit.text, QStringLiteral("kept-edit-text")),
                   1, Qt::AlignTop);
  if (choosable && edit.current) {
    texts->addWidget(textPreview(line, QStringLiteral("Current text"), *edit.current, QStringLiteral("kept-edit-current")),
                     1, Qt::AlignTop);
  }
  column->addLayout(texts);
  if (!edit.failure.isEmpty()) {
    auto* failure = new QLabel((edit.replaced ? QStringLiteral("The text was not put back: ")
                                              : QStringLiteral("The kept text was not put in place: ")) +
                                   edit.failure,
                               line);
    failure->setObjectName(QStringLiteral("kept-edit-failure"));
    failure->setWordWrap(true);
    setTextRole(failure, ZelkTextRole::bodySmall);
    // Its own sheet: the text role's colour in the app's sheet outranks a
    // palette. The notice is rebuilt when the theme changes.
    failure->setStyleSheet(QStringLiteral("color: %1;").arg(dangerText(ZelkThemeContext::palette()).name()));
    column->addWidget(failure);
  }
  return line;
}

}  // namespace zelk
