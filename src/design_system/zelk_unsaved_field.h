#pragma once
// A field whose last save failed keeps what was typed, so it must not look
// saved: it carries a border in the palette's danger colour and the tooltip
// "Not saved" until a later save of it succeeds.
class QWidget;

namespace zelk {

void setFieldUnsaved(QWidget* field, bool unsaved);
bool isFieldUnsaved(const QWidget* field);

}  // namespace zelk
