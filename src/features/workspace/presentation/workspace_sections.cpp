#include "features/workspace/presentation/workspace_sections.h"

#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>

namespace zelk {

WorkspaceSectionTab::WorkspaceSectionTab(const QString& label, bool selected, std::function<void()> onTap,
                                         QWidget* parent)
    : QAbstractButton(parent) {
  setObjectName(QStringLiteral("workspace-section-") + label);
  setText(label);
  setAccessibleName(label);
  setCheckable(true);
  setChecked(selected);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  // The strip decides what is selected; a tap only asks for it.
  connect(this, &QAbstractButton::clicked, this, [this, onTap = std::move(onTap)] {
    setChecked(!isChecked());
    if (onTap) onTap();
  });
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, qOverload<>(&QWidget::update));
}

QFont WorkspaceSectionTab::labelFont() const {
  QFont font = this->font();
  font.setPixelSize(13);
  font.setWeight(isChecked() ? QFont::DemiBold : QFont::Normal);
  return font;
}

QSize WorkspaceSectionTab::sizeHint() const {
  QFont bold = labelFont();
  bold.setWeight(QFont::DemiBold);
  return {QFontMetrics(bold).horizontalAdvance(text()) + 2 * kPadding, kHeight};
}

void WorkspaceSectionTab::paintEvent(QPaintEvent*) {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  QPainter painter(this);
  if (underMouse() || hasFocus()) painter.fillRect(rect(), withAlpha(palette.textPrimary, 0.05));
  painter.setFont(labelFont());
  painter.setPen(isChecked() ? palette.textPrimary : palette.textSecondary);
  painter.drawText(rect(), Qt::AlignCenter, text());
  if (isChecked()) painter.fillRect(QRect(kPadding / 2, height() - kUnderline, width() - kPadding, kUnderline), palette.accent);
}

WorkspaceSections::WorkspaceSections(std::function<void(QString)> select, QWidget* parent)
    : QWidget(parent), m_select(std::move(select)), m_tabs(new QWidget), m_row(new QHBoxLayout(m_tabs)) {
  setObjectName(QStringLiteral("workspace-sections"));
  setFixedHeight(WorkspaceSectionTab::kHeight + 1);
  m_row->setContentsMargins(8, 0, 8, 0);
  m_row->setSpacing(0);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("workspace-sections-scroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidgetResizable(true);
  scroll->viewport()->setAutoFillBackground(false);
  m_tabs->setAutoFillBackground(false);
  scroll->setWidget(m_tabs);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 1);
  layout->addWidget(scroll);
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, [this] {
    if (m_documentMenu != nullptr) {
      m_documentMenu->setIcon(ZelkIcons::icon(QStringLiteral("more_vert"), ZelkThemeContext::palette().textSecondary, 18));
    }
    update();
  });
}

void WorkspaceSections::present(const WorkspacePresentation& presentation, const QString& active) {
  m_tabs->setAccessibleName(presentation.title + QStringLiteral(" panel structure"));
  if (m_built && m_labels == presentation.sections && m_active == active &&
      (m_documentMenu != nullptr) == (presentation.kind == WorkspaceKind::novel)) {
    return;
  }
  m_built = true;
  m_labels = presentation.sections;
  m_active = active;
  while (QLayoutItem* item = m_row->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
  m_documentMenu = nullptr;
  for (const QString& label : presentation.sections) {
    m_row->addWidget(new WorkspaceSectionTab(label, label == active, [this, label] { m_select(label); }, m_tabs));
  }
  if (presentation.kind == WorkspaceKind::novel) {
    m_documentMenu = new QToolButton(m_tabs);
    m_documentMenu->setObjectName(QStringLiteral("workspace-document-actions"));
    m_documentMenu->setToolTip(QStringLiteral("Document actions"));
    m_documentMenu->setAccessibleName(QStringLiteral("Document actions"));
    m_documentMenu->setIcon(ZelkIcons::icon(QStringLiteral("more_vert"), ZelkThemeContext::palette().textSecondary, 18));
    m_documentMenu->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(m_documentMenu);
    menu->setObjectName(QStringLiteral("workspace-document-menu"));
    for (const QString& entry : kDocumentActions) {
      QAction* action = menu->addAction(entry);
      action->setObjectName(QStringLiteral("workspace-document-") + entry);
      connect(action, &QAction::triggered, this, [this, entry] { m_select(entry); });
    }
    m_documentMenu->setMenu(menu);
    m_row->addWidget(m_documentMenu, 0, Qt::AlignVCenter);
  }
  m_row->addStretch(1);
}

void WorkspaceSections::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(QRect(0, height() - 1, width(), 1), ZelkThemeContext::palette().border);
}

}  // namespace zelk
