/*
 * Fills the labelled reference slots of a character from the open project and lets the user bind
 * an image file to one of them. Control runs one way: refresh() notices a project arriving,
 * reload() reads the rows from the session's database, characterReferenceSlots() matches them to
 * the labels, and draw() rebuilds the tiles from m_slots. Adding an image is a coroutine that may
 * outlive the card, so it holds a guarded pointer, checks it after each wait, and ends in reload()
 * to show the new row. With no project open the same path yields empty slots.
 */
#include "features/character/presentation/character_references_card.h"

#include "core/async/launch_action.h"
#include "core/platform/file_dialogs.h"
#include "core/platform/modal_dialog.h"
#include "core/state/provider_container.h"
#include "core/state/provider_watcher.h"
#include "core/time/project_clock_provider.h"
#include "database/project/daos/character_dao.h"
#include "database/project/project_database.h"
#include "database/project/tables/character_references.h"
#include "design_system/notice_host.h"
#include "core/diagnostics/error_hooks.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_load_failure.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme_context.h"
#include "features/character/data/character_reference_binder.h"
#include "features/character/data/character_reference_files.h"
#include "features/character/presentation/character_image_box.h"
#include "features/character/presentation/character_image_card_parts.h"
#include "project_store/persistence/open_project_session.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"
#include "shared/widgets/themed_label.h"
#include "shared/widgets/wrap_layout.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelk {

namespace {

// A label over an image, on a band of the surface colour so it stays legible.
class CaptionBand final : public QWidget {
 public:
  // Adding the label to the layout makes the band its parent, so the label is destroyed with the
  // band.
  explicit CaptionBand(QWidget* label) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 1, 6, 1);
    layout->addWidget(label);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(ZelkThemeContext::palette().surface, 0.85));
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
  }
};

const std::vector<FileTypeGroup> kImages{
    {QStringLiteral("Images"),
     {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("webp"),
      QStringLiteral("gif")}}};

}  // namespace

// The order here sets both the tile order and the order of the dialog's options. The lower-cased
// label is also the key that row types are matched against, so rewording a label cuts it off from
// rows stored under the old word.
const QStringList& characterReferenceSlotLabels() {
  static const QStringList labels{QStringLiteral("Face"),   QStringLiteral("Hair"), QStringLiteral("Full Body"),
                                  QStringLiteral("Outfit"), QStringLiteral("Pose"), QStringLiteral("Expression")};
  return labels;
}

// For example, with rows " face " (file not found), "Face" (b.png) and "FACE" (c.png), the first
// is skipped without claiming the slot, b.png fills it, and c.png is ignored. A type that matches
// no label is collected but has no slot to appear in.
std::vector<CharacterReferenceSlot> characterReferenceSlots(const std::vector<CharacterReferenceRowView>& rows,
                                                            const QString& packageRoot) {
  QMap<QString, QString> found;
  for (const CharacterReferenceRowView& row : rows) {
    const QString type = row.type.trimmed().toLower();
    if (type.isEmpty() || found.contains(type)) continue;
    if (const std::optional<QString> file = characterReferenceFileIn(packageRoot, row.filePath)) found[type] = *file;
  }
  std::vector<CharacterReferenceSlot> slots;
  for (const QString& label : characterReferenceSlotLabels()) {
    // The keys in found are lower case, so the label is folded the same way: "Full Body" looks up
    // "full body".
    const auto hit = found.constFind(label.toLower());
    slots.push_back(CharacterReferenceSlot{label, hit == found.constEnd() ? std::nullopt : std::optional(*hit)});
  }
  return slots;
}

