/*
 * Proposes character traits from a novel's text through an AI provider and writes only the ones
 * the user ticks. The sheet is a small state machine: m_phase picks the page, render() swaps it
 * in, and the flow runs from consent through loading to either proposals or failed, from where a
 * retry starts the analysis again. Chosen novel, provider and ticks live in members rather than in
 * widgets, since pages are rebuilt from them. The long steps are static coroutines that hold a
 * guarded pointer to the sheet and keep the session alive themselves, so closing the sheet mid-way
 * does not pull either away.
 */
#include "features/character/presentation/character_trait_extraction_sheet.h"

#include "core/async/launch_action.h"
#include "core/crypto/crypto.h"
#include "core/diagnostics/error_hooks.h"
#include "core/diagnostics/secret_redactor.h"
#include "core/errors.h"
#include "core/platform/modal_dialog.h"
#include "core/state/provider_container.h"
#include "core/time/project_clock_provider.h"
#include "design_system/notice_host.h"
#include "design_system/zelk_qt_style.h"
#include "features/ai/application/ai_generation_runtime_provider.h"
#include "features/ai/presentation/small_spinner.h"
#include "features/character/application/character_commands.h"
#include "features/character/application/character_providers.h"
#include "features/character/data/character_repository.h"
#include "project_store/commands/command_bus.h"
#include "project_store/persistence/open_project_session.h"
#include "project_store/persistence/project_mutation_runtime.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"
#include "shared/widgets/wrap_layout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace zelk {

namespace {

constexpr int kMinimumHeight = 220;
// Dragging the handle this far below its start closes the sheet.
constexpr int kDismissDrag = 120;

// Text can be selected with the mouse, so quotes and error messages can be copied out of the
// sheet.
QLabel* label(const QString& text, const QString& objectName, ZelkTextRole role = ZelkTextRole::bodyMedium) {
  auto* view = new QLabel(text);
  view->setObjectName(objectName);
  view->setWordWrap(true);
  view->setTextInteractionFlags(Qt::TextSelectableByMouse);
  setTextRole(view, role);
  return view;
}

// Auto-default is switched off so that Enter in the dialog does not press a button such as the one
// that sends text to the provider.
QPushButton* button(const QString& text, const QString& objectName, bool filled = false) {
  auto* view = new QPushButton(text);
  view->setObjectName(objectName);
  view->setAutoDefault(false);
  if (filled) setButtonVariant(view, QStringLiteral("filled"));
  return view;
}

// Callers cast the page's layout back to QVBoxLayout without a check, so the layout type made here
// must stay the same.
QWidget* page(const QString& objectName) {
  auto* box = new QWidget;
  box->setObjectName(objectName);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  return box;
}

// The equal stretch gives the buttons equal widths. The row has no parent until the caller adds it
// to a layout.
QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons) {
  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  for (QPushButton* item : buttons) row->addWidget(item, 1);
  return row;
}

// The grip at the top edge: a short rounded bar.
class DragHandle final : public QWidget {
 public:
  // The handle only draws itself and sets the cursor; the dragging is done by the sheet's event
  // filter.
  DragHandle() {
    setObjectName(QStringLiteral("trait-sheet-handle"));
    setFixedHeight(18);
    setCursor(Qt::SizeVerCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Mid));
    // Centred across the width: at 600 pixels the 40-pixel bar starts at x = 280. Seven pixels
    // above and below the 4-pixel bar make up the fixed height of 18.
    painter.drawRoundedRect(QRectF(width() / 2.0 - 20, 7, 40, 4), 2, 2);
  }
};

}  // namespace

// The sheet is parented to the context's top-level window, whose geometry later decides where it
// sits. With no context it has no parent and skips that placement.
QCoro::Task<void> CharacterTraitExtractionSheet::show(QWidget* context, ProviderContainer& providers,
                                                      QString characterId, QString displayName) {
  auto* sheet = new CharacterTraitExtractionSheet(providers, std::move(characterId), std::move(displayName),
                                                  context != nullptr ? context->window() : nullptr);
  co_await runModalDialog(sheet);
}

