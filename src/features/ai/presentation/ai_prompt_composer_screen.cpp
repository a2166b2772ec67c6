/*
 * Builds a page from a panel of context checkboxes and a prompt editor, and sets them side by side
 * or stacked by the widget's width. The checkboxes write into one shared options value, which
 * generatePrompt passes through the composer and the compiler before it puts the text into the
 * editor. A guard flag tells text set by code from text the user typed, so the modified mark
 * follows real edits. The panel, the editor and the tail spacer must exist before updateLayout
 * runs, since it adjusts all three.
 */
#include "features/ai/presentation/ai_prompt_composer_screen.h"

#include "design_system/zelk_app_bar.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_text_colours.h"
#include "design_system/zelk_theme_context.h"
#include "features/ai/domain/prompt_compiler.h"
#include "features/ai/domain/prompt_composer.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTextCursor>
#include <QToolButton>

namespace zelk {

namespace {

constexpr int kBodyPadding = 16;
constexpr int kGap = 16;

// One checkbox row: the caption, the suffix of its object name and the option it switches. The
// member pointer lets a single handler serve every row, so a new box needs only a new entry in the
// table.
struct ContextFlag {
  const char* label;
  const char* key;
  bool AiContextOptions::*flag;
};

constexpr ContextFlag kContextFlags[] = {
    {"Character", "character", &AiContextOptions::character},
    {"Identity Locks", "identity-locks", &AiContextOptions::identityLocks},
    {"Wardrobe", "wardrobe", &AiContextOptions::wardrobe},
    {"Weapon", "weapon", &AiContextOptions::weapon},
    {"Environment", "environment", &AiContextOptions::environment},
    {"Timeline", "timeline", &AiContextOptions::timeline},
};

// A one-line label that cuts its text with an ellipsis to its width.
class ElidedLabel final : public QLabel {
 public:
  explicit ElidedLabel(QString text) : m_full(std::move(text)) {
    setToolTip(m_full);
    setMinimumWidth(0);
    // Ignored makes the layout disregard the text's own width. Otherwise a long text would widen
    // the panel, and each shortened text would change the size hint again.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setText(m_full);
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    // Cuts from the full text, not from what the label shows now, so letters lost in a narrow
    // panel come back when it widens.
    setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width()));
  }

 private:
  QString m_full;
};

QLabel* boldHeading(const QString& text) {
  auto* heading = new QLabel(text);
  setTextRole(heading, ZelkTextRole::labelLarge);
  // The role's style sheet sets the font; only a sheet of the label's own
  // outweighs it.
  heading->setStyleSheet(QStringLiteral("font-weight: 700;"));
  return heading;
}

}  // namespace

AiPromptComposerScreen::AiPromptComposerScreen(const Clock& clock, QWidget* parent) : QWidget(parent), m_clock(clock) {
  setObjectName(QStringLiteral("ai-prompt-composer-screen"));
  // A QWidget subclass does not paint a style sheet background by itself; this attribute makes it
  // do so.
  setAttribute(Qt::WA_StyledBackground, true);
  setSurfaceRole(this, QStringLiteral("canvas"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new ZelkAppBar(QStringLiteral("AI Prompt Composer"));
  m_generate = new QToolButton;
  m_generate->setObjectName(QStringLiteral("ai-composer-generate"));
  m_generate->setToolTip(QStringLiteral("Generate Prompt"));
  m_generate->setAccessibleName(QStringLiteral("Generate Prompt"));
  m_generate->setAutoRaise(true);
  m_generate->setIconSize(QSize(24, 24));
  const auto paintIcon = [this] {
    m_generate->setIcon(ZelkIcons::icon(QStringLiteral("ai_auto_awesome"), ZelkThemeContext::palette().textPrimary));
  };
  paintIcon();
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, paintIcon);
  connect(m_generate, &QToolButton::clicked, this, &AiPromptComposerScreen::generatePrompt);
  if (auto* row = qobject_cast<QHBoxLayout*>(bar->layout())) row->addWidget(m_generate);
  column->addWidget(bar);

  m_scroll = new QScrollArea;
  m_scroll->setObjectName(QStringLiteral("ai-composer-body"));
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_scroll->setWidgetResizable(true);
  m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_body = new QWidget;
  m_body->setObjectName(QStringLiteral("ai-composer-content"));
  m_bodyLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_body);
  m_bodyLayout->setContentsMargins(kBodyPadding, kBodyPadding, kBodyPadding, kBodyPadding);
  m_bodyLayout->setSpacing(kGap);
  m_panel = makeContextPanel();
  m_editor = makeEditor();
  m_bodyLayout->addWidget(m_panel);
  m_bodyLayout->addWidget(m_editor, 1);
  // The layout owns the spacer. The pointer is kept so that updateLayout can let it grow in the
  // stacked form and shrink it to nothing beside the columns.
  m_tail = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
  m_bodyLayout->addSpacerItem(m_tail);
  m_scroll->setWidget(m_body);
  m_scroll->viewport()->setAutoFillBackground(false);
  // Has to follow setWidget, which turns the body's background fill on; the canvas would be
  // covered otherwise.
  m_body->setAutoFillBackground(false);
  column->addWidget(m_scroll, 1);
  // Before its first sizing the widget is narrower than kWideFrom, while m_wide starts as true, so
  // this call takes the stacked branch. A later resize to 760 or more then counts as a change and
  // gives the panel its fixed width.
  updateLayout();
}

// The field empties itself while it is destroyed; that is no edit.
AiPromptComposerScreen::~AiPromptComposerScreen() { m_prompt->blockSignals(true); }

