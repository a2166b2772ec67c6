/*
 * Builds the export and import option dialogs and turns the selected radio button into an options
 * value. The two show functions create a dialog and hand it to runOptionsDialog, which takes the
 * answer from the dialog's choice() when it was accepted. The import dialog also has three pages,
 * and load() moves it from reading to either failure or the options once the loader finishes. Its
 * radio buttons sit on the last page, so the user cannot confirm an import before the archive's
 * representation has been read.
 */
#include "features/novel_workspaces/presentation/workspace_archive_dialogs.h"

#include "core/async/launch_action.h"
#include "core/platform/modal_dialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace zelk {

namespace {

constexpr int kArchiveDialogWidth = 360;

// The pointers are not owned; the callers pass string literals.
struct Choice {
  const char* value;
  const char* title;
  const char* subtitle;
};

QLabel* wrapped(const QString& text) {
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  return label;
}

// One radio line per choice, each with its subtitle below.
QButtonGroup* addChoices(QVBoxLayout* column, const std::vector<Choice>& choices, QWidget* owner) {
  // The group belongs to owner, but it does not own its buttons; those get their parent from the
  // layout they are added to.
  auto* group = new QButtonGroup(owner);
  int id = 0;
  for (const Choice& choice : choices) {
    auto* radio = new QRadioButton(QString::fromUtf8(choice.title));
    radio->setObjectName(QString::fromLatin1(choice.value));
    // Ids count from 0 in list order, and choice() switches on those numbers: the third entry gets
    // 2. Reordering a list therefore means changing the cases in choice() as well.
    group->addButton(radio, id++);
    column->addWidget(radio);
    auto* subtitle = wrapped(QString::fromUtf8(choice.subtitle));
    subtitle->setContentsMargins(24, 0, 0, 6);
    QFont font = subtitle->font();
    // Scaled from the label's own font, so a 10 pt font becomes 9 pt.
    font.setPointSizeF(font.pointSizeF() * 0.9);
    subtitle->setFont(font);
    column->addWidget(subtitle);
  }
  return group;
}

// Needs a Dialog whose choice() returns std::optional<Result>. Any code other than Accepted yields
// nothing without asking choice(), so a radio button clicked before Cancel has no effect.
template <typename Dialog, typename Result>
QCoro::Task<std::optional<Result>> runOptionsDialog(Dialog* dialog) {
  const SharedFuture<std::optional<Result>> answer = dialogAnswer<std::optional<Result>>(
      dialog,
      [dialog](int code) -> std::optional<Result> {
        if (code != QDialog::Accepted) return std::nullopt;
        return dialog->choice();
      },
      std::nullopt);
  co_return co_await answer;
}

}  // namespace

WorkspaceExportOptionsDialog::WorkspaceExportOptionsDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("workspace-export-options-dialog"));
  setWindowTitle(QStringLiteral("Export novel workspace"));
  auto* column = new QVBoxLayout(this);
  auto* content = new QWidget;
  // The width is fixed on this inner widget so that the wrapped texts have a definite width to
  // break at.
  content->setFixedWidth(kArchiveDialogWidth);
  auto* lines = new QVBoxLayout(content);
  lines->setContentsMargins(0, 0, 0, 0);
  auto* title = new QLabel(QStringLiteral("Export novel workspace"));
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  lines->addWidget(title);
  lines->addWidget(wrapped(QStringLiteral("How should linked characters be represented?")));
  m_group = addChoices(lines,
                       {{"referenceManifest", "Reference manifest",
                         "Archive links only; characters stay in their canonical project."},
                        {"embeddedSnapshot", "Embedded snapshot", "Copies linked characters into the archive as a snapshot."},
                        {"fork", "Fork", "Embeds characters as a diverging fork of the canonical ones."}},
                       this);
  column->addWidget(content);
  auto* buttons = new QDialogButtonBox;
  QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("workspace-export-cancel"));
  m_export = buttons->addButton(QStringLiteral("Export"), QDialogButtonBox::AcceptRole);
  m_export->setObjectName(QStringLiteral("workspace-export-confirm"));
  m_export->setEnabled(false);
  // A button group is exclusive by default, and a click cannot clear its selection, so the button
  // never has to be disabled again. The signal reports user clicks only; a setChecked() from code
  // would leave the button disabled.
  connect(m_group, &QButtonGroup::idClicked, this, [this] { m_export->setEnabled(true); });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  column->addWidget(buttons);
}

// With nothing selected checkedId() is -1, which ends in the default case.
std::optional<WorkspaceExportOptions> WorkspaceExportOptionsDialog::choice() const {
  switch (m_group->checkedId()) {
    case 0: return WorkspaceExportOptions{WorkspaceCharacterRepresentation::referenceManifest};
    case 1: return WorkspaceExportOptions{WorkspaceCharacterRepresentation::embeddedSnapshot};
    case 2: return WorkspaceExportOptions{WorkspaceCharacterRepresentation::fork};
    default: return std::nullopt;
  }
}

