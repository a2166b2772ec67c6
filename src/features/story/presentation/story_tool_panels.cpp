/*
 * Draws the story tools from the values passed to each panel's show and sends presses out through
 * callbacks that the owner assigns. The snapshot, search and quick reference panels throw away
 * their lines and build new ones on each show, so no line carries state from one call to the next.
 * The export panel keeps its buttons and only switches them. Callbacks are looked up at the moment
 * of the press, so they may be assigned or replaced after construction.
 */
#include "features/story/presentation/story_tool_panels.h"

#include "design_system/zelk_icon_view.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"
#include "shared/widgets/themed_label.h"
#include "shared/widgets/wrap_layout.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

namespace {

// Made without a parent; the layout that the caller adds it to gives it one. The key becomes the
// object name by which the button can be looked up.
QPushButton* flatButton(const QString& text, const QString& key) {
  auto* button = new QPushButton(text);
  button->setFlat(true);
  button->setObjectName(key);
  return button;
}

// The colour is passed as a choice from a palette, not as a fixed value, so the label itself can
// ask for it.
ThemedLabel* muted(const QString& text) {
  auto* label = new ThemedLabel(text, 12, QFont::Normal, [](const ZelkPalette& p) { return p.textSecondary; });
  label->setWordWrap(true);
  return label;
}

ThemedLabel* strong(const QString& text) {
  auto* label = new ThemedLabel(text, 13, QFont::DemiBold, [](const ZelkPalette& p) { return p.textPrimary; });
  label->setWordWrap(true);
  return label;
}

// Empties the layout from the front until takeAt returns null. Lines have to be added as widgets:
// for a bare nested layout widget() is null, and the widgets inside it would stay on the panel.
void retireLines(QVBoxLayout* lines) {
  while (QLayoutItem* item = lines->takeAt(0)) {
    // A stretch has no widget; only its layout item is deleted.
    if (QWidget* old = item->widget()) {
      // A pressed button may be among them: gone from lookups now, deleted later.
      old->setObjectName(QString());
      old->hide();
      old->deleteLater();
    }
    // takeAt hands over the item, and deleting it leaves the widget alone, which is why the widget
    // is retired separately above.
    delete item;
  }
}

// Margins are cleared so that a column nested in another, as in the search panel, stays flush with
// it.
QVBoxLayout* column(QWidget* host) {
  auto* layout = new QVBoxLayout(host);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  return layout;
}

// A search result: the whole line opens the scene.
class SearchResultLine final : public QFrame {
 public:
  // The open callback must not be empty, as the release handler calls it without a check.
  // NovelSearchPanel passes a lambda that does the checking.
  SearchResultLine(const NovelSearchResult& result, std::function<void()> open) : m_open(std::move(open)) {
    setObjectName(QStringLiteral("novel-search-result-") + result.sceneId);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(10);
    auto* badge = new QLabel(QString::number(result.hitCount));
    badge->setObjectName(QStringLiteral("novel-search-hits"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setMinimumSize(26, 22);
    const ZelkPalette& p = ZelkThemeContext::palette();
    // The radius of 11 is half the minimum height of 22, which rounds the ends fully at that
    // height. The colours are fixed when the line is built, so a new palette shows here once show
    // builds the lines again.
    badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 11px; padding: 0 6px; "
                                        "font-weight: 600; }")
                             .arg(p.accent.name(), onAccentForeground(p.accent).name()));
    row->addWidget(badge, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(strong(result.sceneTitle));
    texts->addWidget(muted(result.chapterTitle));
    row->addLayout(texts, 1);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // A press dragged off the line and let go outside it opens nothing, as with an ordinary
    // button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
      m_open();
      // Nothing of the line is touched after the callback, which may lead to a new show that
      // retires this very line.
      return;
    }
    QFrame::mouseReleaseEvent(event);
  }

 private:
  std::function<void()> m_open;
};

}  // namespace

StoryPromptDialog::StoryPromptDialog(const QString& title, const QString& hint, const QString& confirm, bool numeric,
                                     QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("story-prompt-dialog"));
  setWindowTitle(title);
  setMinimumWidth(360);
  auto* layout = new QVBoxLayout(this);
  auto* heading = new QLabel(title);
  QFont font = heading->font();
  font.setBold(true);
  heading->setFont(font);
  layout->addWidget(heading);
  m_field = new QLineEdit;
  m_field->setObjectName(QStringLiteral("story-prompt-field"));
  m_field->setPlaceholderText(hint);
  // This advises input methods such as on-screen keyboards and does not check the text, so the
  // caller still has to parse what it gets.
  if (numeric) m_field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  layout->addWidget(m_field);
  // In the dialog from the start, so the confirming button becomes the
  // dialog's default rather than the first button focus passes over.
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* cancel = buttons->addButton(QStringLiteral("Batal"), QDialogButtonBox::RejectRole);
  QPushButton* ok = buttons->addButton(confirm, QDialogButtonBox::AcceptRole);
  cancel->setObjectName(QStringLiteral("story-prompt-cancel"));
  ok->setObjectName(QStringLiteral("story-prompt-confirm"));
  ok->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(m_field, &QLineEdit::returnPressed, this, &QDialog::accept);
  layout->addWidget(buttons);
  m_field->setFocus();
}

