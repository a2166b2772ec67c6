// The story workspace's writer: building the manuscript's header, recovery
// card, chapter tree, scene editor and tool rail, and laying them out for the
// space given and focus mode.
#include "core/async/launch.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_load_failure.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_text_colours.h"
#include "design_system/zelk_theme_context.h"
#include "features/story/presentation/lore_link_menu.h"
#include "features/story/presentation/reading_text_edit.h"
#include "features/story/presentation/story_tool_panels.h"
#include "features/story/presentation/story_workspace_screen.h"
#include "features/story/presentation/story_workspace_shared.h"
#include "features/story/presentation/story_workspace_widgets.h"
#include "shared/widgets/themed_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace zelk {

namespace {

// Each name is both a tool's key and its button's tooltip. toggleWriterTool compares the open tool
// with the tooltip, and relayout compares it with these constants, so changing the tooltip text
// alone would leave the buttons out of step with the open card.
const QString kQuickRef = QStringLiteral("Character quick ref");
const QString kNovelSearch = QStringLiteral("Novel search");

// A tree line that draws its selection as a rounded block on the raised
// surface over the line alone, then the line as if unselected.
class SelectedLineDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // The option is copied because the base class must see a changed state. Selection is painted
  // here first, so the text and icon that the base draws afterwards land on top of the block.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem line(option);
    if (line.state & QStyle::State_Selected) {
      painter->save();
      painter->setRenderHint(QPainter::Antialiasing, true);
      painter->setPen(Qt::NoPen);
      painter->setBrush(ZelkThemeContext::palette().surfaceRaised);
      // The half-pixel inset keeps the smoothed edge inside the line's own rectangle: a line of
      // 200 by 24 gets a block of 199 by 23.
      painter->drawRoundedRect(QRectF(line.rect).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
      painter->restore();
      // With the selected state cleared, the base class does not paint its own selection over the
      // rounded block.
      line.state &= ~QStyle::State_Selected;
    }
    QStyledItemDelegate::paint(painter, line, index);
  }
};

}  // namespace

// Focus mode is tested first, so it yields the scrolling layout at any size. Otherwise the wide
// layout needs a known height and both minimums, each of which counts as enough when met exactly.
// A missing height means scrolling.
StoryWriterLayout StoryWorkspaceScreen::chooseLayout(int width, std::optional<int> height, bool focusActive) {
  if (focusActive) return StoryWriterLayout::scrolling;
  if (height && *height >= kWideMinHeight && width >= kWideMinWidth) return StoryWriterLayout::wide;
  return StoryWriterLayout::scrolling;
}

// Integer division rounds down before the clamp. A window 800 high gives 470 / 21 = 22 lines, one
// of 400 gives 3 and is raised to 7, and one of 1000 gives 31 and is cut to 28.
int StoryWorkspaceScreen::editorLinesForWindowHeight(int windowHeight) {
  return std::clamp((windowHeight - 330) / 21, 7, 28);
}