CharacterTraitExtractionSheet::CharacterTraitExtractionSheet(ProviderContainer& providers, QString characterId,
                                                             QString displayName, QWidget* window)
    : QDialog(window, Qt::Dialog | Qt::FramelessWindowHint),
      m_providers(providers),
      m_characterId(std::move(characterId)),
      m_displayName(std::move(displayName)),
      m_handle(new DragHandle) {
  setObjectName(QStringLiteral("trait-extraction-sheet"));
  setWindowModality(Qt::WindowModal);
  setAttribute(Qt::WA_StyledBackground, true);
  setSurfaceRole(this, QStringLiteral("surface"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 4, 20, 20);
  layout->setSpacing(8);
  layout->addWidget(m_handle);
  // Routes the handle's mouse events to eventFilter(), which resizes or closes the sheet.
  m_handle->installEventFilter(this);
  m_body = new QVBoxLayout;
  layout->addLayout(m_body, 1);
  // The consent page is shown at once, before the novels are known; loadNovelsIn() draws it again
  // when they arrive. Without an open project no load is started, and the page stays on its note
  // about having no novel.
  render();
  if (readOpenProjectSession(m_providers)) {
    m_novelsRequested = true;
    async::launchAction(this, QStringLiteral("Muat novel"), loadNovelsIn(this, &m_providers));
  }
}

void CharacterTraitExtractionSheet::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The placement is done once, so showing the sheet again keeps a height the user has dragged to.
  if (m_placed || parentWidget() == nullptr) return;
  m_placed = true;
  const QRect window = parentWidget()->window()->geometry();
  // Three fifths of the window, but not under the minimum: a window 1000 high gives 600, and one
  // 300 high gives 220 instead of 180.
  const int height = std::max(kMinimumHeight, std::min(window.height(), window.height() * 3 / 5));
  placeAtBottom(height);
  // Rises from the bottom edge.
  auto* rise = new QPropertyAnimation(this, "pos", this);
  rise->setDuration(180);
  // The end point is the position placeAtBottom() has just set, so the placement must come before
  // the animation is built.
  rise->setStartValue(QPoint(pos().x(), window.bottom()));
  rise->setEndValue(pos());
  rise->setEasingCurve(QEasingCurve::OutCubic);
  rise->start(QAbstractAnimation::DeleteWhenStopped);
}

// Keeps the bottom edge fixed to the window's and lets only the top edge move, which is what makes
// a drag on the handle feel like pulling the sheet up or down.
void CharacterTraitExtractionSheet::placeAtBottom(int height) {
  if (parentWidget() == nullptr) {
    resize(std::max(width(), 560), height);
    return;
  }
  const QRect window = parentWidget()->window()->geometry();
  // The lower bound shrinks with a small window because std::clamp needs it to be no larger than
  // the upper one. In a window 200 high both bounds are 200, so the sheet fills it.
  const int clamped = std::clamp(height, std::min(kMinimumHeight, window.height()), window.height());
  // QRect::bottom() is the last row inside the rectangle, hence the added 1. For a window at top 0
  // with height 1000, bottom() is 999, and a sheet 600 high starts at 400 and ends exactly on row
  // 999.
  setGeometry(window.left(), window.bottom() + 1 - clamped, window.width(), clamped);
}

