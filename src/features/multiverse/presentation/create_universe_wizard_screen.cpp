/*
 * A wizard that redraws its page from three members: the step, the name and the type. Moving on or
 * cancelling changes those members first and then calls rebuildPage; buildPage reads them to make
 * the step list, the card and the buttons. The form controls write each answer straight into the
 * members, so it outlives the controls when the page is replaced.
 */
#include "features/multiverse/presentation/create_universe_wizard_screen.h"

#include "design_system/zelk_card.h"
#include "shared/widgets/preview/preview_choice_chips.h"
#include "shared/widgets/preview/preview_mark_row.h"
#include "shared/widgets/preview/preview_panes.h"
#include "shared/widgets/preview/preview_parts.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace zelk {

namespace {

const QStringList kTypes = {QStringLiteral("Canon"),    QStringLiteral("Alternate"), QStringLiteral("What If"),
                            QStringLiteral("Spin-Off"), QStringLiteral("AU"),        QStringLiteral("Crossover"),
                            QStringLiteral("Parallel"), QStringLiteral("Dream")};
// Has to be one of kTypes, because the type step looks up its position there and indexOf gives -1
// for a missing entry.
const QString kDefaultType = QStringLiteral("Alternate");

struct Step {
  const char* label;
  const char* icon;
  const char* title;
  const char* description;
};
constexpr Step kUniverseSteps[] = {
    {"Name", "edit_outlined", "Nama Universe",
     "Beri nama unik untuk universe baru. Nama akan digunakan sebagai identitas di seluruh proyek."},
    {"Type", "category_outlined", "Tipe Universe", "Pilih tipe yang menentukan aturan isolasi dan identitas."},
    {"Confirm", "check_circle_outline", "Konfirmasi", "Tinjau detail sebelum universe dibuat."}};
// Must stay one less than the number of entries in kUniverseSteps. It bounds both the loop in
// stepIndicator and the step that next() can reach.
constexpr int kLastStep = 2;

// With current at 1, Name gets the check mark, Type the filled radio mark and Confirm the empty
// one. The first flag is true for done and current steps, the last for the current step alone.
QWidget* stepIndicator(int current) {
  std::vector<QWidget*> rows{new PreviewLabel(QStringLiteral("Steps"), ZelkTextRole::labelLarge, secondaryTextRole)};
  for (int i = 0; i <= kLastStep; ++i) {
    const QString mark = i < current    ? QStringLiteral("check_circle")
                         : i == current ? QStringLiteral("radio_button_checked")
                                        : QStringLiteral("radio_button_unchecked");
    auto* row = new PreviewMarkRow(mark, i <= current, QString::fromUtf8(kUniverseSteps[i].label), i == current);
    row->setObjectName(QStringLiteral("wizard-step-") + kUniverseSteps[i].label);
    rows.push_back(row);
  }
  return new ZelkCard(plainColumn(rows, 4));
}

}  // namespace

CreateUniverseWizardScreen::CreateUniverseWizardScreen(QWidget* parent)
    : PreviewScreen(parent), m_type(kDefaultType) {
  setObjectName(QStringLiteral("CreateUniverseWizardScreen"));
  // Called here and not left to the base constructor, since during that one the buildPage override
  // cannot be reached yet.
  rebuildPage();
}

// Leaves early on the last step, so m_step stays a valid index into kUniverseSteps and the page is
// not rebuilt for nothing.
void CreateUniverseWizardScreen::next() {
  if (m_step >= kLastStep) return;
  ++m_step;
  rebuildPage();
}

// Both the close icon and the Cancel button end up here. The members are reset before the rebuild
// so that the new form starts from the cleared values.
void CreateUniverseWizardScreen::cancel() {
  m_step = 0;
  m_name.clear();
  m_type = kDefaultType;
  rebuildPage();
}

// Returns the control for the current step, filled from the stored answers. The name field gets
// its text before the signal is connected, so filling it does not write back to m_name.
QWidget* CreateUniverseWizardScreen::buildForm() {
  if (m_step == 0) {
    auto* field = new QLineEdit(m_name);
    field->setObjectName(QStringLiteral("universe-name-field"));
    field->setPlaceholderText(QStringLiteral("cth: What If: Echoes"));
    field->setAccessibleName(QStringLiteral("Nama Universe"));
    // The field keeps its own text and caret; only the stored name follows.
    connect(field, &QLineEdit::textChanged, this, [this](const QString& text) { m_name = text; });
    return labelledField(QStringLiteral("Nama Universe"), field);
  }
  if (m_step == 1) {
    // The chips work with positions, so the stored type is turned into an index here and back into
    // text in the callback. Choosing one only stores it, without rebuilding the page.
    auto* chips = new PreviewChoiceChips(kTypes, int(kTypes.indexOf(m_type)),
                                         [this](int index) { m_type = kTypes.at(index); }, QStringLiteral("type-"));
    chips->setObjectName(QStringLiteral("universe-type-chips"));
    return chips;
  }
  // The fallback is for display only; m_name stays empty, and so does universeName().
  const QString shownName = m_name.isEmpty() ? QStringLiteral("Unnamed Universe") : m_name;
  return plainColumn({labelValueRow(QStringLiteral("Nama"), shownName, {.labelWidth = 120}),
                      labelValueRow(QStringLiteral("Tipe"), m_type, {.labelWidth = 120}),
                      labelValueRow(QStringLiteral("Isolasi Canon"), QStringLiteral("Aktif"), {.labelWidth = 120})},
                     4);
}

QWidget* CreateUniverseWizardScreen::buildPage() {
  // The step is copied so that the builders below do not depend on this function's locals if they
  // run after it returns. buildForm reads m_step itself, so any change of step must be followed by
  // a rebuild to keep title and form in line.
  const int step = m_step;
  const auto indicator = [step](bool) { return stepIndicator(step); };
  const auto card = [this, step](bool) -> QWidget* {
    const Step& shown = kUniverseSteps[step];
    auto* stepCard = new ZelkCard(plainColumn(
        {plainRow({previewIcon(QString::fromUtf8(shown.icon)), heading(QString::fromUtf8(shown.title),
                                                                        ZelkTextRole::titleLarge)},
                  {0, 1}, 10),
         bodyText(QString::fromUtf8(shown.description), secondaryTextRole), buildForm()},
        12));
    stepCard->setObjectName(QStringLiteral("wizard-step-card"));
    return stepCard;
  };
  BreakpointView* body =
      previewPanes({QStringLiteral("create-universe"), 900, 24, true}, {{indicator, 280}, {card}});
  QToolButton* close = previewIconButton(QStringLiteral("close"), QStringLiteral("Cancel"), [this] { cancel(); });
  close->setObjectName(QStringLiteral("wizard-close"));
  QPushButton* cancelButton = previewButton(QStringLiteral("Cancel"), {}, QStringLiteral("text"), [this] { cancel(); });
  cancelButton->setObjectName(QStringLiteral("wizard-cancel"));
  QPushButton* nextButton = previewButton(step < kLastStep ? QStringLiteral("Next") : QStringLiteral("Create"), {},
                                          QStringLiteral("filled"), [this] { next(); });
  nextButton->setObjectName(QStringLiteral("wizard-next"));
  return buildPreviewPage({QStringLiteral("Create Universe"), body, {}, close, {cancelButton, nextButton}});
}

}  // namespace zelk
