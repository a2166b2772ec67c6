#pragma once
#include <QString>

class QLabel;

namespace zelk {

// Shows `text` on `label`; when `elided`, on one line cut at the end with "…"
// to the label's width, the whole text then in its tooltip.
void showElidedText(QLabel& label, const QString& text, bool elided);

}  // namespace zelk