// A press records the start, moves resize from it, and the release decides whether to close.
// m_dragFrom is the pointer's global y at the press and a negative value means no drag is running,
// so stray moves and releases fall through to QDialog.
bool CharacterTraitExtractionSheet::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_handle) {
    if (event->type() == QEvent::MouseButtonPress) {
      // Global coordinates are needed because the handle itself moves as the sheet is resized; a
      // position relative to the handle would shift under the pointer.
      m_dragFrom = static_cast<QMouseEvent*>(event)->globalPosition().toPoint().y();
      m_dragHeight = height();
      return true;
    }
    if (event->type() == QEvent::MouseMove && m_dragFrom >= 0) {
      const int dy = static_cast<QMouseEvent*>(event)->globalPosition().toPoint().y() - m_dragFrom;
      // The height is worked out from the start of the drag, not from the last move, so errors do
      // not add up. Starting at height 500, a pointer 60 pixels lower gives 440, and one 60 pixels
      // higher gives 560, within the limits of placeAtBottom().
      placeAtBottom(m_dragHeight - dy);
      return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && m_dragFrom >= 0) {
      const int dy = static_cast<QMouseEvent*>(event)->globalPosition().toPoint().y() - m_dragFrom;
      m_dragFrom = -1;
      // A release 130 pixels below the start closes the sheet; one at exactly 120 leaves it open
      // at the height it was dragged to.
      if (dy > kDismissDrag) reject();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

QCoro::Task<void> CharacterTraitExtractionSheet::loadNovelsIn(QPointer<CharacterTraitExtractionSheet> self,
                                                              ProviderContainer* providers) {
  const std::shared_ptr<ProjectSession> session = readOpenProjectSession(*providers);
  if (!session) co_return;
  const std::vector<NovelOption> novels =
      co_await CharacterTraitExtractionService::listNovels(session->database(), session->manifest().projectId());
  if (!self) co_return;
  self->m_novels = novels;
  // The first novel is preselected, so the analysis has a source even if the user leaves the list
  // alone. With no novels the id is empty and analyzeIn() refuses to start.
  self->m_novelId = novels.empty() ? std::nullopt : std::optional<QString>(novels.front().id);
  // On any other page the list is only stored, since drawing again would rebuild a page the user
  // may be working in.
  if (self->m_phase == Phase::consent) self->render();
}

// m_selected holds positions in m_result->proposals, without duplicates and in the order ticked.
// The button is updated in place rather than through render(), which would rebuild the list and
// lose its scroll position.
void CharacterTraitExtractionSheet::toggle(int position, bool ticked) {
  const auto at = std::find(m_selected.begin(), m_selected.end(), position);
  if (ticked && at == m_selected.end()) m_selected.push_back(position);
  if (!ticked && at != m_selected.end()) m_selected.erase(at);
  if (auto* apply = findChild<QPushButton*>(QStringLiteral("trait-apply"))) {
    apply->setText(QStringLiteral("Terapkan (%1)").arg(m_selected.size()));
    apply->setEnabled(!m_selected.empty());
  }
}

void CharacterTraitExtractionSheet::fail(QString text) {
  m_error = std::move(text);
  m_phase = Phase::failed;
  render();
}

// The names and ids are copied into the coroutine when it starts, so the run keeps the novel and
// provider that were chosen at that moment.
QCoro::Task<void> CharacterTraitExtractionSheet::analyze() {
  return analyzeIn(this, &m_providers, m_displayName, m_novelId, m_providerId);
}

QCoro::Task<void> CharacterTraitExtractionSheet::analyzeIn(QPointer<CharacterTraitExtractionSheet> self,
                                                           ProviderContainer* providers, QString displayName,
                                                           std::optional<QString> novelId, QString providerId) {
  const std::shared_ptr<ProjectSession> session = readOpenProjectSession(*providers);
  // A missing novel id is treated like a closed project, because the manuscript is built from one
  // particular novel.
  if (!session || !novelId) {
    if (self) self->fail(QStringLiteral("Buka proyek dengan minimal satu novel untuk ekstraksi."));
    co_return;
  }
  const QString novel = *novelId;
  if (self) {
    self->m_phase = Phase::loading;
    self->m_error.reset();
    // The ticks are positions in the previous result and would point at unrelated proposals in the
    // next one.
    self->m_selected.clear();
    self->render();
  }
  QString failure;
  bool failed = false;
  std::optional<TraitProposalResult> result;
  try {
    const QString manuscript = co_await CharacterTraitExtractionService::buildManuscript(
        session->database(), displayName, session->manifest().projectId(), novel);
    // Blank text is reported as the name not being found, and the run ends here, before the AI
    // runtime is fetched or the provider is asked for anything.
    if (manuscript.trimmed().isEmpty()) {
      if (self) {
        self->fail(QStringLiteral("Nama \"%1\" tidak muncul di naskah novel ini, jadi tidak ada yang bisa "
                                  "dianalisis.")
                       .arg(displayName));
      }
      co_return;
    }
    const std::shared_ptr<AiGenerationRuntime> runtime = co_await providers->future(aiGenerationRuntimeProvider);
    if (!runtime) throw StateError(QStringLiteral("AI runtime unavailable for the active project."));
    // Captures the runtime by value, which keeps it alive for as long as the extraction holds this
    // function.
    const CharacterTraitExtractionService::Generate generate = [runtime, providerId](QString prompt) {
      return runtime->generateText(std::move(prompt), providerId);
    };
    result = co_await CharacterTraitExtractionService::extractProposals(displayName, generate, manuscript);
  } catch (...) {
    // A separate flag records the failure, so the outcome does not depend on the error text being
    // non-empty.
    failed = true;
    failure = userErrorText(std::current_exception());
  }
  // A sheet closed meanwhile drops the outcome.
  if (!self || !self->isVisible()) co_return;
  if (failed) {
    // A provider's error may echo a key or token.
    self->fail(SecretRedactor::redact(failure));
    co_return;
  }
  // The result must be stored before render(), because the proposals page reads m_result without
  // checking it.
  self->m_result = std::move(result);
  self->m_phase = Phase::proposals;
  self->render();
}

QCoro::Task<void> CharacterTraitExtractionSheet::applySelected() { return applyIn(this, &m_providers); }

// Writes the ticked proposals as one command. Nothing is awaited before the command is executed,
// so the check of self on the first line holds up to that point; after it, self is tested again
// before each use.
QCoro::Task<void> CharacterTraitExtractionSheet::applyIn(QPointer<CharacterTraitExtractionSheet> self,
                                                         ProviderContainer* providers) {
  if (!self || !self->m_result || self->m_selected.empty()) co_return;
  const std::shared_ptr<ProjectSession> session = readOpenProjectSession(*providers);
  if (!session) co_return;
  const QString projectId = session->manifest().projectId();
  auto repository = std::make_shared<CharacterRepository>(session->database(), projectId, session->package().root(),
                                                          *providers->read(projectClockProvider));
  // Read afresh rather than taken from when the sheet was opened, so edits made to the character
  // since then are kept as the starting point.
  const std::optional<CharacterModel> before = repository->getCharacter(self->m_characterId);
  if (!before || before->projectId != projectId) {
    self->fail(QStringLiteral("Karakter tidak ditemukan di proyek aktif."));
    co_return;
  }
  CharacterModel after = *before;
  // Each trait is applied on top of the previous result, in the order the boxes were ticked, so
  // traits for different fields build up in one model.
  for (int position : self->m_selected) {
    const TraitProposal& proposal = self->m_result->proposals.at(static_cast<std::size_t>(position));
    after = applyTraitToModel(after, proposal.field, proposal.value);
  }
  // Copied out because the sheet may be gone after the wait below, while the id is still needed to
  // invalidate the workspace.
  const QString characterId = self->m_characterId;
  QString failure;
  try {
    // The command carries the character before and after the change, so all ticked traits reach
    // the bus as a single change instead of one per trait.
    auto command = std::make_shared<UpdateCharacterCommand>(uuidV4(), projectId, QStringLiteral("Apply extracted traits"),
                                                            repository, *before, after);
    co_await session->mutationRuntime().bus().execute(std::move(command));
  } catch (const std::exception& error) {
    failure = async::failureMessage(std::current_exception());
  }
  if (!failure.isEmpty()) {
    // The proposals stay, so the user can try again or cancel.
    if (self) {
      if (NoticeHost* host = NoticeHost::of(self)) {
        host->show(QStringLiteral("Identity update failed: ") + SecretRedactor::redact(failure));
      }
    }
    co_return;
  }
  // Done even when the sheet has been closed, since the stored character has changed and these
  // providers would otherwise keep the old one.
  providers->invalidate(characterWorkspaceProvider(characterId));
  providers->invalidate(characterControllerProvider(projectId));
  if (self) self->accept();
}

// Builds the page for the current phase from the members and puts it in place of the old one.
// Callers set m_phase and whatever the page reads first.
void CharacterTraitExtractionSheet::render() {
  QWidget* next = nullptr;
  switch (m_phase) {
    case Phase::consent: next = consent(); break;
    case Phase::loading: {
      next = page(QStringLiteral("trait-loading"));
      auto* progress = new SmallSpinner(36, 3.0);
      progress->setObjectName(QStringLiteral("trait-progress"));
      auto* column = static_cast<QVBoxLayout*>(next->layout());
      column->addStretch(1);
      column->addWidget(progress, 0, Qt::AlignCenter);
      column->addStretch(1);
      break;
    }
    case Phase::proposals: next = proposals(); break;
    case Phase::failed: next = failed(); break;
  }
  if (m_content != nullptr) {
    m_content->hide();
    // Deletion is deferred because render() can run from a click on a button inside the old page,
    // and destroying that button during its own signal would crash. Hiding the page first takes it
    // out of view and out of the layout's space at once.
    m_content->deleteLater();
  }
  m_content = next;
  m_body->addWidget(m_content, 1);
  m_content->show();
}

// Rebuilt from m_novels, m_novelId and m_providerId, so a provider picked before the novels arrive
// is still selected when the page is drawn again.
QWidget* CharacterTraitExtractionSheet::consent() {
  QWidget* box = page(QStringLiteral("trait-consent"));
  auto* column = static_cast<QVBoxLayout*>(box->layout());
  column->addWidget(label(QStringLiteral("Ekstraksi ciri dari naskah — ") + m_displayName,
                          QStringLiteral("trait-title"), ZelkTextRole::titleLarge));
  column->addWidget(label(QStringLiteral("Potongan naskah yang menyebut karakter ini akan DIKIRIM ke provider AI "
                                         "yang dipilih di bawah. Hasilnya hanya proposal ber-kutipan: tidak ada "
                                         "field yang berubah sampai kamu mencentang dan menekan Terapkan."),
                          QStringLiteral("trait-consent-text")));
  if (m_novels.empty()) {
    auto* note = label(QStringLiteral("Belum ada novel di proyek ini."), QStringLiteral("trait-no-novels"));
    setFieldHint(note);
    column->addWidget(note);
  } else {
    column->addWidget(label(QStringLiteral("Novel sumber"), QString(), ZelkTextRole::labelLarge));
    auto* novels = new QComboBox;
    novels->setObjectName(QStringLiteral("trait-novel"));
    for (const NovelOption& novel : m_novels) {
      novels->addItem(novel.title, novel.id);
      if (m_novelId && novel.id == *m_novelId) novels->setCurrentIndex(novels->count() - 1);
    }
    // activated fires only on a user's choice, not on setCurrentIndex(), so filling the list does
    // not write back to m_novelId.
    connect(novels, &QComboBox::activated, this, [this, novels](int index) {
      if (index >= 0) m_novelId = novels->itemData(index).toString();
    });
    column->addWidget(novels);
  }
  column->addWidget(label(QStringLiteral("Provider AI"), QString(), ZelkTextRole::labelLarge));
  auto* providers = new QComboBox;
  providers->setObjectName(QStringLiteral("trait-provider"));
  for (const auto& [name, id] : {std::pair{"OpenAI", "openai"}, std::pair{"Gemini", "gemini"},
                                 std::pair{"Ollama (lokal)", "ollama"}}) {
    providers->addItem(QString::fromUtf8(name), QString::fromLatin1(id));
    if (m_providerId == QLatin1String(id)) providers->setCurrentIndex(providers->count() - 1);
  }
  connect(providers, &QComboBox::activated, this, [this, providers](int index) {
    const QString id = index >= 0 ? providers->itemData(index).toString() : QString();
    // An entry without an id falls back to the first provider in the list above, so the analysis
    // is not started with an empty one.
    m_providerId = id.isEmpty() ? QStringLiteral("openai") : id;
  });
  column->addWidget(providers);
  column->addStretch(1);
  QPushButton* cancel = button(QStringLiteral("Batal"), QStringLiteral("trait-cancel"));
  QPushButton* analyse = button(QStringLiteral("Analisis"), QStringLiteral("trait-analyze"), true);
  // Stays disabled until a novel is known; loadNovelsIn() enables it by drawing the page again.
  analyse->setEnabled(!m_novels.empty());
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(analyse, &QPushButton::clicked, this,
          [this] { async::launchAction(this, QStringLiteral("Analisis"), analyze()); });
  column->addLayout(buttonRow({cancel, analyse}));
  return box;
}

// Expects m_result to be set. The index of each proposal in the result is what its check box
// passes to toggle(), and applyIn() later uses it to find the proposal again, so the list must be
// shown in the order of the result.
QWidget* CharacterTraitExtractionSheet::proposals() {
  QWidget* box = page(QStringLiteral("trait-proposals"));
  auto* column = static_cast<QVBoxLayout*>(box->layout());
  const std::vector<TraitProposal>& items = m_result->proposals;
  column->addWidget(label(QStringLiteral("Proposal (%1) — centang yang benar").arg(items.size()),
                          QStringLiteral("trait-title"), ZelkTextRole::titleLarge));
  auto* list = new QWidget;
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(12);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const TraitProposal& proposal = items[i];
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("trait-proposal-%1").arg(i));
    auto* cells = new QHBoxLayout(row);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setSpacing(10);
    auto* tick = new QCheckBox;
    tick->setObjectName(QStringLiteral("trait-proposal-tick-%1").arg(i));
    // Set before the signal is connected, so restoring a tick does not call toggle().
    tick->setChecked(std::find(m_selected.begin(), m_selected.end(), static_cast<int>(i)) != m_selected.end());
    connect(tick, &QCheckBox::toggled, this, [this, i](bool on) { toggle(static_cast<int>(i), on); });
    cells->addWidget(tick, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(label(proposal.field + QStringLiteral(": ") + proposal.value,
                           QStringLiteral("trait-proposal-title-%1").arg(i), ZelkTextRole::titleSmall));
    for (const TraitCitation& citation : proposal.citations) {
      auto* quote = label(QStringLiteral("Bab %1: \u201C%2\u201D").arg(citation.chapter).arg(citation.quote),
                          QStringLiteral("trait-citation"), ZelkTextRole::bodySmall);
      setFieldHint(quote);
      texts->addWidget(quote);
    }
    cells->addLayout(texts, 1);
    rows->addWidget(row);
  }
  if (!m_result->unknown.isEmpty()) {
    auto* chips = new QWidget;
    chips->setObjectName(QStringLiteral("trait-unknown"));
    auto* wrap = new WrapLayout(6, 6, chips);
    for (const QString& entry : m_result->unknown) {
      auto* chip = label(QStringLiteral("unknown: ") + entry, QStringLiteral("trait-unknown-chip"),
                         ZelkTextRole::labelSmall);
      // Unwrapped, so a chip asks for the width of its text and the wrap layout moves whole chips
      // to the next line.
      chip->setWordWrap(false);
      chip->setAttribute(Qt::WA_StyledBackground, true);
      setSurfaceRole(chip, QStringLiteral("surfaceAlt"));
      chip->setContentsMargins(8, 3, 8, 3);
      wrap->addWidget(chip);
    }
    rows->addWidget(chips);
  }
  // Takes up the spare height, so a short list stays at the top of the scroll area instead of
  // spreading out.
  rows->addStretch(1);
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("trait-proposal-list"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(list);
  column->addWidget(scroll, 1);
  QPushButton* cancel = button(QStringLiteral("Batal"), QStringLiteral("trait-cancel"));
  // Starts with the same text and enabled state that toggle() maintains. toggle() finds this
  // button by its object name, so the name must match there.
  QPushButton* apply =
      button(QStringLiteral("Terapkan (%1)").arg(m_selected.size()), QStringLiteral("trait-apply"), true);
  apply->setEnabled(!m_selected.empty());
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(apply, &QPushButton::clicked, this,
          [this] { async::launchAction(this, QStringLiteral("Terapkan"), applySelected()); });
  column->addLayout(buttonRow({cancel, apply}));
  return box;
}

QWidget* CharacterTraitExtractionSheet::failed() {
  QWidget* box = page(QStringLiteral("trait-failed"));
  auto* column = static_cast<QVBoxLayout*>(box->layout());
  column->addWidget(label(QStringLiteral("Ekstraksi gagal"), QStringLiteral("trait-title"), ZelkTextRole::titleLarge));
  column->addWidget(label(m_error.value_or(QStringLiteral("Kesalahan tidak dikenal.")), QStringLiteral("trait-error")));
  column->addStretch(1);
  QPushButton* close = button(QStringLiteral("Tutup"), QStringLiteral("trait-close"));
  QPushButton* retry = button(QStringLiteral("Coba lagi"), QStringLiteral("trait-retry"), true);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  // Goes straight back to the analysis with the novel and provider already chosen, without passing
  // through the consent page again.
  connect(retry, &QPushButton::clicked, this,
          [this] { async::launchAction(this, QStringLiteral("Analisis"), analyze()); });
  column->addLayout(buttonRow({close, retry}));
  return box;
}

}  // namespace zelk
