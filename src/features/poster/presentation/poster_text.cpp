/*
 * Paints poster text and, on a click, lays an input over it whose typing is saved after a pause,
 * on Return or when focus is lost. Text leaves through the commit callback; code run by it can
 * take a report with committing() and answer later with finished(). Serial numbers tell the answer
 * to the latest save from outdated ones. An edit counts as unsaved while the pause runs, while its
 * report is awaited, or while a refused or project-held text is kept. Shared sets of texts let a
 * closing project commit open inputs and ask what is still unsaved.
 */
#include "features/poster/presentation/poster_text.h"

#include "design_system/zelk_theme_context.h"
#include "design_system/zelk_unsaved_field.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace zelk {

namespace {

void styleInput(QWidget* input, const poster::TextStyle& style) {
  input->setFont(style.font());
  QPalette colours = input->palette();
  colours.setColor(QPalette::Text, style.color);
  colours.setColor(QPalette::Base, Qt::transparent);
  colours.setColor(QPalette::PlaceholderText, poster::kHintText);
  colours.setColor(QPalette::Highlight, poster::kStrongFill);
  colours.setColor(QPalette::HighlightedText, poster::kText);
  input->setPalette(colours);
  // The app's style sheet gives every input the theme's text and selection
  // colours; a style sheet of the input's own replaces them with the
  // poster's, or typing on a dark poster would be in the light theme's ink.
  const auto css = [](const QColor& colour) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
  };
  input->setStyleSheet(QStringLiteral("background: transparent; border: none; padding: 0px; margin: 0px; "
                                      "color: %1; selection-background-color: %2; selection-color: %3;")
                           .arg(css(style.color), css(poster::kStrongFill), css(poster::kText)));
}

}  // namespace