// Builds the whole writer once; relayout later only moves, resizes, shows or hides these widgets.
// Widgets made without a parent get one when their layout or scroll area takes them in. The order
// in which the main column is filled matters, because relayout addresses its entries by index.
void StoryWorkspaceScreen::buildWriter() {
  m_scroll = new QScrollArea;
  m_scroll->setWidgetResizable(true);
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_content = new QWidget;
  auto* column = new QVBoxLayout(m_content);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(12);

  auto* header = new QHBoxLayout;
  QString title = m_in.storyId;
  // The id is already in place as the title, so having no repository, no stored title or an empty
  // one needs no branch of its own.
  if (m_in.repository) {
    try {
      const std::optional<QString> stored = m_in.repository->getStoryTitle(m_in.storyId);
      if (stored && !stored->isEmpty()) title = *stored;
    } catch (const std::exception&) {
      // The id stands in for a title that cannot be read.
    }
  }
  m_title = new ThemedLabel(QStringLiteral("Story Bible — ") + title, 18, QFont::Bold,
                            [](const ZelkPalette& p) { return p.textPrimary; });
  m_title->setObjectName(QStringLiteral("story-title"));
  // A title's longest word never pushes the focus toggle out of view: the
  // title gives up its width first, its whole text kept in its tooltip.
  m_title->setMinimumWidth(1);
  m_title->setToolTip(m_title->text());
  header->addWidget(m_title, 1);
  m_focusToggle = storyWorkspaceTextButton(QStringLiteral("Mode Fokus"), QStringLiteral("focus_toggle"));
  m_focusToggle->setIcon(ZelkIcons::icon(QStringLiteral("story_center_focus_strong"), accentText(ZelkThemeContext::palette()), 18));
  connect(m_focusToggle, &QPushButton::clicked, this, &StoryWorkspaceScreen::toggleFocus);
  header->addWidget(m_focusToggle, 0, Qt::AlignLeft);
  column->addLayout(header);

  auto* recovery = new QWidget;
  m_recoveryList = new QVBoxLayout(recovery);
  m_recoveryList->setContentsMargins(0, 0, 0, 0);
  m_recoveryPanel = storyWorkspacePanel(QStringLiteral("DRAFT RECOVERY"), recovery, true);
  // Replaces the shared name that storyWorkspacePanel gives to its cards, so this one can be found
  // by name. The other cards below are renamed for the same reason.
  m_recoveryPanel->setObjectName(QStringLiteral("draft-recovery-panel"));
  // Hidden, the card takes no room, yet it keeps its entry in the column, so the body stays at
  // index 2 whether or not there is a draft to recover.
  m_recoveryPanel->hide();
  column->addWidget(m_recoveryPanel);

  m_bodyHost = new QWidget;
  // A plain box layout rather than a horizontal one, because relayout turns its direction to stack
  // the panels in narrow windows and in focus mode.
  m_body = new QBoxLayout(QBoxLayout::LeftToRight, m_bodyHost);
  m_body->setContentsMargins(0, 0, 0, 0);
  m_body->setSpacing(12);

  auto* treeBox = new QWidget;
  auto* treeColumn = new QVBoxLayout(treeBox);
  treeColumn->setContentsMargins(0, 0, 0, 0);
  m_tree = new QTreeWidget;
  m_tree->setObjectName(QStringLiteral("story-chapter-tree"));
  m_tree->setHeaderHidden(true);
  m_tree->setRootIsDecorated(false);
  m_tree->setIndentation(24);
  // Lets the view measure one row and reuse its height for the rest, which holds only while the
  // lines of the tree are equally tall.
  m_tree->setUniformRowHeights(true);
  m_tree->setFrameShape(QFrame::NoFrame);
  // The selected scene stands on the raised surface, not the accent, drawn
  // by its line's delegate: a style-sheet background of the line would also
  // fill its indent as a block of its own.
  m_tree->setItemDelegate(new SelectedLineDelegate(m_tree));
  // The selected background is made transparent so that the delegate's block is the one selection
  // mark. The colour is written into the sheet as text, so the sheet has to be built again when
  // the theme changes.
  const auto paintTree = [this] {
    const ZelkPalette& palette = ZelkThemeContext::palette();
    m_tree->setStyleSheet(QStringLiteral("QTreeWidget { background: transparent; }"
                                         "QTreeWidget::item:selected { background: transparent; color: %1; }")
                              .arg(palette.textPrimary.name()));
  };
  paintTree();
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, m_tree, paintTree);
  // A click and an activation, such as Enter or a double click, share one handler. One gesture can
  // raise both signals, so the handler may run more than once for the same item.
  connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { onTreeClicked(item); });
  connect(m_tree, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { onTreeClicked(item); });
  m_treeMessage = new QLabel(QStringLiteral("Memuat struktur story..."));
  m_treeMessage->setObjectName(QStringLiteral("story-tree-message"));
  m_treeMessage->setWordWrap(true);
  // In place of the tree, where its first line would stand.
  m_treeMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  treeColumn->addWidget(m_treeMessage);
  // Retrying clears the old failure before the hierarchy is shown again, so that step does not
  // start from the stale error. The new load begins last, once the panel has left its failed
  // state.
  m_treeFailure = new ZelkLoadFailure(QStringLiteral("story-tree-error"), QStringLiteral("Coba lagi"), [this] {
    m_treeFailure->hide();
    m_hierarchyFailure = nullptr;
    showHierarchy();
    reloadHierarchy();
  });
  m_treeFailure->hide();
  treeColumn->addWidget(m_treeFailure);
  // The message, the failure and the tree share one column. The tree alone has a stretch, so it
  // takes the height that the other two leave.
  treeColumn->addWidget(m_tree, 1);
  m_chaptersPanel = storyWorkspacePanel(QStringLiteral("CHAPTERS"), treeBox, true);
  m_chaptersPanel->setObjectName(QStringLiteral("story-chapters-panel"));

  auto* editorBox = new QWidget;
  auto* editorColumn = new QVBoxLayout(editorBox);
  editorColumn->setContentsMargins(0, 0, 0, 0);
  m_editorHeading = new QLabel(QStringLiteral("Select a scene to start writing"));
  m_editorHeading->setObjectName(QStringLiteral("scene-editor-heading"));
  QFont headingFont = m_editorHeading->font();
  headingFont.setWeight(QFont::DemiBold);
  m_editorHeading->setFont(headingFont);
  editorColumn->addWidget(m_editorHeading);
  m_timelineButton = storyWorkspaceTextButton(asWrittenOnButton(QStringLiteral("Scene & timeline")), QStringLiteral("scene-timeline-button"));
  m_timelineButton->hide();
  // A click does nothing unless there is both a callback and a selected scene. A scene without a
  // title is passed on as "Scene".
  connect(m_timelineButton, &QPushButton::clicked, this, [this] {
    if (m_in.onOpenSceneTimeline && m_selectedSceneId) {
      m_in.onOpenSceneTimeline(*m_selectedSceneId, m_selectedSceneTitle.value_or(QStringLiteral("Scene")));
    }
  });
  editorColumn->addWidget(m_timelineButton, 0, Qt::AlignLeft);
  m_editor = new ReadingTextEdit;
  m_editor->setObjectName(QStringLiteral("scene-draft-editor"));
  m_editor->setPlaceholderText(QStringLiteral("Tulis draft scene di sini..."));
  // This signal also fires when code sets the text, not just on typing, so loading a draft reaches
  // onEditorChanged as well unless signals are blocked at that time.
  connect(m_editor, &QPlainTextEdit::textChanged, this, &StoryWorkspaceScreen::onEditorChanged);
  editorColumn->addWidget(m_editor, 1);
  auto* status = new QHBoxLayout;
  m_wordCount = new QLabel(QStringLiteral("0 kata"));
  m_wordCount->setObjectName(QStringLiteral("word_count_label"));
  m_saveLabel = new QLabel;
  m_saveLabel->setObjectName(QStringLiteral("autosave_label"));
  status->addWidget(m_wordCount);
  status->addStretch(1);
  status->addWidget(m_saveLabel);
  editorColumn->addLayout(status);
  m_errorBanner = new QFrame;
  m_errorBanner->setObjectName(QStringLiteral("autosave_error_banner"));
  auto* bannerRow = new QHBoxLayout(m_errorBanner);
  m_errorText = new QLabel;
  m_errorText->setWordWrap(true);
  // The warning tint behind the warning's text variant, which reads on it.
  const auto paintBanner = [this] {
    const ZelkPalette& palette = ZelkThemeContext::palette();
    const ZelkTint tint = tintOf(palette, palette.warning, 0.12);
    // The rule names the banner by its object name, so the border and fill do not spread to the
    // label and button inside it. The fill is written with its alpha channel, which the short
    // colour name would drop.
    m_errorBanner->setStyleSheet(
        QStringLiteral("#autosave_error_banner { border: 1px solid %1; border-radius: 6px; background: %2; }")
            .arg(palette.warning.name(), tint.fill.name(QColor::HexArgb)));
    m_errorText->setStyleSheet(QStringLiteral("color: %1;").arg(tint.text.name()));
  };
  paintBanner();
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, m_errorText, paintBanner);
  bannerRow->addWidget(m_errorText, 1);
  auto* retry = storyWorkspaceTextButton(QStringLiteral("Simpan ulang"), QStringLiteral("autosave_retry_button"));
  // Plain launch: save errors reach the autosave banner through the coordinator.
  connect(retry, &QPushButton::clicked, this, [this] { async::launch(m_shared->autosave->saveNow()); });
  bannerRow->addWidget(retry);
  m_errorBanner->hide();
  editorColumn->addWidget(m_errorBanner);
  m_editorPanel = storyWorkspacePanel(QStringLiteral("SCENE EDITOR"), editorBox, true);
  m_editorPanel->setObjectName(QStringLiteral("story-editor-panel"));

  // The writer tools: one at a time in the wide writer, both in the scrolling one.
  m_toolPanel = new QWidget;
  m_toolPanel->setObjectName(QStringLiteral("story-tool-panel"));
  auto* toolColumn = new QVBoxLayout(m_toolPanel);
  toolColumn->setContentsMargins(0, 0, 0, 0);
  toolColumn->setSpacing(12);
  m_quickRefView = new CharacterQuickRefPanel;
  m_quickRefCard = storyWorkspacePanel(QStringLiteral("CHARACTER QUICK REF"), m_quickRefView, true);
  m_quickRefCard->setObjectName(QStringLiteral("story-quick-ref-panel"));
  m_searchView = new NovelSearchPanel;
  m_searchView->onSearch = [this] { promptNovelSearch(); };
  m_searchView->onOpen = [this](const NovelSearchResult& result) { openSearchResult(result); };
  m_searchCard = storyWorkspacePanel(QStringLiteral("NOVEL SEARCH"), m_searchView, true);
  m_searchCard->setObjectName(QStringLiteral("story-search-panel"));
  toolColumn->addWidget(m_quickRefCard, 1);
  toolColumn->addWidget(m_searchCard, 1);
  m_toolPanel->hide();
  // Both calls come after the two views, their cards and the search callbacks are in place.
  showQuickRefs();
  showSearch();

  m_rail = new QFrame;
  m_rail->setObjectName(QStringLiteral("story-tool-rail"));
  // The width is the 36 pixel button plus the 4 pixel margin on either side: 36 + 4 + 4 = 44.
  // Changing one of these means changing the others.
  m_rail->setFixedWidth(44);
  auto* railColumn = new QVBoxLayout(m_rail);
  railColumn->setContentsMargins(4, 8, 4, 8);
  for (const QString& name : {kQuickRef, kNovelSearch}) {
    auto* button = new QPushButton;
    // Open, the tool's button is on: tinted, its icon in the accent.
    const QString iconName = name == kQuickRef ? QStringLiteral("person_outline") : QStringLiteral("manage_search");
    QIcon icon = ZelkIcons::icon(iconName, palette().color(QPalette::ButtonText), 20);
    // Qt takes the On pixmap while a checkable button is checked, so the accent icon follows the
    // checked state without being swapped by hand.
    icon.addPixmap(ZelkIcons::pixmap(iconName, 20, accentText(ZelkThemeContext::palette())), QIcon::Normal, QIcon::On);
    button->setIcon(icon);
    button->setIconSize(QSize(20, 20));
    button->setObjectName(QStringLiteral("writer-tool-") + name);
    button->setToolTip(name);
    button->setCheckable(true);
    button->setFixedSize(36, 36);
    // The name is captured by value, since the loop variable refers to a temporary list that is
    // gone by the time of a click.
    connect(button, &QPushButton::clicked, this, [this, name] { toggleWriterTool(name); });
    railColumn->addWidget(button);
    m_toolButtons.push_back(button);
  }
  railColumn->addStretch(1);

  m_body->addWidget(m_chaptersPanel);
  m_body->addWidget(m_editorPanel, 1);
  m_body->addWidget(m_toolPanel);
  m_body->addWidget(m_rail);
  // The body host is entry 2 of the column and the stretch after it is entry 3. relayout gives the
  // spare height to one or the other by these numbers, so a widget inserted before them would
  // shift its target.
  column->addWidget(m_bodyHost, 1);
  column->addStretch(0);
  m_column = column;
  // The content is resized to the viewport's width, so the panels adapt sideways instead of
  // scrolling.
  m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_scroll->setWidget(m_content);
  // Tab order works between widgets of one window, so this waits until the tree and the editor
  // both sit under the content widget.
  setTabOrder(m_tree, m_editor);
  refreshSaveState();
}

