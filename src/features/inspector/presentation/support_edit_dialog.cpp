/*
 * Builds the form for one support relationship and turns its fields into a SupportRelationship.
 * The constructor fills the boxes from the options and, when editing, selects the stored values
 * and locks the key. Ids and enum values travel as item data beside the visible labels, and save()
 * reads that data back. The result is set just before the dialog is accepted, so a cancelled
 * dialog leaves it empty.
 */
#include "features/inspector/presentation/support_edit_dialog.h"

#include "design_system/zelk_qt_style.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

namespace {

constexpr int kContentWidth = 420;

// Keeps blank text from being stored as a value: "  ally " becomes "ally", while "   " becomes
// none.
std::optional<QString> trimmedOrNone(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

// Chooses the entry whose data is `id`, adding one named by the id when no
// entry has it (an asset deleted since keeps its key).
void chooseId(QComboBox* box, const QString& id) {
  // findData() returns -1 when nothing matches. With three entries and an unknown id, the new
  // entry lands at index 3, which is the count of 4 less 1.
  int index = box->findData(id);
  if (index < 0) {
    box->addItem(id, id);
    index = box->count() - 1;
  }
  box->setCurrentIndex(index);
}

// Stores the enum's number as item data, so the order of the array need not match the enum's
// values. If the chosen value is not in the array, the first entry stays selected, because Qt
// selects the first item added to an empty box.
template <typename E, std::size_t N>
void fill(QComboBox* box, const std::array<E, N>& values, E chosen) {
  for (E value : values) {
    box->addItem(supportLabel(value), static_cast<int>(value));
    if (value == chosen) box->setCurrentIndex(box->count() - 1);
  }
}

// The inverse of fill(), to be used only on a box filled with the same enum. The cast is
// unchecked, and a box with no selection would yield 0.
template <typename E>
E chosenValue(const QComboBox* box) {
  return static_cast<E>(box->currentData().toInt());
}

}  // namespace

SupportEditDialog::SupportEditDialog(Options options, QWidget* parent)
    : QDialog(parent),
      m_options(std::move(options)),
      m_supported(new QComboBox(this)),
      m_novel(new QComboBox(this)),
      m_type(new QComboBox(this)),
      m_duration(new QComboBox(this)),
      m_status(new QComboBox(this)),
      m_purpose(new QLineEdit(this)),
      m_separation(new QLineEdit(this)),
      m_save(new QPushButton(QStringLiteral("Save Support"), this)) {
  const bool editing = m_options.editing.has_value();
  const QString title = editing ? QStringLiteral("Edit Support") : QStringLiteral("Add Support");
  setObjectName(QStringLiteral("support-edit-dialog"));
  setWindowTitle(title);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 20);
  layout->setSpacing(12);
  auto* heading = new QLabel(title, this);
  setTextRole(heading, ZelkTextRole::titleLarge);
  layout->addWidget(heading);
  // The message itself disables nothing. Save stays off because a box without entries has no
  // selection, which updateSaveState() checks.
  if (!m_options.blockingMessage.isEmpty()) {
    auto* message = new QLabel(m_options.blockingMessage, this);
    message->setObjectName(QStringLiteral("support-blocking-message"));
    message->setWordWrap(true);
    message->setFixedWidth(kContentWidth);
    setTextRole(message, ZelkTextRole::bodyMedium);
    layout->addWidget(message);
  }
  const auto field = [this, layout](const QString& label, QWidget* input, const QString& name) {
    input->setObjectName(name);
    input->setFixedWidth(kContentWidth);
    auto* caption = new QLabel(label, this);
    setTextRole(caption, ZelkTextRole::labelMedium);
    auto* box = new QVBoxLayout;
    box->setSpacing(4);
    box->addWidget(caption);
    box->addWidget(input);
    layout->addLayout(box);
  };