ReferencesCard::ReferencesCard(ProviderContainer& providers, QString characterId, QWidget* parent)
    : QWidget(parent),
      m_providers(providers),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })),
      m_characterId(std::move(characterId)),
      m_add(new QToolButton),
      m_tiles(new QWidget),
      m_failure(new ZelkLoadFailure(QStringLiteral("references-error"), QStringLiteral("Retry"), [this] { reload(); })) {
  auto* header = new QWidget;
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(imageCardTitle(QStringLiteral("Primary References")), 1);
  m_add->setObjectName(QStringLiteral("references-add"));
  m_add->setToolTip(QStringLiteral("Add reference image"));
  m_add->setAccessibleName(QStringLiteral("Add reference image"));
  m_add->setAutoRaise(true);
  m_add->setIcon(ZelkIcons::icon(QStringLiteral("add"), ZelkThemeContext::palette().textSecondary, 18));
  connect(m_add, &QToolButton::clicked, this,
          [this] { async::launchAction(this, QStringLiteral("Reference import"), addReference()); });
  row->addWidget(m_add);
  // The layout is installed on m_tiles here because draw() reaches it through m_tiles->layout();
  // it has to exist before the first reload below.
  new WrapLayout(10, 10, m_tiles);
  auto* content = new QWidget;
  auto* stack = new QVBoxLayout(content);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->addWidget(m_tiles);
  stack->addWidget(m_failure);
  m_failure->hide();
  hostImageCard(this, QStringLiteral("references-card"), header, content);
  m_watcher->refreshNow();
  // If refresh() has already seen an open project it has reloaded and set m_hadSession. Otherwise
  // the tiles are still undrawn, and this call puts up the empty slots.
  if (!m_hadSession) reload();
}

void ReferencesCard::refresh() {
  const AsyncValue<std::shared_ptr<ProjectSession>> sessions = m_watcher->watch(projectSessionProvider);
  // Two levels can be missing: the provider may have no value yet, or its value may be a null
  // session. Both count as no open project.
  const bool open = sessions.valueOrNull() != nullptr && *sessions.valueOrNull() != nullptr;
  m_add->setVisible(open);
  // Only the arrival of a project reloads; a switch between projects does not.
  if (open && !m_hadSession) {
    m_hadSession = true;
    reload();
  } else if (!open) {
    // Re-arms the check above, so the next project to open loads its references.
    m_hadSession = false;
  }
}

// Without a session the rows and root stay empty, and the result is one empty slot per label
// rather than the failure view. The tiles and the failure view are shown in turn, so each way out
// sets the visibility of both.
void ReferencesCard::reload() {
  std::vector<CharacterReferenceRowView> rows;
  QString root;
  if (const std::shared_ptr<ProjectSession> session = readOpenProjectSession(m_providers)) {
    root = session->package().root();
    try {
      for (const db::CharacterReferenceRow& row : session->database().characterDao().getReferences(m_characterId)) {
        rows.push_back(CharacterReferenceRowView{row.type(), row.filePath()});
      }
    } catch (const std::exception&) {
      // Not six empty slots: the user would add what is already there.
      m_slots.clear();
      m_failure->setMessage(QStringLiteral("References could not be read: ") + userErrorText(std::current_exception()));
      m_failure->show();
      m_tiles->hide();
      return;
    }
  }
  // Undoes the failure state left by an earlier attempt, as when Retry succeeds.
  m_failure->hide();
  m_tiles->show();
  m_slots = characterReferenceSlots(rows, root);
  draw();
}

void ReferencesCard::draw() {
  QLayout* layout = m_tiles->layout();
  // takeAt() hands the layout item to the caller, but the item does not own its widget, so the two
  // are released separately. Skipping either would leak items or leave old tiles on screen under
  // the new ones.
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* widget = item->widget()) widget->deleteLater();
    delete item;
  }
  for (const CharacterReferenceSlot& slot : m_slots) {
    QWidget* tile = nullptr;
    if (slot.imagePath) {
      tile = new CharacterImageTile;
      // The image and its caption share the single grid cell. The caption is added second so that
      // it is drawn on top, and its alignment keeps it at its own size along the bottom edge
      // instead of covering the image.
      auto* stack = new QGridLayout(tile);
      stack->setContentsMargins(1, 1, 1, 1);
      stack->addWidget(new CharacterImageBox(*slot.imagePath, CharacterImageBox::Mode::cover), 0, 0);
      ThemedLabel* caption = themedText(slot.label, 11, QFont::DemiBold);
      caption->setAlignment(Qt::AlignCenter);
      stack->addWidget(new CaptionBand(caption), 0, 0, Qt::AlignBottom | Qt::AlignHCenter);
    } else {
      tile = emptyImageSlot(QString(), 0, slot.label);
    }
    tile->setObjectName(QStringLiteral("reference-slot-") + slot.label);
    tile->setFixedSize(105, 76);
    layout->addWidget(tile);
  }
}