// Works in two ways: a single line is squeezed to fit its width, while several lines are wrapped
// and cut at the height. With shrink set the text stays on one line whatever maxLines says.
void paintPosterText(QPainter& painter, const QRectF& area, const QString& text, const poster::TextStyle& style,
                     int maxLines, bool shrink, Qt::Alignment alignment) {
  painter.save();
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  const QFont font = style.font();
  painter.setFont(font);
  painter.setPen(style.color);
  const QFontMetricsF metrics(font);
  const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;

  if (shrink || maxLines <= 1) {
    // A line longer than its place first gives up letter spacing, then is
    // scaled down, no further than the smallest poster text; past that it
    // is cut.
    double natural = metrics.horizontalAdvance(text);
    QFont fitted = font;
    if (natural > area.width() && style.letterSpacing > 0) {
      QFont bare = font;
      bare.setLetterSpacing(QFont::AbsoluteSpacing, 0);
      const double bareWidth = QFontMetricsF(bare).horizontalAdvance(text);
      // Width grows evenly with letter spacing, so the spacing that just fits is found by
      // proportion. With spacing 2, 220 wide, 180 without spacing and 200 available, it is 2 * 20
      // / 40 = 1. Rounding down to tenths keeps the result from growing past the area.
      const double spacing =
          bareWidth < area.width() ? style.letterSpacing * (area.width() - bareWidth) / (natural - bareWidth) : 0.0;
      fitted.setLetterSpacing(QFont::AbsoluteSpacing, std::floor(spacing * 10) / 10);
      painter.setFont(fitted);
      natural = QFontMetricsF(fitted).horizontalAdvance(text);
    }
    const QFontMetricsF fittedMetrics(fitted);
    const double smallest = poster::kMinTextSize / std::max(1, font.pixelSize());
    const double fitting = natural > area.width() && natural > 0 ? area.width() / natural : 1.0;
    // For a 15-pixel font the floor is 11 / 15, about 0.73. A line of 200 in an area of 160 is
    // scaled by 0.8 and stays whole; one of 320 would need 0.5, so it is scaled by 0.73 and cut. A
    // font already at 11 pixels is not scaled down at all.
    const double factor = std::max(fitting, std::min(1.0, smallest));
    // The comparison may be exact, because max returns one of its two arguments unchanged. The cut
    // is measured before scaling, hence the width divided by the factor.
    const QString line = factor == fitting ? text : fittedMetrics.elidedText(text, Qt::ElideRight, area.width() / factor);
    const double width = std::min(fittedMetrics.horizontalAdvance(line) * factor, area.width());
    const bool centred = horizontal == Qt::AlignHCenter;
    const bool atEnd = !shrink && horizontal == Qt::AlignRight;
    const double x = centred ? (area.width() - width) / 2 : atEnd ? area.width() - width : 0.0;
    const double y = (area.height() - metrics.height() * factor) / 2 + metrics.ascent() * factor;
    // The origin is moved to the baseline before scaling, so the scale does not shift the line's
    // position.
    painter.translate(area.left() + x, area.top() + y);
    painter.scale(factor, factor);
    painter.drawText(QPointF(0, 0), line);
    painter.restore();
    return;
  }

  const double spacing = style.lineSpacing();
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  std::vector<std::pair<int, int>> lines;
  while (static_cast<int>(lines.size()) < maxLines) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(area.width());
    lines.emplace_back(line.textStart(), line.textLength());
  }
  layout.endLayout();
  // At a spacing of 18.2 an area 60 high holds 3 lines; an area lower than one line still gets
  // one.
  const int fitting = std::max(1, static_cast<int>(area.height() / spacing));
  const int count = std::min(static_cast<int>(lines.size()), fitting);
  for (int index = 0; index < count; ++index) {
    const bool last = index == count - 1;
    // The last drawn line takes the whole rest of the text, not just its own part, so that eliding
    // it shows an ellipsis whenever something was left out.
    QString part = last ? text.mid(lines[index].first) : text.mid(lines[index].first, lines[index].second);
    part.replace(QLatin1Char('\n'), QLatin1Char(' '));
    part = last ? metrics.elidedText(part.trimmed(), Qt::ElideRight, area.width()) : part.trimmed();
    const double width = metrics.horizontalAdvance(part);
    const double x = horizontal == Qt::AlignHCenter ? (area.width() - width) / 2
                     : horizontal == Qt::AlignRight ? area.width() - width
                                                    : 0.0;
    const double y = index * spacing + (spacing - metrics.height()) / 2 + metrics.ascent();
    painter.drawText(QPointF(area.left() + x, area.top() + y), part);
  }
  painter.restore();
}

PosterLabel::PosterLabel(QString text, poster::TextStyle style, int maxLines, Qt::Alignment alignment,
                         QWidget* parent)
    : QWidget(parent), m_text(std::move(text)), m_style(style), m_maxLines(maxLines), m_alignment(alignment) {
  setAttribute(Qt::WA_TranslucentBackground, true);
  setAccessibleName(m_text);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void PosterLabel::setText(const QString& text) {
  if (text == m_text) return;
  m_text = text;
  setAccessibleName(text);
  update();
}

QSize PosterLabel::sizeHint() const {
  const QFontMetricsF metrics(m_style.font());
  // A single line gets at least the font's own height, so a small line height cannot clip its
  // letters. With more lines the full maxLines are reserved, however short the text is.
  const double height = m_maxLines <= 1 ? std::max(metrics.height(), m_style.lineSpacing())
                                        : m_style.lineSpacing() * m_maxLines;
  return {static_cast<int>(std::ceil(metrics.horizontalAdvance(m_text))), static_cast<int>(std::ceil(height))};
}

void PosterLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintPosterText(painter, rect(), m_text, m_style, m_maxLines, false, m_alignment);
}

