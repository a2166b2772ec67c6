/*
 * Shows one button per offered provider, or a line of text when there are none. A click stores the
 * provider's id and accepts the dialog; dismissing it leaves the choice empty, which a caller
 * reads as cancelled.
 */
#include "app/router/add_sign_in_method_dialog.h"

#include "design_system/zelk_titled_dialog.h"
#include "design_system/zelk_qt_style.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

AddSignInMethodDialog::AddSignInMethodDialog(const QList<std::pair<QString, QString>>& offered, QWidget* parent)
    : QDialog(parent) {
  auto* layout = setUpTitledDialog(*this, QStringLiteral("add-sign-in-method-dialog"),
                                   QStringLiteral("Add another sign-in method"));
  if (offered.isEmpty()) {
    auto* text = new QLabel(QStringLiteral("Google and GitHub are already connected."), this);
    text->setObjectName(QStringLiteral("add-sign-in-method-none"));
    setTextRole(text, ZelkTextRole::bodyMedium);
    layout->addWidget(text);
  }
  for (const auto& [id, label] : offered) {
    auto* option = new QPushButton(label, this);
    option->setObjectName(QStringLiteral("add-sign-in-method-") + id);
    option->setFlat(true);
    // Buttons in a dialog are auto-default otherwise, and Enter could then choose a provider.
    option->setAutoDefault(false);
    connect(option, &QPushButton::clicked, this, [this, id = id] {
      // Set before accept(), which emits finished, the signal on which openUntilClosed() reads the
      // choice.
      m_chosen = id;
      accept();
    });
    layout->addWidget(option);
  }
}

}  // namespace zelk
