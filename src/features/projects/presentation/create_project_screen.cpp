#include "features/projects/presentation/create_project_screen.h"

#include "core/async/launch_action.h"
#include "core/state/provider_container.h"
#include "design_system/zelk_button.h"
#include "design_system/zelk_centred_column.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme_context.h"
#include "features/projects/application/project_controller.h"
#include "features/projects/application/project_providers.h"
#include "features/projects/presentation/project_notice.h"
#include "project_store/persistence/project_paths.h"
#include "project_store/persistence/project_store_providers.h"
#include "shared/widgets/themed_label.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBlock>
#include <QVBoxLayout>

namespace zelk {

namespace {

constexpr int kPanelRadius = 16;

// The rounded panel the form sits on.
class FormPanel final : public QWidget {
 public:
  FormPanel() {
    setObjectName(QStringLiteral("create-project-panel"));
    connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, qOverload<>(&QWidget::update));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const ZelkPalette& palette = ZelkThemeContext::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(palette.border, 1));
    painter.setBrush(palette.surface);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kPanelRadius, kPanelRadius);
  }
};

ThemedLabel* fieldLabel(const QString& text) { return new ThemedLabel(text, 13, 600, secondaryText); }

}  // namespace

CreateProjectScreen::CreateProjectScreen(ProviderContainer& providers, Navigate go, QWidget* parent)
    : QWidget(parent), m_providers(providers), m_go(std::move(go)) {
  setObjectName(QStringLiteral("create-project-screen"));
  setAttribute(Qt::WA_StyledBackground);
  setSurfaceRole(this, QStringLiteral("canvas"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->viewport()->setAutoFillBackground(false);
  auto* centred = new ZelkCentredColumn(kFormMaxWidth, kMargin);
  centred->setAutoFillBackground(false);
  scroll->setWidget(centred);
  outer->addWidget(scroll);

  auto* panel = new FormPanel;
  centred->column()->addStretch(1);
  centred->column()->addWidget(panel);
  centred->column()->addStretch(1);
  auto* form = new QVBoxLayout(panel);
  form->setContentsMargins(kPanelPadding, kPanelPadding, kPanelPadding, kPanelPadding);
  form->setSpacing(0);
  form->addWidget(new ThemedLabel(QStringLiteral("Create Project"), 22, 600, primaryText));
  form->addSpacing(8);
  form->addWidget(new ThemedLabel(QStringLiteral("Create a new universe workspace."), 14, 400, secondaryText));
  form->addSpacing(26);

  form->addWidget(fieldLabel(QStringLiteral("Project name")));
  form->addSpacing(6);
  m_name = new QLineEdit;
  m_name->setObjectName(QStringLiteral("project-name-field"));
  m_name->setAccessibleName(QStringLiteral("Project name"));
  m_name->setPlaceholderText(QStringLiteral("Zelk Universe"));
  form->addWidget(m_name);
  form->addSpacing(16);

  form->addWidget(fieldLabel(QStringLiteral("Description")));
  form->addSpacing(6);
  m_description = new QPlainTextEdit;
  m_description->setObjectName(QStringLiteral("project-description-field"));
  m_description->setAccessibleName(QStringLiteral("Description"));
  m_description->setPlaceholderText(QStringLiteral("Describe this universe..."));
  m_description->setTabChangesFocus(true);
  const QFontMetrics metrics(m_description->font());
  m_description->setFixedHeight(metrics.lineSpacing() * kDescriptionLines +
                                static_cast<int>(m_description->document()->documentMargin() * 2) + 12);
  form->addWidget(m_description);
  form->addSpacing(22);

  auto* actions = new QHBoxLayout;
  m_cancel = new QPushButton(QStringLiteral("Cancel"));
  m_cancel->setObjectName(QStringLiteral("cancel-create-project-button"));
  setButtonVariant(m_cancel, QStringLiteral("text"));
  m_cancel->setAutoDefault(false);
  connect(m_cancel, &QPushButton::clicked, this, [this] {
    if (m_go) m_go(QStringLiteral("/projects"));
  });
  actions->addWidget(m_cancel);
  actions->addStretch(1);
  m_create = new ZelkButton(QStringLiteral("Create Project"), [this] { create(); }, QStringLiteral("add"));
  m_create->setObjectName(QStringLiteral("create-project-button"));
  actions->addWidget(m_create);
  form->addLayout(actions);

  // Enter in the name creates, as the form's one action.
  connect(m_name, &QLineEdit::returnPressed, this, [this] { create(); });
  setFocusProxy(m_name);
}

void CreateProjectScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Only once the screen is in its window can the name take the focus: the
  // screen is built before the shell places it.
  if (!m_focusedOnce) {
    m_focusedOnce = true;
    m_name->setFocus(Qt::OtherFocusReason);
  }
}

CreateProjectScreen::~CreateProjectScreen() = default;

void CreateProjectScreen::create() {
  if (m_busy) return;
  const QString name = m_name->text().trimmed();
  if (name.isEmpty()) {
    showProjectNotice(this, QStringLiteral("Project name is required."));
    return;
  }
  setBusy(true);
  async::launchAction(this, QStringLiteral("Create project"),
                      runCreate(QPointer<CreateProjectScreen>(this), name, m_description->toPlainText().trimmed()));
}

void CreateProjectScreen::setBusy(bool busy) {
  m_busy = busy;
  m_create->setText(busy ? QStringLiteral("Creating...") : QStringLiteral("Create Project"));
  m_create->setEnabled(!busy);
  m_cancel->setEnabled(!busy);
}

QCoro::Task<void> CreateProjectScreen::runCreate(QPointer<CreateProjectScreen> self, QString name,
                                                 QString description) {
  ProviderContainer& providers = self->m_providers;
  std::exception_ptr failure;
  std::optional<ProjectModel> project;
  try {
    const ProjectPaths paths = providers.read(projectPathsProvider);
    const QString root = co_await paths.root();
    project = co_await providers.notifier(projectControllerProvider)->createProject(name, description, root);
    providers.notifier(currentProjectProvider)->set(*project);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    showProjectFailure(self, QStringLiteral("Could not create project: "), failure);
  } else if (self->m_go) {
    // Navigating replaces this screen; it is deleted on a later turn.
    self->setBusy(false);
    self->m_go(QStringLiteral("/studio/") + project->id());
    co_return;
  }
  self->setBusy(false);
}

}  // namespace zelk
