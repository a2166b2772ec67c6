#pragma once
// A click-to-edit text of a poster. It paints its value (the hint in the
// hint colour when the value is blank; upper-cased only for display; with
// `shrink` or `maxLines` 1 on one line fitted as paintPosterText says,
// otherwise wrapped to `maxLines` and cut with an ellipsis) and creates an input only while editing: one line
// for `maxLines` 1, several otherwise, focused at once. Return or focus loss
// commits the typed text, untrimmed, and only when it differs from the value;
// Escape drops it. The value shown comes from the owner (setValue), except
// for a text whose save failed: that stays shown, marked "Not saved", until
// a later save of it succeeds or the stored value catches up.
#include "core/async/event_stream.h"
#include "features/poster/presentation/poster_style.h"

class QPainter;
class QTimer;

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

namespace zelk {

// How a poster paints a text in `area`: with `shrink` or `maxLines` 1 on
// one line, which where it is too long tightens its letter spacing, then is
// scaled down (never up, nor under the smallest poster text) and only then
// cut by an ellipsis; with `shrink` centred or at the start. Otherwise
// wrapped to `maxLines` with the last cut by an ellipsis. One line is
// centred vertically, several start at the top.
void paintPosterText(QPainter& painter, const QRectF& area, const QString& text, const poster::TextStyle& style,
                     int maxLines, bool shrink, Qt::Alignment alignment);

// A text of a poster that is not edited (titles, headings, labels).
class PosterLabel final : public QWidget {
  Q_OBJECT

 public:
  PosterLabel(QString text, poster::TextStyle style, int maxLines = 1, Qt::Alignment alignment = Qt::AlignLeft,
              QWidget* parent = nullptr);
  const QString& text() const { return m_text; }
  void setText(const QString& text);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_text;
  poster::TextStyle m_style;
  int m_maxLines;
  Qt::Alignment m_alignment;
};

class PosterText final : public QWidget {
  Q_OBJECT

 public:
  struct Look {
    poster::TextStyle style = poster::bodyStyle();
    int maxLines = 1;
    bool shrink = false;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool upperCase = false;

    // In capitals; as written; shrunk onto one line, in capitals.
    static Look caps(poster::TextStyle style, int lines = 1, Qt::Alignment alignment = Qt::AlignLeft) {
      return {.style = style, .maxLines = lines, .alignment = alignment, .upperCase = true};
    }
    static Look plain(poster::TextStyle style, int lines = 1, Qt::Alignment alignment = Qt::AlignLeft) {
      return {.style = style, .maxLines = lines, .alignment = alignment};
    }
    static Look shrunk(poster::TextStyle style, Qt::Alignment alignment = Qt::AlignLeft) {
      return {.style = style, .shrink = true, .alignment = alignment, .upperCase = true};
    }
  };

  PosterText(QString value, QString hint, Look look, std::function<void(const QString&)> commit,
             QWidget* parent = nullptr);
  ~PosterText() override;

  // Its commit answers a journal ask (see SaveReport::asksForJournal): only
  // then is each typed text handed to the journal ahead of its save. A
  // commit that knows nothing of asks would take each ask for a save.
  void journalsTyping() { m_journalsTyping = true; }

  // Where the text's edits are journaled until saved: called with each
  // typed text, and with none once the text holds no edit the project lacks.
  using Journal = std::function<void(const std::optional<QString>& text)>;

  // Handed to the save a commit starts, which reports its outcome through
  // it; the latest commit's outcome decides whether the text is unsaved.
  class SaveReport {
   public:
    // A refused save may hand over `keepWhenGone`: should the text go while
    // it still shows the refused edit, the edit is given to it rather than
    // lost with the widget.
    void finished(bool saved, std::function<void(const QString&)> keepWhenGone = {}) const;
    // True when the text only asks where its typing is journaled: the save
    // path then names its journal (journalTo) and saves nothing. A path
    // that names none leaves the typing unjournaled.
    bool asksForJournal() const { return m_asksForJournal; }
    void journalTo(Journal journal) const;

   private:
    friend class PosterText;
    QPointer<PosterText> m_text;
    std::uint64_t m_serial = 0;
    bool m_asksForJournal = false;
  };
  // The report of the commit now running; an empty one outside a commit.
  static SaveReport committing();

  const QString& value() const { return m_value; }
  const QString& hint() const { return m_hint; }
  void setHint(const QString& hint);
  // A new value from the owner; an edit under way keeps what was typed.
  // `held`: the value is an edit the project holds because its save was
  // refused, shown marked "Not saved" as it was before its text went; a text
  // with a refused edit of its own keeps that one.
  void setValue(const QString& value, bool held = false);
  bool isEditing() const { return m_editor != nullptr; }
  // The input while editing, none otherwise.
  QWidget* editor() const { return m_editor; }
  // What the display shows (the hint when the value is blank).
  QString shownText() const;
  bool showsHint() const { return shownValue().trimmed().isEmpty(); }
  // True after a failed save, while the typed text is shown in its place.
  bool isUnsaved() const { return m_unsaved.has_value(); }

  void startEditing();

  // What is typed is saved this long after the last keystroke, while the
  // input stays open.
  static constexpr int kSaveDelayMs = 1500;
  // Commits every text being edited, in every poster, and sends again every
  // text whose save failed: the project is about to close.
  static void commitAllEditing();

  // Whether the text holds an edit the project does not: typed and not yet
  // sent, sent to a save that has not reported, or refused by its save.
  bool holdsUnsavedEdit() const;
  // Of every poster text; the listeners hear when that may have changed.
  static bool anyHoldsUnsavedEdit();
  static bool anyAwaitsItsSave();
  // Whether every text holding an unsaved edit journals it.
  static bool allUnsavedJournaled();
  static StreamSubscription onUnsavedEditsChanged(std::function<void()> listener);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {0, 0}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void commit();
  void send(const QString& text);
  // Runs the commit with `report` as the running one; false when the text
  // went meanwhile.
  bool runCommit(const SaveReport& report, const QString& text);
  void settle(bool saved);
  void setUnsaved(std::optional<QString> text);
  const QString& shownValue() const { return m_unsaved ? *m_unsaved : m_value; }
  void cancel();
  void finish();
  void saveTyped();
  QString bufferText() const;
  void noteUnsavedEdit();
  void typed();
  void journalTyped();
  // The text holds no edit the project lacks any more.
  void releaseJournal();

  QString m_value;
  QString m_hint;
  Look m_look;
  std::function<void(const QString&)> m_commit;
  QPointer<QWidget> m_editor;
  QTimer* m_saveTimer = nullptr;
  // The text this edit last handed to `commit`, if any.
  std::optional<QString> m_sent;
  // The text of the latest commit, and a count of commits that tells the
  // latest outcome from a late one.
  QString m_lastSent;
  std::uint64_t m_serial = 0;
  // The commit whose save took its report and has not finished; 0 for none.
  std::uint64_t m_awaitedSerial = 0;
  std::optional<QString> m_unsaved;
  // `m_unsaved` is the project's held edit, not a refusal this text saw.
  bool m_showsHeld = false;
  std::function<void(const QString&)> m_keepWhenGone;
  bool m_heldUnsaved = false;
  Journal m_journal;
  bool m_journalsTyping = false;
};

}  // namespace zelk