WorkspaceImportOptionsDialog::WorkspaceImportOptionsDialog(RepresentationLoader loader, QWidget* parent)
    : QDialog(parent), m_loader(std::move(loader)) {
  setObjectName(QStringLiteral("workspace-import-options-dialog"));
  setWindowTitle(QStringLiteral("Import novel workspace"));
  auto* column = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("Import novel workspace"));
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  column->addWidget(title);
  // The order of the addWidget calls fixes the page numbers that load() uses: 0 reading, 1 failed,
  // 2 options. The first page added is the one shown at the start.
  m_pages = new QStackedWidget;
  m_pages->setFixedWidth(kArchiveDialogWidth);

  auto* reading = new QWidget;
  auto* readingColumn = new QVBoxLayout(reading);
  auto* progress = new QProgressBar;
  // An empty range turns the bar into a moving busy indicator, since no amount of progress is
  // known.
  progress->setRange(0, 0);
  progress->setTextVisible(false);
  readingColumn->addWidget(progress);
  readingColumn->addWidget(new QLabel(QStringLiteral("Reading archive…")));
  readingColumn->addStretch(1);
  m_pages->addWidget(reading);

  auto* failed = new QWidget;
  auto* failedColumn = new QVBoxLayout(failed);
  failedColumn->addWidget(new QLabel(QStringLiteral("Failed to read the archive.")));
  failedColumn->addStretch(1);
  m_pages->addWidget(failed);

  auto* options = new QWidget;
  auto* optionsColumn = new QVBoxLayout(options);
  optionsColumn->setContentsMargins(0, 0, 0, 0);
  optionsColumn->addWidget(new QLabel(QStringLiteral("Characters travel as:")));
  m_representation = new QLabel;
  m_representation->setObjectName(QStringLiteral("representation-label"));
  QFont large = m_representation->font();
  large.setPointSizeF(large.pointSizeF() * 1.3);
  large.setBold(true);
  m_representation->setFont(large);
  optionsColumn->addWidget(m_representation);
  optionsColumn->addWidget(new QLabel(QStringLiteral("If the novel already exists:")));
  m_group = addChoices(optionsColumn,
                       {{"fail", "Fail", "Refuse the import when the target novel already exists."},
                        {"skip", "Skip", "Leave the existing novel completely untouched."},
                        {"adoptExistingLinks", "Adopt existing links",
                         "Keep existing files and insert only missing link entries."}},
                       this);
  m_pages->addWidget(options);
  column->addWidget(m_pages);

  auto* buttons = new QDialogButtonBox;
  QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("workspace-import-cancel"));
  m_import = buttons->addButton(QStringLiteral("Import"), QDialogButtonBox::AcceptRole);
  m_import->setObjectName(QStringLiteral("workspace-import-confirm"));
  m_import->setEnabled(false);
  // After a failed read the radio buttons are never shown, so Import stays disabled and the dialog
  // can only be dismissed.
  connect(m_group, &QButtonGroup::idClicked, this, [this] { m_import->setEnabled(true); });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  column->addWidget(buttons);
}

// An empty optional equals none of the tokens and falls through to the last line, as does a token
// not listed here. The tokens are written with underscores, unlike the object names of the export
// choices.
QString WorkspaceImportOptionsDialog::representationLabel(const std::optional<QString>& token) {
  if (token == QStringLiteral("reference_manifest")) return QStringLiteral("Reference manifest");
  if (token == QStringLiteral("embedded_snapshot")) return QStringLiteral("Embedded snapshot");
  if (token == QStringLiteral("fork")) return QStringLiteral("Fork");
  return QStringLiteral("Not declared");
}

// A dialog that is hidden and shown again gets another show event, so the flag lets only the first
// one start load().
void WorkspaceImportOptionsDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (m_loadStarted) return;
  // Asked once, when the dialog is first shown.
  m_loadStarted = true;
  async::launchAction(this, QStringLiteral("Load options"), load());
}

// The dialog may be destroyed while the loader is awaited. The QPointer becomes null in that case,
// and the loader is copied so that the function object being run lives in the coroutine and not in
// the dialog.
QCoro::Task<void> WorkspaceImportOptionsDialog::load() {
  const QPointer<WorkspaceImportOptionsDialog> self = this;
  const RepresentationLoader loader = m_loader;
  bool failed = false;
  QString token;
  bool declared = false;
  try {
    // Without a loader the options page still opens, labelled "Not declared".
    if (loader) {
      const std::optional<QString> loaded = co_await loader();
      declared = loaded.has_value();
      token = loaded.value_or(QString());
    }
  } catch (...) {
    // Whatever was thrown is reduced to this flag; the failure page gives no detail.
    failed = true;
  }
  // Members are used from here on, so this test has to come directly after the await.
  if (!self) co_return;
  if (failed) {
    m_pages->setCurrentIndex(1);
    co_return;
  }
  m_representation->setText(representationLabel(declared ? std::optional<QString>(token) : std::nullopt));
  m_pages->setCurrentIndex(2);
}

// The numbers follow the list in the constructor: selecting "Skip", the second entry, gives 1 and
// so the skip choice.
std::optional<WorkspaceImportOptions> WorkspaceImportOptionsDialog::choice() const {
  switch (m_group->checkedId()) {
    case 0: return WorkspaceImportOptions{WorkspaceImportCollisionChoice::fail};
    case 1: return WorkspaceImportOptions{WorkspaceImportCollisionChoice::skip};
    case 2: return WorkspaceImportOptions{WorkspaceImportCollisionChoice::adoptExistingLinks};
    default: return std::nullopt;
  }
}

QCoro::Task<std::optional<WorkspaceExportOptions>> showWorkspaceExportOptionsDialog(QWidget* context) {
  return runOptionsDialog<WorkspaceExportOptionsDialog, WorkspaceExportOptions>(
      new WorkspaceExportOptionsDialog(context));
}

// The loader is only stored here; it is called when the dialog is first shown.
QCoro::Task<std::optional<WorkspaceImportOptions>> showWorkspaceImportOptionsDialog(
    QWidget* context, WorkspaceImportOptionsDialog::RepresentationLoader loader) {
  return runOptionsDialog<WorkspaceImportOptionsDialog, WorkspaceImportOptions>(
      new WorkspaceImportOptionsDialog(std::move(loader), context));
}

}  // namespace zelk