QCoro::Task<void> ReferencesCard::addReference() {
  return addIn(QPointer<ReferencesCard>(this), &m_providers, m_characterId);
}

// Static, with its arguments copied, so that nothing in the coroutine depends on the card once it
// is suspended.
QCoro::Task<void> ReferencesCard::addIn(QPointer<ReferencesCard> self, ProviderContainer* providers,
                                        QString characterId) {
  // The session is taken once and held to the end. If another project is opened while a dialog is
  // up, the image still goes to the project the user started from.
  const std::shared_ptr<ProjectSession> session = readOpenProjectSession(*providers);
  if (!session || !self) co_return;
  const std::optional<QString> label = co_await showReferenceSlotDialog(self.data());
  if (!label || !self) co_return;
  const std::shared_ptr<FileDialogs> dialogs = providers->read(fileDialogsProvider);
  const std::optional<QString> file = co_await dialogs->pickFile(self.data(), kImages);
  if (!file || !self) co_return;
  CharacterReferenceBinder binder(session->database(), session->package().assetsDirectory(),
                                  *providers->read(projectClockProvider));
  QString failure;
  try {
    co_await binder.bind(characterId, *label, *file);
  } catch (const std::exception& error) {
    failure = async::failureMessage(std::current_exception());
  }
  // By now the import has finished or failed whatever happened to the card; a closed card only
  // loses the reload and the notice.
  if (!self) co_return;
  NoticeHost* notices = NoticeHost::of(self.data());
  if (!failure.isEmpty()) {
    if (notices != nullptr) notices->show(QStringLiteral("Reference import failed: ") + failure);
    co_return;
  }
  self->reload();
  if (notices != nullptr) notices->show(QStringLiteral("Reference added."));
}

// Gives the label of the clicked option. Each option writes its label before accept(), so the
// answer is set by the time the dialog's result is read, and a rejected dialog gives no label.
QCoro::Task<std::optional<QString>> showReferenceSlotDialog(QWidget* context) {
  auto* dialog = new QDialog(context != nullptr ? context->window() : nullptr);
  dialog->setObjectName(QStringLiteral("reference-slot-dialog"));
  dialog->setWindowTitle(QStringLiteral("Add reference to slot"));
  dialog->setAttribute(Qt::WA_DeleteOnClose, true);
  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(20, 16, 20, 16);
  layout->setSpacing(6);
  auto* heading = new QLabel(QStringLiteral("Add reference to slot"));
  setTextRole(heading, ZelkTextRole::titleLarge);
  layout->addWidget(heading);
  // Shared between the option handlers and the result callback, so the text does not depend on the
  // lifetime of the dialog, which deletes itself on close.
  auto chosen = std::make_shared<QString>();
  for (const QString& label : characterReferenceSlotLabels()) {
    auto* option = new QPushButton(label);
    option->setObjectName(QStringLiteral("reference-slot-option-") + label);
    setButtonVariant(option, QStringLiteral("text"));
    // Push buttons in a QDialog are auto-default, so Enter would otherwise pick a slot by
    // accident.
    option->setAutoDefault(false);
    QObject::connect(option, &QPushButton::clicked, dialog, [dialog, chosen, label] {
      *chosen = label;
      dialog->accept();
    });
    layout->addWidget(option);
  }
  const SharedFuture<std::optional<QString>> closed = dialogAnswer<std::optional<QString>>(
      dialog,
      [chosen](int result) { return result == QDialog::Accepted ? std::optional<QString>(*chosen) : std::nullopt; },
      std::nullopt);
  co_return co_await closed;
}

}  // namespace zelk