PosterText::PosterText(QString value, QString hint, Look look, std::function<void(const QString&)> commit,
                       QWidget* parent)
    : QWidget(parent), m_value(std::move(value)), m_hint(std::move(hint)), m_look(look), m_commit(std::move(commit)) {
  setCursor(Qt::IBeamCursor);
  setToolTip(QStringLiteral("Click to edit"));
  setAttribute(Qt::WA_TranslucentBackground, true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  m_saveTimer = new QTimer(this);
  // Typing restarts the timer, so saveTyped runs once, after the last change is kSaveDelayMs old.
  m_saveTimer->setSingleShot(true);
  m_saveTimer->setInterval(kSaveDelayMs);
  connect(m_saveTimer, &QTimer::timeout, this, [this] { saveTyped(); });
}

namespace {

// The texts being edited, so that a closing project can have them commit.
std::set<PosterText*>& editingTexts() {
  static std::set<PosterText*> texts;
  return texts;
}

// The commit running on the UI thread, if any.
PosterText::SaveReport& runningCommit() {
  static PosterText::SaveReport report;
  return report;
}

// The texts holding an unsaved edit, for the project's save state.
std::set<PosterText*>& textsHoldingEdits() {
  static std::set<PosterText*> texts;
  return texts;
}

// The bool carries no meaning: it only signals that the set changed, and listeners are called
// without it.
EventStream<bool>& unsavedEditChanges() {
  static EventStream<bool> changes;
  return changes;
}

}  // namespace

PosterText::~PosterText() {
  // Text still unsaved when the widget goes is handed to the callback that came with the refusal,
  // if there was one.
  if (m_unsaved && m_keepWhenGone) m_keepWhenGone(*m_unsaved);
  // The sets hold plain pointers, so a text has to leave them before it is gone.
  editingTexts().erase(this);
  if (textsHoldingEdits().erase(this) > 0) unsavedEditChanges().add(true);
}

bool PosterText::holdsUnsavedEdit() const {
  // A serial of 0 stands for no report awaited.
  return m_saveTimer->isActive() || m_awaitedSerial != 0 || m_unsaved.has_value();
}

bool PosterText::anyHoldsUnsavedEdit() { return !textsHoldingEdits().empty(); }

bool PosterText::anyAwaitsItsSave() {
  const std::set<PosterText*>& texts = textsHoldingEdits();
  return std::any_of(texts.begin(), texts.end(), [](const PosterText* text) { return text->m_awaitedSerial != 0; });
}

bool PosterText::allUnsavedJournaled() {
  const std::set<PosterText*>& texts = textsHoldingEdits();
  // Also true when no text holds an unsaved edit.
  return std::all_of(texts.begin(), texts.end(), [](const PosterText* text) { return text->m_journal != nullptr; });
}

StreamSubscription PosterText::onUnsavedEditsChanged(std::function<void()> listener) {
  return unsavedEditChanges().listen([listener = std::move(listener)](bool) { listener(); });
}

void PosterText::noteUnsavedEdit() {
  const bool holds = holdsUnsavedEdit();
  // Listeners are told only when the answer flips. Moving from the pause to an awaited save keeps
  // it true and stays silent. Whatever changes one of the conditions in holdsUnsavedEdit has to
  // call this afterwards.
  if (holds == m_heldUnsaved) return;
  m_heldUnsaved = holds;
  if (holds) {
    textsHoldingEdits().insert(this);
  } else {
    textsHoldingEdits().erase(this);
  }
  unsavedEditChanges().add(true);
}

void PosterText::commitAllEditing() {
  // A copy of guarded pointers, because committing takes texts out of the set and may delete
  // widgets while the loop runs.
  const std::vector<QPointer<PosterText>> editing(editingTexts().begin(), editingTexts().end());
  for (const QPointer<PosterText>& text : editing) {
    if (text) text->commit();
  }
  // Taken after the first pass, so it includes texts whose commit was refused at once. What is
  // sent again is text kept as unsaved that is neither being edited nor awaiting a report.
  const std::vector<QPointer<PosterText>> holding(textsHoldingEdits().begin(), textsHoldingEdits().end());
  for (const QPointer<PosterText>& text : holding) {
    if (!text || !text->m_unsaved || text->isEditing() || text->m_awaitedSerial != 0) continue;
    // A copy: the save may clear the text it was handed.
    const QString again = *text->m_unsaved;
    text->send(again);
  }
}

// Meant to be called while the commit callback runs. Outside of one the report has no text, and
// finishing it does nothing. A callback that never calls this leaves no save awaited.
PosterText::SaveReport PosterText::committing() {
  const SaveReport& report = runningCommit();
  if (report.m_asksForJournal) return report;
  // The save took the report: until it reports, the text is not saved.
  if (report.m_text && report.m_serial == report.m_text->m_serial) {
    report.m_text->m_awaitedSerial = report.m_serial;
    report.m_text->noteUnsavedEdit();
  }
  return report;
}

void PosterText::SaveReport::finished(bool saved, std::function<void(const QString&)> keepWhenGone) const {
  if (!m_text) return;
  // Two serials are compared because they can part. If setValue raised m_serial from 5 to 6 while
  // save 5 was awaited, the report for 5 ends the waiting but no longer decides whether the text
  // is unsaved. If 4 was followed by 5, a late report for 4 changes neither.
  if (m_serial == m_text->m_awaitedSerial) m_text->m_awaitedSerial = 0;
  if (m_serial == m_text->m_serial) {
    m_text->m_keepWhenGone = saved ? nullptr : std::move(keepWhenGone);
    m_text->settle(saved);
  }
  // Settling notifies listeners, which may delete the text, so the pointer is checked again.
  if (m_text) m_text->noteUnsavedEdit();
}

void PosterText::SaveReport::journalTo(Journal journal) const {
  // Only a report handed out by journalTyped accepts a journal; on the report of a real save this
  // does nothing.
  if (m_asksForJournal && m_text) m_text->m_journal = std::move(journal);
}

// Runs the commit callback as a question, not as a save: the report is marked so that committing()
// does not start waiting, and the callback may answer with journalTo.
void PosterText::journalTyped() {
  if (!m_commit || !m_journalsTyping) return;
  const QString text = bufferText();
  SaveReport asking;
  asking.m_text = this;
  asking.m_asksForJournal = true;
  // Emptied before asking, so that a journal found afterwards is known to come from this run.
  const Journal previous = std::exchange(m_journal, nullptr);
  if (!runCommit(asking, text)) return;
  if (m_journal) {
    m_journal(text);
  } else if (previous) {
    // Typed to what goes nowhere (a default typed back): nothing to keep.
    previous(std::nullopt);
  }
}

void PosterText::releaseJournal() {
  // The journal entry has to outlast every state in which the text could still be lost; passing
  // nothing withdraws it.
  if (holdsUnsavedEdit()) return;
  if (const Journal journal = std::exchange(m_journal, nullptr)) journal(std::nullopt);
}

void PosterText::send(const QString& text) {
  // Kept because a report may come long after the input has closed, and a refusal has to bring
  // this text back.
  m_lastSent = text;
  // The waiting for an earlier save ends here; committing() starts it anew if the callback takes
  // the report.
  m_awaitedSerial = 0;
  SaveReport report;
  report.m_text = this;
  report.m_serial = ++m_serial;
  if (runCommit(report, text)) noteUnsavedEdit();
}

bool PosterText::runCommit(const SaveReport& report, const QString& text) {
  // A commit can set off another text's commit, so the outer report is put aside and restored on
  // leaving, also when the callback throws.
  const SaveReport outer = std::exchange(runningCommit(), report);
  struct Restore {
    SaveReport outer;
    ~Restore() { runningCommit() = outer; }
  } restore{outer};
  const QPointer<PosterText> self(this);
  m_commit(text);
  // The callback may delete this widget; on false the caller must not touch a member any more.
  return !self.isNull();
}

void PosterText::settle(bool saved) {
  // The outcome of the text's own save replaces a value shown on the project's behalf.
  m_showsHeld = false;
  setUnsaved(saved ? std::nullopt : std::optional<QString>(m_lastSent));
}

void PosterText::setUnsaved(std::optional<QString> text) {
  if (text == m_unsaved) return;
  m_unsaved = std::move(text);
  setFieldUnsaved(this, m_unsaved.has_value());
  if (!m_unsaved) setToolTip(QStringLiteral("Click to edit"));
  update();
  noteUnsavedEdit();
}

void PosterText::saveTyped() {
  const QString text = bufferText();
  // Compared with the text last sent in this edit, not only with the stored value. If "A" is
  // stored and "AB" was sent, typing back to "A" has to be sent too, or "AB" would remain.
  if (!isEditing() || !m_commit || text == m_sent.value_or(m_value)) {
    // The timer has just run out, so the text may have stopped counting as unsaved.
    noteUnsavedEdit();
    return;
  }
  m_sent = text;
  send(text);
}

QSize PosterText::sizeHint() const {
  const double lines = m_look.shrink ? 1 : std::max(1, m_look.maxLines);
  return {80, static_cast<int>(std::ceil(m_look.style.lineSpacing() * lines))};
}

void PosterText::setValue(const QString& value, bool held) {
  if (held) {
    // A save of this text under way, or refused, is newer than what the
    // project holds.
    if (m_awaitedSerial == 0 && (!m_unsaved || m_showsHeld)) {
      // Marks the unsaved text as the project's, so that a later call may replace or clear it,
      // which a refused save's text does not allow so freely.
      m_showsHeld = true;
      setUnsaved(value);
    }
  } else if (m_showsHeld) {
    // Stored, or let go: the project holds it no more.
    m_showsHeld = false;
    // Makes a report still on its way outdated, so it cannot mark the text as unsaved again.
    ++m_serial;
    setUnsaved(std::nullopt);
  } else if (m_unsaved && value == *m_unsaved) {
    // The stored value caught up with the text that failed to save.
    ++m_serial;
    setUnsaved(std::nullopt);
    // During editing the journal covers what is being typed and has to stay.
    if (!isEditing()) releaseJournal();
  }
  if (value == m_value) return;
  m_value = value;
  update();
}

void PosterText::setHint(const QString& hint) {
  if (hint == m_hint) return;
  m_hint = hint;
  if (auto* line = qobject_cast<QLineEdit*>(m_editor.data())) line->setPlaceholderText(hint);
  update();
}

QString PosterText::shownText() const {
  if (showsHint()) return m_hint;
  // Upper case is for painting only: the input is filled with the value as it is, so editing does
  // not store the capitals.
  return m_look.upperCase ? shownValue().toUpper() : shownValue();
}

void PosterText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Drawn before the check for editing, so the frame also marks an unsaved text while its input is
  // open.
  if (m_unsaved) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(ZelkThemeContext::palette().danger, 1));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
  }
  if (isEditing()) return;
  const poster::TextStyle style = showsHint() ? m_look.style.withColor(poster::kHintText) : m_look.style;
  paintPosterText(painter, rect(), shownText(), style, m_look.maxLines, m_look.shrink, m_look.alignment);
}

