/*
 * Builds the centred title, hint and create button for a workspace that has nothing selected, with
 * the wording chosen by asset type. The button runs the caller's create action; the widget itself
 * creates nothing and keeps no state.
 */
#include "features/workspace/presentation/create_first_empty_state.h"

#include "design_system/zelk_button.h"
#include "features/workspace/presentation/workspace_centre_parts.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zelk {

namespace {

struct Texts {
  const char* title;
  const char* hint;
  const char* button;
  const char* icon;
};

// Everything but environment gets the character texts, so a further type needs its own branch
// here. The pointers refer to string literals and stay valid after the return.
Texts textsFor(AssetType type) {
  if (type == AssetType::environment) {
    return {"Worldbuilding Workspace", "Pilih lokasi dari Explorer atau buat lokasi pertama.", "Buat Lokasi",
            "workspace_add_location"};
  }
  return {"Character Workspace", "Pilih karakter dari Explorer atau buat karakter pertama.", "Buat Karakter",
          "person_add"};
}

}  // namespace

CreateFirstEmptyState::CreateFirstEmptyState(AssetType type, std::function<void()> create, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("create-first-") + assetTypeName(type));
  const Texts texts = textsFor(type);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(0);
  // This stretch and the equal one at the end share the spare height, which keeps the group
  // vertically centred.
  column->addStretch(1);
  column->addWidget(centreTitle(QString::fromUtf8(texts.title), QStringLiteral("create-first-title"), this));
  column->addSpacing(8);
  auto* hint = centreHint(QString::fromUtf8(texts.hint), this);
  hint->setObjectName(QStringLiteral("create-first-hint"));
  column->addWidget(hint);
  column->addSpacing(20);
  auto* button = new ZelkButton(QString::fromUtf8(texts.button), std::move(create), QString::fromUtf8(texts.icon), this);
  button->setObjectName(QStringLiteral("create-first-button"));
  column->addWidget(button, 0, Qt::AlignHCenter);
  column->addStretch(1);
}

}  // namespace zelk
