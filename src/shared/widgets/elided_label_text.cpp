/*
 * Cuts the text to the label's present width in its polished font, and calls setText only on a
 * change, so repeated calls cost no new layout.
 */
#include "shared/widgets/elided_label_text.h"

#include <QLabel>

#include <algorithm>

namespace zelk {

void showElidedText(QLabel& label, const QString& text, bool elided) {
  if (!elided) {
    if (label.text() != text) label.setText(text);
    return;
  }
  label.ensurePolished();
  const QString shown =
      label.fontMetrics().elidedText(text, Qt::ElideRight, std::max(0, label.contentsRect().width()));
  if (label.text() != shown) label.setText(shown);
  label.setToolTip(shown == text ? QString() : text);
}

}  // namespace zelk
