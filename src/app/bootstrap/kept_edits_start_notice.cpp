#include "app/bootstrap/kept_edits_start_notice.h"

#include <QStringList>

namespace zelk {

QString keptEditsStartNotice(const std::vector<KeptEditsRecord>& records) {
  QStringList kept;
  QStringList replaced;
  for (const KeptEditsRecord& record : records) {
    int edits = 0;
    int held = 0;
    for (const KeptEdit& edit : record.edits) ++(edit.replaced ? held : edits);
    const QString project = QStringLiteral("\u201C%1\u201D").arg(record.projectName);
    if (edits > 0) {
      kept << project + (edits == 1 ? QStringLiteral(" (1 edit)") : QStringLiteral(" (%1 edits)").arg(edits));
    }
    if (held > 0) {
      replaced << project + (held == 1 ? QStringLiteral(" (1 text)") : QStringLiteral(" (%1 texts)").arg(held));
    }
  }
  const QString keptWords = QStringLiteral("Edits that were not saved when the app ended were kept: %1.")
                                .arg(kept.join(QStringLiteral(", ")));
  if (replaced.isEmpty()) {
    return kept.isEmpty() ? QString() : keptWords + QStringLiteral(" They are offered again when the project opens.");
  }
  if (kept.isEmpty()) {
    return QStringLiteral("Texts that kept edits replaced are held in case you want them back: %1. They are shown "
                          "again when the project opens.")
        .arg(replaced.join(QStringLiteral(", ")));
  }
  return keptWords + QStringLiteral(" Texts that kept edits replaced are held too: %1. All are shown again when "
                                    "their project opens.")
                         .arg(replaced.join(QStringLiteral(", ")));
}

}  // namespace zelk