void PosterText::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (!isEditing()) startEditing();
}

void PosterText::startEditing() {
  // An earlier buffer is dropped.
  if (m_editor) {
    m_saveTimer->stop();
    noteUnsavedEdit();
    // Without this, the old input losing focus could reach the filter and commit the dropped
    // buffer.
    m_editor->removeEventFilter(this);
    m_editor->deleteLater();
  }
  QWidget* input = nullptr;
  if (m_look.maxLines <= 1) {
    auto* line = new QLineEdit(shownValue(), this);
    line->setPlaceholderText(m_hint);
    line->setAlignment(m_look.alignment & Qt::AlignHorizontal_Mask);
    line->setFrame(false);
    connect(line, &QLineEdit::returnPressed, this, [this] { commit(); });
    connect(line, &QLineEdit::textEdited, this, [this] { typed(); });
    input = line;
  } else {
    auto* lines = new QPlainTextEdit(shownValue(), this);
    lines->setPlaceholderText(m_hint);
    lines->setFrameShape(QFrame::NoFrame);
    lines->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lines->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The painted text has no margin either, so the words keep their place when the input opens.
    lines->document()->setDocumentMargin(0);
    // Connected after the constructor has filled in the text, so that filling it does not count as
    // typing.
    connect(lines, &QPlainTextEdit::textChanged, this, [this] { typed(); });
    input = lines;
  }
  input->setObjectName(QStringLiteral("poster-text-input"));
  // Nothing has been sent in this edit yet, so saveTyped and commit compare with the stored value.
  m_sent.reset();
  editingTexts().insert(this);
  styleInput(input, m_look.style);
  input->installEventFilter(this);
  input->setGeometry(rect());
  // Set before the input takes focus, since the event filter only heeds the widget held here.
  m_editor = input;
  input->show();
  input->setFocus(Qt::MouseFocusReason);
  update();
}