// Given as typed, without trimming, unlike the title dialog's text.
QString StoryPromptDialog::text() const { return m_field->text(); }

SceneSnapshotsPanel::SceneSnapshotsPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("scene-snapshots"));
  m_lines = column(this);
}

// Works through the cases in order, each returning early: no repository, no scene, no snapshots,
// then the lines. The action buttons come before the last check, so a first snapshot can be
// recorded while the list is empty. The name hides QWidget::show() for callers that hold this
// type.
void SceneSnapshotsPanel::show(const State& state) {
  retireLines(m_lines);
  if (!state.hasRepository) {
    m_lines->addWidget(muted(QStringLiteral("Belum ada session project aktif.")));
    return;
  }
  if (!state.hasScene) {
    m_lines->addWidget(muted(QStringLiteral("Pilih scene untuk mengelola snapshot.")));
    return;
  }
  auto* actions = new QWidget;
  auto* row = new QHBoxLayout(actions);
  row->setContentsMargins(0, 0, 0, 0);
  auto* record = flatButton(QStringLiteral("Snapshot"), QStringLiteral("snapshot-record"));
  auto* retention = flatButton(QStringLiteral("Atur Retensi"), QStringLiteral("snapshot-retention"));
  connect(record, &QPushButton::clicked, this, [this] {
    if (onRecord) onRecord();
  });
  connect(retention, &QPushButton::clicked, this, [this] {
    if (onRetention) onRetention();
  });
  const QColor ink = accentText(ZelkThemeContext::palette());
  record->setIcon(ZelkIcons::icon(QStringLiteral("story_photo_camera"), ink, 18));
  retention->setIcon(ZelkIcons::icon(QStringLiteral("story_tune"), ink, 18));
  row->addWidget(record);
  row->addWidget(retention);
  row->addStretch(1);
  m_lines->addWidget(actions);
  if (state.snapshots.empty()) {
    m_lines->addWidget(muted(QStringLiteral("Belum ada snapshot untuk scene ini.")));
    return;
  }
  for (const SceneDraftSnapshotInfo& snapshot : state.snapshots) {
    auto* line = new QWidget;
    line->setObjectName(QStringLiteral("snapshot-") + snapshot.id);
    auto* lineRow = new QHBoxLayout(line);
    lineRow->setContentsMargins(0, 2, 0, 2);
    lineRow->addWidget(new ZelkIconView(QStringLiteral("story_history"), 18,
                                        [](const ZelkPalette& p) { return p.textSecondary; }),
                       0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(strong(snapshot.label));
    texts->addWidget(muted(snapshot.kind + QStringLiteral(" · ") + snapshot.createdAt.toIso8601String()));
    lineRow->addLayout(texts, 1);
    auto* restore = flatButton(QStringLiteral("Restore"), QStringLiteral("snapshot-restore-") + snapshot.id);
    // Any id in restoringId turns off Restore on every line, not just on its own, so a second
    // restore cannot be started from here while one runs.
    restore->setEnabled(state.restoringId.isEmpty());
    // Copied for the lambda, because the snapshot belongs to the caller's state and may be gone by
    // the time of the click.
    const QString id = snapshot.id;
    connect(restore, &QPushButton::clicked, this, [this, id] {
      if (onRestore) onRestore(id);
    });
    lineRow->addWidget(restore, 0, Qt::AlignVCenter);
    m_lines->addWidget(line);
  }
}

// The search button sits outside m_lines, so it survives each show and only the results below it
// are replaced.
NovelSearchPanel::NovelSearchPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("novel-search"));
  auto* layout = column(this);
  m_search = flatButton(QStringLiteral("Cari Novel"), QStringLiteral("novel-search-button"));
  connect(m_search, &QPushButton::clicked, this, [this] {
    if (onSearch) onSearch();
  });
  layout->addWidget(m_search, 0, Qt::AlignLeft);
  auto* lines = new QWidget;
  m_lines = column(lines);
  layout->addWidget(lines);
  layout->addStretch(1);
}

