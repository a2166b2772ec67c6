/*
 * Lets the user pick a target asset and a relation type and hands both back as one value. The two
 * combo boxes hold only texts, so their row numbers are the link back to m_candidates and
 * kOffered. A caller runs the dialog first and then asks choice(), which answers only after
 * acceptance.
 */
#include "features/inspector/presentation/add_relation_dialog.h"

#include "design_system/zelk_qt_style.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

namespace {

// The order the picker offers, "related_to" first as the default.
constexpr std::array<AssetRelationType, 15> kOffered = {
    AssetRelationType::relatedTo,    AssetRelationType::uses,        AssetRelationType::wears,
    AssetRelationType::owns,         AssetRelationType::companionOf, AssetRelationType::pilots,
    AssetRelationType::carries,      AssetRelationType::equippedWith, AssetRelationType::appearsIn,
    AssetRelationType::locatedIn,    AssetRelationType::takesPlaceIn, AssetRelationType::createdBy,
    AssetRelationType::memberOf,     AssetRelationType::enemyOf,     AssetRelationType::allyOf};

QLabel* fieldLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  setTextRole(label, ZelkTextRole::labelMedium);
  return label;
}

}  // namespace

// The candidates are moved into the member, so the body reads m_candidates and never the emptied
// parameter.
AddRelationDialog::AddRelationDialog(std::vector<db::Asset> candidates, QWidget* parent)
    : QDialog(parent),
      m_candidates(std::move(candidates)),
      m_target(new QComboBox(this)),
      m_type(new QComboBox(this)),
      m_create(new QPushButton(QStringLiteral("Create Relation"), this)) {
  setObjectName(QStringLiteral("add-relation-dialog"));
  setWindowTitle(QStringLiteral("Add Relation"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 20);
  layout->setSpacing(6);
  auto* heading = new QLabel(QStringLiteral("Add Relation"), this);
  setTextRole(heading, ZelkTextRole::titleLarge);
  layout->addWidget(heading);
  layout->addSpacing(8);

  m_target->setObjectName(QStringLiteral("add-relation-target"));
  m_target->setFixedWidth(420);
  m_target->setPlaceholderText(QStringLiteral("Target asset"));
  // Row n must stay candidate n, because choice() uses the row as an index. Sorting or filtering
  // the box alone would return the wrong asset.
  for (const db::Asset& asset : m_candidates) m_target->addItem(asset.name() + QStringLiteral(" · ") + asset.type());
  // Index -1 means no selection, which shows the placeholder and makes the user choose a target.
  m_target->setCurrentIndex(-1);
  layout->addWidget(fieldLabel(QStringLiteral("Target asset"), this));
  layout->addWidget(m_target);
  layout->addSpacing(12);

  m_type->setObjectName(QStringLiteral("add-relation-type"));
  m_type->setFixedWidth(420);
  // Filled in the order of kOffered for the same index lookup. The first entry becomes current, so
  // relatedTo is preselected.
  for (AssetRelationType type : kOffered) m_type->addItem(toText(type));
  layout->addWidget(fieldLabel(QStringLiteral("Relation type"), this));
  layout->addWidget(m_type);
  layout->addSpacing(16);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("add-relation-cancel"));
  setButtonVariant(cancel, QStringLiteral("text"));
  m_create->setObjectName(QStringLiteral("add-relation-create"));
  setButtonVariant(m_create, QStringLiteral("filled"));
  // Set by hand because the connection below is made after the index was set, so no signal has
  // reached it yet.
  m_create->setEnabled(false);
  buttons->addWidget(cancel);
  buttons->addWidget(m_create);
  layout->addLayout(buttons);

  connect(m_target, &QComboBox::currentIndexChanged, this,
          [this](int index) { m_create->setEnabled(index >= 0); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_create, &QPushButton::clicked, this, [this] {
    // Accepts only with a target, whatever state the button is in.
    if (m_target->currentIndex() >= 0) accept();
  });
}

std::optional<AddRelationDialog::Choice> AddRelationDialog::choice() const {
  const int target = m_target->currentIndex();
  if (result() != QDialog::Accepted || target < 0) return std::nullopt;
  // With target row 2 and type row 1, this returns the third candidate's id and
  // AssetRelationType::uses. A type index of -1 is raised to 0 and so gives relatedTo.
  return Choice{m_candidates[static_cast<std::size_t>(target)].id(),
                kOffered[static_cast<std::size_t>(std::max(0, m_type->currentIndex()))]};
}

}  // namespace zelk
