#include "design_system/zelk_unsaved_field.h"

#include <QStyle>
#include <QWidget>

namespace zelk {

namespace {
constexpr const char* kProperty = "zelkUnsaved";
}  // namespace

void setFieldUnsaved(QWidget* field, bool unsaved) {
  if (field == nullptr || isFieldUnsaved(field) == unsaved) return;
  field->setProperty(kProperty, unsaved);
  field->setToolTip(unsaved ? QStringLiteral("Not saved") : QString());
  // The style sheet selects on the property, which it reads only on a polish.
  field->style()->unpolish(field);
  field->style()->polish(field);
  field->update();
}

bool isFieldUnsaved(const QWidget* field) { return field != nullptr && field->property(kProperty).toBool(); }

}  // namespace zelk
