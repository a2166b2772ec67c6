#include "features/workspace/presentation/project_overview.h"

#include "core/async/launch_action.h"
#include "core/platform/modal_dialog.h"
#include "design_system/notice_host.h"
#include "design_system/zelk_button.h"
#include "design_system/zelk_qt_style.h"
#include "features/projects/presentation/project_overview_poster.h"
#include "features/workspace/presentation/create_novel_dialog.h"
#include "features/workspace/presentation/workspace_centre_parts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

namespace {

const QString kHint = QStringLiteral("Select an asset from Explorer to open its workspace.");

bool isPlanning(const std::optional<QString>& section) {
  return section == QStringLiteral("Outline") || section == QStringLiteral("Planning");
}

// One line, cut with an ellipsis when the row is narrower than the text.
class TooltipElidedLabel final : public QLabel {
 public:
  TooltipElidedLabel(QString text, QWidget* parent) : QLabel(parent), m_full(std::move(text)) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setToolTip(m_full);
    setText(m_full);
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width()));
  }

 private:
  QString m_full;
};

}  // namespace

ProjectOverview::ProjectOverview(ProviderContainer& providers, std::optional<QString> section, bool projectOpen,
                                 Actions actions, QWidget* parent)
    : QWidget(parent), m_actions(std::move(actions)) {
  setObjectName(QStringLiteral("project-overview"));
  if (projectOpen && m_actions.createNovel && !isPlanning(section)) {
    buildFull(providers);
  } else {
    buildShort(isPlanning(section));
  }
}

void ProjectOverview::buildFull(ProviderContainer& providers) {
  m_showsPoster = true;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(16, 10, 16, 10);
  row->setSpacing(10);
  auto* hint = new TooltipElidedLabel(kHint, this);
  hint->setObjectName(QStringLiteral("project-overview-hint"));
  setFieldHint(hint);
  row->addWidget(hint, 1);
  if (m_actions.search) {
    row->addWidget(outlinedButton(
        QStringLiteral("Cari di Proyek"), QStringLiteral("workspace_search"), QStringLiteral("project-overview-search"),
        [this] { m_actions.search(this); }, this));
  }
  auto* create = new ZelkButton(
      QStringLiteral("Create Novel"),
      [this] { async::launchAction(this, QStringLiteral("Create Novel"), createNovel()); },
      QStringLiteral("dashboard_menu_book"), this);
  create->setObjectName(QStringLiteral("project-overview-create-novel"));
  row->addWidget(create);
  column->addLayout(row);
  column->addWidget(new ProjectOverviewPoster(providers, this), 1);
}

void ProjectOverview::buildShort(bool planning) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(0);
  column->addStretch(1);
  column->addWidget(centreTitle(QStringLiteral("Novel Workspace"), QStringLiteral("project-overview-title"), this));
  column->addSpacing(8);
  auto* hint = centreHint(kHint, this);
  hint->setObjectName(QStringLiteral("project-overview-hint"));
  column->addWidget(hint);
  if (planning) {
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("project-overview-structure"));
    box->setAttribute(Qt::WA_StyledBackground, true);
    setSurfaceRole(box, QStringLiteral("surface"));
    box->setFrameShape(QFrame::StyledPanel);
    box->setFixedWidth(480);
    auto* lines = new QVBoxLayout(box);
    lines->setContentsMargins(16, 12, 16, 12);
    lines->setSpacing(6);
    auto* heading = new QLabel(QStringLiteral("STORY STRUCTURE"), box);
    setTextRole(heading, ZelkTextRole::labelSmall);
    auto* chain = new QLabel(QStringLiteral("Story → Arc → Chapter → Scene"), box);
    setTextRole(chain, ZelkTextRole::titleSmall);
    auto* note = new QLabel(QStringLiteral("Pilih novel dari Explorer untuk membuka Outline, atau buat novel pertama "
                                           "di bawah - bab dan adegan awal dibuat otomatis."),
                            box);
    note->setWordWrap(true);
    setFieldHint(note);
    for (QLabel* line : {heading, chain, note}) lines->addWidget(line);
    column->addSpacing(20);
    // Between stretches rather than aligned: an aligned item gets its size
    // hint, and the wrapped note would not get the height it needs.
    auto* centred = new QHBoxLayout;
    centred->addStretch(1);
    centred->addWidget(box);
    centred->addStretch(1);
    column->addLayout(centred);
  }
  if (m_actions.createNovel) {
    auto* create = new ZelkButton(
        QStringLiteral("Create Novel"),
        [this] { async::launchAction(this, QStringLiteral("Create Novel"), createNovel()); }, {}, this);
    create->setObjectName(QStringLiteral("project-overview-create-novel"));
    column->addSpacing(20);
    column->addWidget(create, 0, Qt::AlignHCenter);
  }
  if (m_actions.search) {
    column->addSpacing(10);
    column->addWidget(outlinedButton(
                          QStringLiteral("Cari di Proyek"), QStringLiteral("workspace_search"),
                          QStringLiteral("project-overview-search"), [this] { m_actions.search(this); }, this),
                      0, Qt::AlignHCenter);
  }
  column->addStretch(1);
}

QCoro::Task<void> ProjectOverview::createNovel() {
  // One dialog at a time.
  if (m_creating) co_return;
  m_creating = true;
  QPointer<ProjectOverview> self(this);
  auto* dialog = new CreateNovelDialog(window());
  const SharedFuture<std::optional<QString>> closed = dialogAnswer<std::optional<QString>>(
      dialog,
      [dialog](int result) { return result == QDialog::Accepted ? std::optional<QString>(dialog->title()) : std::nullopt; },
      std::nullopt);
  dialog->field()->setFocus();
  const std::optional<QString> title = co_await closed;
  if (!self) co_return;
  m_creating = false;
  if (!title || !m_actions.createNovel) co_return;
  std::function<QCoro::Task<void>(QString)> create = m_actions.createNovel;
  bool created = true;
  try {
    QCoro::Task<void> creation = create(*title);
    co_await creation;
  } catch (...) {
    created = false;
  }
  if (!self) co_return;
  if (NoticeHost* notices = NoticeHost::of(this)) {
    notices->show(created ? QStringLiteral("Novel created.") : QStringLiteral("Novel gagal dibuat. Coba lagi."),
                  std::chrono::seconds(4));
  }
}

}  // namespace zelk
