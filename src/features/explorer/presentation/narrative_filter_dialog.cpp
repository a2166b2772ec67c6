/*
 * Lets the user narrow characters by three independent choices, each a combo box whose first entry
 * means no restriction. choice fills a box from parallel lists of labels and values and selects
 * the current one; valueOf goes back from the position to the value, so both must be given the
 * same array. The dialog applies nothing itself: it closes with a result code, and pending reads
 * the boxes.
 */
#include "features/explorer/presentation/narrative_filter_dialog.h"

#include "design_system/zelk_qt_style.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

namespace {

// The first entry is the hint and stands for no value.
template <typename E, std::size_t N>
QComboBox* choice(const QString& key, const QString& hint, const QStringList& labels, const std::array<E, N>& values,
                  const std::optional<E>& current) {
  auto* box = new QComboBox;
  box->setObjectName(QStringLiteral("narrative-filter-") + key);
  box->addItem(hint, QString());
  // Labels are matched to values by index, so there must be at least N of them, in the same order.
  for (std::size_t i = 0; i < N; ++i) box->addItem(labels[qsizetype(i)], narrativeToken(values[i]));
  // findData gives -1 for a token that is not in the box; the max turns that into entry 0, the
  // hint.
  if (current) box->setCurrentIndex(std::max(0, box->findData(narrativeToken(*current))));
  return box;
}

template <typename E, std::size_t N>
std::optional<E> valueOf(const QComboBox* box, const std::array<E, N>& values) {
  // The hint shifts the entries by one: picking the second role, "Antagonist", gives index 2 and
  // so values[1]. Index 0, or -1 for no selection, gives nullopt.
  const int index = box->currentIndex();
  return index <= 0 ? std::nullopt : std::optional(values[std::size_t(index - 1)]);
}

}  // namespace

NarrativeFilterDialog::NarrativeFilterDialog(const NarrativeCharacterFilter& current, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("narrative-filter-dialog"));
  setWindowTitle(QStringLiteral("Filter Characters"));
  setMinimumWidth(340);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 18, 20, 16);
  column->setSpacing(8);
  auto* title = new QLabel(QStringLiteral("Filter Characters"));
  setTextRole(title, ZelkTextRole::titleMedium);
  column->addWidget(title);
  m_role = choice(QStringLiteral("role"), QStringLiteral("All roles"),
                  {QStringLiteral("Protagonist"), QStringLiteral("Antagonist"), QStringLiteral("Supporting"),
                   QStringLiteral("Background")},
                  kAllNarrativeRoles, current.role);
  m_importance = choice(
      QStringLiteral("importance"), QStringLiteral("All importance levels"),
      {QStringLiteral("Major"), QStringLiteral("Supporting"), QStringLiteral("Minor"), QStringLiteral("Unspecified")},
      kAllNarrativeImportances, current.importance);
  m_pov = choice(QStringLiteral("pov"), QStringLiteral("All POV values"),
                 {QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Unspecified")}, kAllNarrativePovs,
                 current.pov);
  for (const auto& [label, box] :
       {std::pair{QStringLiteral("Role"), m_role}, std::pair{QStringLiteral("Importance"), m_importance},
        std::pair{QStringLiteral("POV"), m_pov}}) {
    auto* caption = new QLabel(label);
    setTextRole(caption, ZelkTextRole::labelMedium);
    column->addWidget(caption);
    // The layout belongs to the dialog, so adding the box here also gives it its owner.
    column->addWidget(box);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* reset = new QPushButton(QStringLiteral("Reset"));
  reset->setObjectName(QStringLiteral("narrative-filter-reset"));
  setButtonVariant(reset, QStringLiteral("text"));
  auto* apply = new QPushButton(QStringLiteral("Apply"));
  apply->setObjectName(QStringLiteral("narrative-filter-apply"));
  for (QPushButton* button : {reset, apply}) {
    // Otherwise QDialog could make one of these its default button, and Enter would press it.
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }
  column->addSpacing(6);
  column->addLayout(buttons);
  // The boxes keep their entries on reset, so pending still returns the old choices; only the
  // result code tells a reset from the other ways out.
  connect(reset, &QPushButton::clicked, this, [this] { done(kReset); });
  connect(apply, &QPushButton::clicked, this, &QDialog::accept);
}

NarrativeCharacterFilter NarrativeFilterDialog::pending() const {
  return NarrativeCharacterFilter{valueOf(m_role, kAllNarrativeRoles), valueOf(m_importance, kAllNarrativeImportances),
                                  valueOf(m_pov, kAllNarrativePovs)};
}

}  // namespace zelk