  // Characters and groups share one box. The "Group: " prefix is only in the label; the data is
  // the plain id, so the saved key does not contain it.
  for (const SupportChoice& character : m_options.characters) m_supported->addItem(character.name, character.id);
  for (const SupportChoice& group : m_options.groups) {
    m_supported->addItem(QStringLiteral("Group: ") + group.name, group.id);
  }
  for (const SupportChoice& novel : m_options.novels) m_novel->addItem(novel.name, novel.id);
  // Qt selected the first entry of each box while filling it. Clearing that makes the user choose,
  // instead of saving whichever character and novel happen to come first.
  m_supported->setCurrentIndex(-1);
  m_novel->setCurrentIndex(-1);
  const SupportType type = editing ? m_options.editing->type() : SupportType::supporter;
  const SupportDuration duration = editing ? m_options.editing->duration() : SupportDuration::unspecified;
  const SupportStatus status = editing ? m_options.editing->status() : SupportStatus::unspecified;
  fill(m_type, kAllSupportTypes, type);
  fill(m_duration, kAllSupportDurations, duration);
  fill(m_status, kAllSupportStatuses, status);
  if (editing) {
    // This works even if the lists lack the stored ids, since chooseId() adds them. The boxes are
    // then locked but keep their data, which save() still reads.
    chooseId(m_supported, m_options.editing->supportedId());
    chooseId(m_novel, m_options.editing->storyNovelWorkspaceId());
    m_supported->setEnabled(false);
    m_novel->setEnabled(false);
    // None is shown as an empty field, and trimmedOrNone() turns an untouched empty field back
    // into none.
    m_purpose->setText(m_options.editing->purpose().value_or(QString()));
    m_separation->setText(m_options.editing->separationReason().value_or(QString()));
  }
  field(QStringLiteral("Supported character or group"), m_supported, QStringLiteral("support-supported"));
  field(QStringLiteral("Story (novel)"), m_novel, QStringLiteral("support-novel"));
  field(QStringLiteral("Support type"), m_type, QStringLiteral("support-type"));
  field(QStringLiteral("Duration"), m_duration, QStringLiteral("support-duration"));
  field(QStringLiteral("Status"), m_status, QStringLiteral("support-status"));
  field(QStringLiteral("Purpose (optional)"), m_purpose, QStringLiteral("support-purpose"));
  field(QStringLiteral("Separation reason (optional)"), m_separation, QStringLiteral("support-separation"));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("support-cancel"));
  setButtonVariant(cancel, QStringLiteral("text"));
  m_save->setObjectName(QStringLiteral("support-save"));
  setButtonVariant(m_save, QStringLiteral("filled"));
  buttons->addWidget(cancel);
  buttons->addWidget(m_save);
  layout->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_save, &QPushButton::clicked, this, &SupportEditDialog::save);
  // Connected after the boxes are filled, so the selections made above trigger nothing; the direct
  // call below sets the button's first state.
  connect(m_supported, &QComboBox::currentIndexChanged, this, &SupportEditDialog::updateSaveState);
  connect(m_novel, &QComboBox::currentIndexChanged, this, &SupportEditDialog::updateSaveState);
  updateSaveState();
}

// Only these two boxes can be without a selection. The other three always receive one from fill().
void SupportEditDialog::updateSaveState() {
  m_save->setEnabled(m_supported->currentIndex() >= 0 && m_novel->currentIndex() >= 0);
}

void SupportEditDialog::save() {
  // Repeats the button's condition, so an incomplete key cannot become a result however save() is
  // reached.
  if (m_supported->currentIndex() < 0 || m_novel->currentIndex() < 0) return;
  // Set before accept(), since closing the dialog may prompt the caller to read relationship() at
  // once. The source is always the character given in the options, not a field of the form.
  m_result = SupportRelationship(m_options.characterId, m_supported->currentData().toString(),
                                 m_novel->currentData().toString(), chosenValue<SupportType>(m_type),
                                 chosenValue<SupportDuration>(m_duration), chosenValue<SupportStatus>(m_status),
                                 trimmedOrNone(m_purpose->text()), trimmedOrNone(m_separation->text()));
  accept();
}

}  // namespace zelk