void PosterText::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (m_editor) m_editor->setGeometry(rect());
}

bool PosterText::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_editor.data()) {
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Escape) {
        cancel();
        return true;
      }
      // "Done" is the input's action: Return commits multi-line text too.
      if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && qobject_cast<QPlainTextEdit*>(m_editor)) {
        commit();
        return true;
      }
    } else if (event->type() == QEvent::FocusOut) {
      // The event is still passed on below; the input survives this call because finish only
      // schedules its deletion.
      commit();
    }
  }
  return QWidget::eventFilter(watched, event);
}

QString PosterText::bufferText() const {
  if (auto* line = qobject_cast<QLineEdit*>(m_editor.data())) return line->text();
  if (auto* lines = qobject_cast<QPlainTextEdit*>(m_editor.data())) return lines->toPlainText();
  return m_value;
}

void PosterText::commit() {
  if (!isEditing()) return;
  const QString text = bufferText();
  // If a pause already sent "Red", pressing Return on the unchanged "Red" finds it equal to the
  // last sent text and sends nothing more.
  const QString last = m_sent.value_or(m_value);
  // Closes the input before sending, so a commit set off by the callback finds no edit open and
  // returns.
  finish();
  if (text != last && m_commit) {
    send(text);
  } else if (!m_sent && text == m_value && m_unsaved) {
    // Typed back to what is stored: nothing is left unsaved.
    ++m_serial;
    setUnsaved(std::nullopt);
  }
  releaseJournal();
}

void PosterText::cancel() {
  if (!isEditing()) return;
  // Only text not yet sent is dropped; what a pause has already sent is not taken back.
  finish();
  // What was typed is dropped; a refused edit still shown stays journaled.
  if (m_unsaved && m_journal) {
    m_journal(*m_unsaved);
  } else {
    releaseJournal();
  }
}

void PosterText::finish() {
  QWidget* editor = m_editor;
  // Cleared first, and the filter removed before hiding: hiding a focused input makes it lose
  // focus, which would otherwise commit again, even after Escape.
  m_editor = nullptr;
  m_saveTimer->stop();
  editingTexts().erase(this);
  editor->removeEventFilter(this);
  editor->hide();
  // Deletion is put off because this can run inside one of the input's own events or signals.
  editor->deleteLater();
  update();
  noteUnsavedEdit();
}

void PosterText::typed() {
  // The running timer is what makes fresh typing count as unsaved, so it has to start before
  // noteUnsavedEdit looks.
  m_saveTimer->start();
  noteUnsavedEdit();
  // On disk at once, not only when the delayed save runs.
  journalTyped();
}

}  // namespace zelk