QWidget* AiPromptComposerScreen::makeContextPanel() {
  auto* panel = new QFrame;
  panel->setObjectName(QStringLiteral("ai-composer-context"));
  setSurfaceRole(panel, QStringLiteral("surface"));
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(4);
  column->addWidget(boldHeading(QStringLiteral("CONTEXT")));
  auto* target = new ElidedLabel(QStringLiteral("Target: video"));
  target->setObjectName(QStringLiteral("ai-composer-target"));
  setTextRole(target, ZelkTextRole::bodySmall);
  column->addWidget(target);
  column->addSpacing(8);
  for (const ContextFlag& entry : kContextFlags) {
    auto* box = new QCheckBox(QString::fromLatin1(entry.label));
    box->setObjectName(QStringLiteral("ai-composer-flag-") + QString::fromLatin1(entry.key));
    box->setChecked(m_options.*entry.flag);
    const auto flag = entry.flag;
    connect(box, &QCheckBox::stateChanged, this, [this, flag](int state) {
      // Changes a copy and stores it whole. Clearing the Weapon box, for example, sets only that
      // flag to false and leaves the other boxes' flags alone. The prompt text stays as it is
      // until the next generatePrompt.
      AiContextOptions next = m_options;
      next.*flag = state == Qt::Checked;
      // The flags without a box stay on.
      next.styleGuide = true;
      next.projectLore = true;
      m_options = next;
    });
    column->addWidget(box);
  }
  column->addStretch(1);
  return panel;
}

QWidget* AiPromptComposerScreen::makeEditor() {
  auto* editor = new QWidget;
  editor->setObjectName(QStringLiteral("ai-composer-editor"));
  auto* column = new QVBoxLayout(editor);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  auto* header = new QHBoxLayout;
  header->addWidget(boldHeading(QStringLiteral("MASTER PROMPT")));
  header->addStretch(1);
  m_modifiedMark = new QLabel(QStringLiteral("• Modified"));
  m_modifiedMark->setObjectName(QStringLiteral("ai-composer-modified"));
  setTextRole(m_modifiedMark, ZelkTextRole::labelMedium);
  const auto paintMark = [this] {
    // The colour is written into the sheet as a fixed value, so it has to be set again after each
    // theme change.
    m_modifiedMark->setStyleSheet(QStringLiteral("color: %1;").arg(warningText(ZelkThemeContext::palette()).name()));
  };
  paintMark();
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, m_modifiedMark, paintMark);
  m_modifiedMark->hide();
  header->addWidget(m_modifiedMark);
  column->addLayout(header);
  m_prompt = new QPlainTextEdit;
  m_prompt->setObjectName(QStringLiteral("ai-composer-prompt"));
  m_prompt->setPlaceholderText(QStringLiteral("Generate a prompt or write your own..."));
  m_prompt->setAccessibleName(QStringLiteral("Master prompt"));
  connect(m_prompt, &QPlainTextEdit::textChanged, this, [this] {
    if (!m_settingText) setModified(true);
  });
  column->addWidget(m_prompt, 1);
  return editor;
}

void AiPromptComposerScreen::generatePrompt() {
  const PromptDocument document = PromptComposer(m_clock).compose(m_options);
  const QString text = PromptCompiler().compile(document).text;
  // setPlainText emits textChanged before it returns. The flag must be up around the call, or
  // generated text would be marked as the user's edit.
  m_settingText = true;
  m_prompt->setPlainText(text.isEmpty() ? kEmptyPromptText : text);
  m_settingText = false;
  // textCursor returns a copy, so the moved cursor only takes effect once it is set back. It puts
  // the caret after the generated text, ready for typing.
  QTextCursor cursor = m_prompt->textCursor();
  cursor.movePosition(QTextCursor::End);
  m_prompt->setTextCursor(cursor);
  setModified(false);
}

void AiPromptComposerScreen::setModified(bool modified) {
  m_modified = modified;
  m_modifiedMark->setVisible(modified);
}

void AiPromptComposerScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  updateLayout();
}

void AiPromptComposerScreen::updateLayout() {
  // The body is the whole width below the title bar.
  const bool wide = width() >= kWideFrom;
  // Runs on every resize, so it stops here unless the 760 threshold was crossed. Going from 900 to
  // 800 changes nothing; going from 800 to 700 restacks the page.
  if (wide == m_wide && m_bodyLayout->direction() == (wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom)) {
    return;
  }
  m_wide = wide;
  if (wide) {
    m_bodyLayout->setDirection(QBoxLayout::LeftToRight);
    m_panel->setFixedWidth(kPanelWidth);
    m_panel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_editor->setMinimumHeight(0);
    m_editor->setMaximumHeight(QWIDGETSIZE_MAX);
    // The editor gets all the width that is left. In a body 1000 wide that is 1000 - 32 padding -
    // 280 panel - 16 gap = 672.
    m_bodyLayout->setStretchFactor(m_editor, 1);
    m_tail->changeSize(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  } else {
    m_bodyLayout->setDirection(QBoxLayout::TopToBottom);
    // Lifts the limits that setFixedWidth put on the panel; without this it would stay 280 wide in
    // the stacked form.
    m_panel->setMinimumWidth(0);
    m_panel->setMaximumWidth(QWIDGETSIZE_MAX);
    m_panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_editor->setFixedHeight(kNarrowEditorHeight);
    m_bodyLayout->setStretchFactor(m_editor, 0);
    // Room below the editor stays empty in a tall window.
    m_tail->changeSize(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  }
  // changeSize on a spacer does not reach the layout by itself, so the cached sizes must be
  // dropped here.
  m_bodyLayout->invalidate();
}

}  // namespace zelk