// Applies the layout for the current size, focus state and open tool. It can be called repeatedly,
// so each branch also undoes the size limits that another branch may have left behind. Before
// buildWriter has run there is no body and nothing to do.
void StoryWorkspaceScreen::relayout() {
  if (m_body == nullptr) return;
  const bool focus = isFocusActive();
  m_layout = chooseLayout(width(), height(), focus);
  const bool compact = width() < kFullWidth;
  const bool wide = m_layout == StoryWriterLayout::wide;
  // The wide writer and focus mode fill the height; the scrolling one keeps
  // its natural height.
  const bool fill = wide || focus;
  // One of the two entries takes the spare height. When filling, the body grows; otherwise the
  // empty stretch below it does, and the panels stay at the top.
  m_column->setStretch(2, fill ? 1 : 0);
  m_column->setStretch(3, fill ? 0 : 1);
  m_title->setElided(wide);
  m_title->setWordWrap(!wide);
  if (!wide) m_title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Focus mode keeps the title, the toggle and the scene editor alone.
  m_chaptersPanel->setVisible(!focus);
  // In focus mode the editor alone takes the page's height, its text column
  // centred at reading width.
  const int page = std::min(kFocusPageWidth, std::max(0, width() - 32));
  // The 32 pixels in the page width are the content's left and right margins of 16. A screen 500
  // wide leaves at most 468 for the page, and one narrower than 32 gives 0 rather than a negative
  // width. An empty alignment lets the panel fill its cell again.
  m_body->setAlignment(m_editorPanel, focus ? Qt::AlignHCenter : Qt::Alignment());
  // Equal minimum and maximum widths pin the page in focus mode; 0 and the Qt maximum release it
  // afterwards.
  m_editorPanel->setMinimumWidth(focus ? page : 0);
  m_editorPanel->setMaximumWidth(focus ? page : QWIDGETSIZE_MAX);
  // This must be tested before the layout value: chooseLayout reports scrolling in focus mode too,
  // so the last branch would otherwise bring the tool cards back.
  if (focus) {
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body->setDirection(QBoxLayout::TopToBottom);
    m_toolPanel->hide();
    m_rail->hide();
    m_editor->setMinimumHeight(7 * m_editor->fontMetrics().lineSpacing());
    m_editor->setMaximumHeight(QWIDGETSIZE_MAX);
    m_content->setMinimumHeight(0);
  } else if (m_layout == StoryWriterLayout::wide) {
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body->setDirection(QBoxLayout::LeftToRight);
    // A fixed width sets both the minimum and the maximum, which is why the stacked layout has to
    // reset both.
    m_chaptersPanel->setFixedWidth(compact ? 230 : 270);
    m_toolPanel->setFixedWidth(compact ? 260 : 320);
    // With no tool open, neither comparison holds, so both cards are hidden along with their
    // panel.
    m_quickRefCard->setVisible(m_openTool == kQuickRef);
    m_searchCard->setVisible(m_openTool == kNovelSearch);
    m_toolPanel->setVisible(m_openTool.has_value());
    m_rail->show();
    m_editor->setMinimumHeight(0);
    m_editor->setMaximumHeight(QWIDGETSIZE_MAX);
    m_content->setMinimumHeight(0);
  } else {
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    const bool wideBody = width() >= kWideMinWidth;
    const int lineHeight = m_editor->fontMetrics().lineSpacing();
    // The allowance for both frame edges and 8 more pixels is added to the text height, so that
    // the line counts below are not eaten by the border.
    const int frame = 2 * m_editor->frameWidth() + 8;
    if (wideBody) {
      m_body->setDirection(QBoxLayout::LeftToRight);
      m_chaptersPanel->setFixedWidth(compact ? 220 : 270);
      const int lines = editorLinesForWindowHeight(window()->height());
      // With a window 800 high, a line height of 17 and a frame width of 1, this is 22 * 17 + 10 =
      // 384 pixels.
      m_editor->setFixedHeight(lines * lineHeight + frame);
    } else {
      m_body->setDirection(QBoxLayout::TopToBottom);
      m_chaptersPanel->setMinimumWidth(0);
      m_chaptersPanel->setMaximumWidth(QWIDGETSIZE_MAX);
      // Stacked, the editor may vary between 7 and 14 lines. With a line height of 17 and a frame
      // width of 1 that is 129 to 248 pixels.
      m_editor->setMinimumHeight(7 * lineHeight + frame);
      m_editor->setMaximumHeight(14 * lineHeight + frame);
    }
    m_toolPanel->setMinimumWidth(0);
    m_toolPanel->setMaximumWidth(wideBody ? (compact ? 260 : 320) : QWIDGETSIZE_MAX);
    // Both cards show here whatever tool is open. The open tool itself is left alone, so going
    // back to the wide layout brings back the same card.
    m_quickRefCard->show();
    m_searchCard->show();
    m_toolPanel->setVisible(true);
    m_rail->setVisible(false);
  }
  // An open lore menu is placed again after the sizes and directions above have been set.
  if (m_loreMenu) m_loreMenu->place();
  // Repeats the condition of the side-by-side scrolling branch and publishes its line count as a
  // property; the other layouts report 0. The two conditions must be changed together.
  m_editor->setProperty("editorLines", !focus && m_layout == StoryWriterLayout::scrolling && width() >= kWideMinWidth
                                           ? editorLinesForWindowHeight(window()->height())
                                           : 0);
}

// Choosing the open tool closes it, and choosing the other one replaces it, so at most one is
// open.
void StoryWorkspaceScreen::toggleWriterTool(const QString& name) {
  if (m_openTool == name) {
    m_openTool.reset();
  } else {
    m_openTool = name;
  }
  // The clicked button has already flipped itself, but the one opened before is still checked.
  // Setting them all from the open tool brings both into line, and relayout then shows the
  // matching card.
  for (QPushButton* button : m_toolButtons) button->setChecked(m_openTool == button->toolTip());
  relayout();
}

}  // namespace zelk
