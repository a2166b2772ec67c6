/*
 * Lays out the studio once, in the constructor, and afterwards only reports: the two buttons call
 * the functions passed in, and edits to the prompt leave as promptEdited. The file-local helpers
 * build the thin lines and the titled sections of the lower half. Nothing here starts a generation
 * or stores the prompt beyond the text field itself, so whoever owns the screen connects the
 * parts.
 */
#include "features/ai/presentation/advanced_ai_studio_screen.h"

#include "design_system/zelk_app_bar.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme_context.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

namespace {

// Reads the palette colour when the line is built, so a line already on screen keeps the colour of
// that moment. A horizontal line has a fixed height of one pixel and is free in width; a vertical
// one the reverse.
QWidget* divider(Qt::Orientation orientation) {
  auto* line = new QWidget;
  line->setAttribute(Qt::WA_StyledBackground, true);
  line->setStyleSheet(QStringLiteral("background-color: %1;").arg(ZelkThemeContext::palette().divider.name()));
  if (orientation == Qt::Horizontal) {
    line->setFixedHeight(1);
  } else {
    line->setFixedWidth(1);
  }
  return line;
}

// The object name comes from the title, so "Output" gives "ai-studio-section-output" and a changed
// title changes the name too. A null body leaves just the heading, and the closing stretch keeps
// the content at the top.
QWidget* section(const QString& title, QWidget* body) {
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("ai-studio-section-") + title.toLower());
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(16, 12, 16, 12);
  auto* heading = new QLabel(title);
  setTextRole(heading, ZelkTextRole::titleSmall);
  column->addWidget(heading);
  if (body != nullptr) column->addWidget(body);
  column->addStretch(1);
  return box;
}

}  // namespace

AdvancedAiStudioScreen::AdvancedAiStudioScreen(std::function<void()> openImageGenerator,
                                               std::function<void()> openVideoGenerator, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("advanced-ai-studio-screen"));
  setAttribute(Qt::WA_StyledBackground, true);
  setSurfaceRole(this, QStringLiteral("canvas"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new ZelkAppBar(QStringLiteral("Advanced AI Studio")));

  auto* body = new QWidget;
  auto* inner = new QVBoxLayout(body);
  inner->setContentsMargins(20, 16, 20, 16);
  inner->setSpacing(12);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(12);
  const QColor ink = ZelkThemeContext::palette().textPrimary;
  auto* image = new QPushButton(ZelkIcons::icon(QStringLiteral("ai_image_outlined"), ink, 20),
                                QStringLiteral("Image Generator"));
  image->setObjectName(QStringLiteral("ai-studio-image"));
  // The function is copied into the handler, and the test matters because calling an empty
  // std::function throws std::bad_function_call.
  connect(image, &QPushButton::clicked, this, [openImageGenerator] {
    if (openImageGenerator) openImageGenerator();
  });
  auto* video = new QPushButton(ZelkIcons::icon(QStringLiteral("ai_movie"), ink, 20), QStringLiteral("Video Generator"));
  video->setObjectName(QStringLiteral("ai-studio-video"));
  connect(video, &QPushButton::clicked, this, [openVideoGenerator] {
    if (openVideoGenerator) openVideoGenerator();
  });
  buttons->addWidget(image);
  buttons->addWidget(video);
  buttons->addStretch(1);
  inner->addLayout(buttons);
  auto* label = new QLabel(QStringLiteral("Prompt"));
  setTextRole(label, ZelkTextRole::labelMedium);
  inner->addWidget(label);
  m_prompt = new QPlainTextEdit;
  m_prompt->setObjectName(QStringLiteral("ai-studio-prompt"));
  m_prompt->setPlaceholderText(QStringLiteral("Prompt"));
  label->setBuddy(m_prompt);
  connect(m_prompt, &QPlainTextEdit::textChanged, this, [this] { Q_EMIT promptEdited(m_prompt->toPlainText()); });
  inner->addWidget(m_prompt, 3);
  // With the sections row below added at 2, the spare height splits 3 to 2: 500 pixels give about
  // 300 here and 200 there, minimum sizes permitting.
  column->addWidget(body, 3);

  column->addWidget(divider(Qt::Horizontal));
  auto* sections = new QWidget;
  auto* row = new QHBoxLayout(sections);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto* review = new QLabel(QStringLiteral("Review is unavailable: no review store is connected."));
  review->setObjectName(QStringLiteral("ai-studio-review"));
  review->setWordWrap(true);
  setTextRole(review, ZelkTextRole::bodySmall);
  // Equal stretch factors share the width evenly among the three sections, whatever their content.
  row->addWidget(section(QStringLiteral("Output"), nullptr), 1);
  row->addWidget(divider(Qt::Vertical));
  row->addWidget(section(QStringLiteral("Review"), review), 1);
  row->addWidget(divider(Qt::Vertical));
  row->addWidget(section(QStringLiteral("Usage"), nullptr), 1);
  column->addWidget(sections, 2);
}

// The field empties itself while it is destroyed; that is no edit.
AdvancedAiStudioScreen::~AdvancedAiStudioScreen() { m_prompt->blockSignals(true); }

}  // namespace zelk