void NovelSearchPanel::show(bool hasRepository, const std::optional<std::vector<NovelSearchResult>>& results) {
  m_search->setEnabled(hasRepository);
  retireLines(m_lines);
  // No results yet leaves the area blank, while a search that found nothing gets a message.
  if (!results) return;
  if (results->empty()) {
    auto* none = muted(QStringLiteral("Tidak ada hasil."));
    none->setObjectName(QStringLiteral("novel-search-empty"));
    m_lines->addWidget(none);
    return;
  }
  for (const NovelSearchResult& result : *results) {
    // The lambda holds its own copy of the result, since the caller's vector need not outlive this
    // call, and hands the whole of it to onOpen.
    m_lines->addWidget(new SearchResultLine(result, [this, result] {
      if (onOpen) onOpen(result);
    }));
  }
}

CharacterQuickRefPanel::CharacterQuickRefPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("character-quick-refs"));
  m_lines = column(this);
}

void CharacterQuickRefPanel::show(bool hasScene, const std::vector<CharacterQuickRef>& refs) {
  retireLines(m_lines);
  if (!hasScene) {
    m_lines->addWidget(muted(QStringLiteral("Pilih scene untuk melihat quick reference karakter.")));
    return;
  }
  if (refs.empty()) {
    m_lines->addWidget(muted(QStringLiteral("Belum ada karakter pada scene ini.")));
    return;
  }
  for (const CharacterQuickRef& ref : refs) {
    auto* line = new QWidget;
    line->setObjectName(QStringLiteral("quick-ref-line"));
    auto* layout = new QVBoxLayout(line);
    layout->setContentsMargins(0, 2, 0, 6);
    layout->setSpacing(2);
    auto* head = new QHBoxLayout;
    head->addWidget(strong(ref.name), 1);
    head->addWidget(muted(ref.role), 0, Qt::AlignTop);
    layout->addLayout(head);
    // Without a summary the entry is just its name and role, with no empty label beneath.
    if (!ref.summary.isEmpty()) {
      // At most six lines of details.
      QStringList lines = ref.summary.split(QLatin1Char('\n'));
      // Counts line breaks, not wrapped rows. A summary of eight lines keeps the first six and
      // gets "…" at the end of the sixth; one of exactly six is left as it is.
      if (lines.size() > 6) {
        lines = lines.mid(0, 6);
        lines.last() += QStringLiteral("…");
      }
      auto* details = muted(lines.join(QLatin1Char('\n')));
      details->setObjectName(QStringLiteral("quick-ref-details"));
      layout->addWidget(details);
    }
    m_lines->addWidget(line);
  }
  // Takes up the spare height so the entries stay at the top. The next retireLines removes it
  // along with them.
  m_lines->addStretch(1);
}

StoryExportPanel::StoryExportPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("story-export"));
  auto* wrap = new WrapLayout(8, 8, this);
  wrap->setContentsMargins(0, 0, 0, 0);
  // Takes a pointer to the callback member rather than the callback itself, so the click reads
  // whatever the member holds then. An unset one does nothing.
  const auto add = [this, wrap](const QString& text, const QString& key, std::function<void()> StoryExportPanel::*slot) {
    auto* button = new QPushButton(text);
    button->setObjectName(key);
    connect(button, &QPushButton::clicked, this, [this, slot] {
      if (this->*slot) (this->*slot)();
    });
    wrap->addWidget(button);
    return button;
  };
  m_markdown = add(QStringLiteral("Export Markdown"), QStringLiteral("export-markdown"), &StoryExportPanel::onMarkdown);
  m_txt = add(QStringLiteral("Export TXT"), QStringLiteral("export-txt"), &StoryExportPanel::onTxt);
  m_docx = add(QStringLiteral("Export DOCX"), QStringLiteral("export-docx"), &StoryExportPanel::onDocx);
  m_exportArchive =
      add(QStringLiteral("Export Novel"), QStringLiteral("export-novel-workspace"), &StoryExportPanel::onExportArchive);
  m_importArchive =
      add(QStringLiteral("Import Novel"), QStringLiteral("import-novel-workspace"), &StoryExportPanel::onImportArchive);
}

// The three document exports stay visible and are only enabled or disabled together; the archive
// actions have separate flags for being shown and being usable. Before the first call the buttons
// are all enabled, as Qt creates them.
void StoryExportPanel::show(const State& state) {
  for (QPushButton* button : {m_markdown, m_txt, m_docx}) button->setEnabled(state.canExportDocuments);
  m_exportArchive->setVisible(state.showArchiveExport);
  m_exportArchive->setEnabled(state.canExportArchive);
  m_importArchive->setVisible(state.showArchiveImport);
  m_importArchive->setEnabled(state.canImportArchive);
}

}  // namespace zelk
