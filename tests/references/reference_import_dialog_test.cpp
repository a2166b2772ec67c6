// The import dialog's checks and the draft it closes with.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "features/references/presentation/reference_import_dialog.h"
#include "support/async/blocking_wait.h"

namespace zelk::testing {
namespace {

// Shows the dialog on construction because error() asks isVisible(), which is false for each label
// inside a window that isn't shown.
struct DialogForm {
  ReferenceImportDialog dialog;

  DialogForm() {
    dialog.show();
    drainEvents();
  }
  QLineEdit* field(const char* key) { return dialog.findChild<QLineEdit*>(QString::fromLatin1(key)); }
  // A hidden label and one that doesn't exist both give an empty string, so comparing with
  // QString() means that no error is on screen, whatever text a hidden label still holds.
  QString error(const char* key) {
    auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(key));
    return label && label->isVisible() ? label->text() : QString();
  }
  void fill(const QString& source, const QString& name) {
    field("reference-import-source")->setText(source);
    field("reference-import-name")->setText(name);
  }
};

TEST(ReferenceImportDialogTest, RequiredFieldsShowTheirErrorsTogetherThenOneByOne) {
  DialogForm form;
  EXPECT_EQ(form.field("reference-import-priority")->text(), QStringLiteral("0"));
  // A source of spaces alone must count as missing, just like the name that was never filled in.
  form.fill(QStringLiteral("   "), QString());
  form.dialog.submit();
  EXPECT_EQ(form.error("reference-import-source-error"), QStringLiteral("Source file path is required."));
  EXPECT_EQ(form.error("reference-import-name-error"), QStringLiteral("Name is required."));
  EXPECT_TRUE(form.dialog.isVisible());

  // Mending one field and submitting again must clear that field's error and keep the other. The
  // refused submit leaves no draft and doesn't wipe what was typed.
  form.field("reference-import-name")->setText(QStringLiteral("Face"));
  form.dialog.submit();
  EXPECT_EQ(form.error("reference-import-source-error"), QStringLiteral("Source file path is required."));
  EXPECT_EQ(form.error("reference-import-name-error"), QString());
  EXPECT_FALSE(form.dialog.draft());
  EXPECT_EQ(form.field("reference-import-name")->text(), QStringLiteral("Face"));
}

TEST(ReferenceImportDialogTest, TheDraftHoldsTrimmedFieldsAndAWholePriority) {
  // Text that isn't a whole number becomes 0 instead of blocking the submit: "1.5", "7a" and the
  // empty text all do. Spaces around a number are dropped, so " 12 " gives 12, and negative values
  // such as -3 are kept.
  const struct {
    const char* priority;
    std::int64_t expected;
  } cases[] = {{"-3", -3}, {"1.5", 0}, {"", 0}, {" 12 ", 12}, {"7a", 0}};
  for (const auto& c : cases) {
    // A new dialog for each row, since a successful submit closes the one before with Accepted.
    DialogForm form;
    form.fill(QStringLiteral("  /pics/a.png "), QStringLiteral(" A "));
    // An owner of spaces alone must come out as nullopt, not as an empty id.
    form.field("reference-import-owner")->setText(QStringLiteral("   "));
    form.field("reference-import-priority")->setText(QString::fromLatin1(c.priority));
    form.field("reference-import-description")->setText(QStringLiteral("  side view "));
    form.dialog.submit();
    // Has to be an ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(form.dialog.draft()) << c.priority;
    const ReferenceImportDraft draft = *form.dialog.draft();
    EXPECT_EQ(draft.priority, c.expected) << c.priority;
    EXPECT_EQ(draft.sourcePath, QStringLiteral("/pics/a.png"));
    EXPECT_EQ(draft.name, QStringLiteral("A"));
    EXPECT_EQ(draft.ownerAssetId, std::nullopt);
    EXPECT_EQ(draft.type, ReferenceType::face);
    EXPECT_FALSE(draft.isPrimary);
    EXPECT_EQ(draft.description, QStringLiteral("side view"));
    EXPECT_EQ(form.dialog.result(), QDialog::Accepted);
  }

  // The second half sets the fields that the rows above left at their defaults: owner, type and
  // the primary box.
  DialogForm form;
  form.fill(QStringLiteral("/pics/a.png"), QStringLiteral("A"));
  form.field("reference-import-owner")->setText(QStringLiteral(" hero "));
  auto* type = form.dialog.findChild<QComboBox*>(QStringLiteral("reference-import-type"));
  EXPECT_EQ(type->currentText(), QStringLiteral("face"));
  // Uses the enum's value as the row index, so it relies on the combo box listing the types in the
  // enum's order. A reordering of either shows up in the type check below.
  type->setCurrentIndex(static_cast<int>(ReferenceType::fullBody));
  form.dialog.findChild<QCheckBox*>(QStringLiteral("reference-import-primary"))->setChecked(true);
  form.dialog.submit();
  ASSERT_TRUE(form.dialog.draft());
  EXPECT_EQ(form.dialog.draft()->ownerAssetId, QStringLiteral("hero"));
  EXPECT_EQ(form.dialog.draft()->type, ReferenceType::fullBody);
  EXPECT_TRUE(form.dialog.draft()->isPrimary);
}

}  // namespace
}  // namespace zelk::testing
