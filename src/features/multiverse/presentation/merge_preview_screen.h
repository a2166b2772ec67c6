#pragma once
// The changes a merge of a variant would bring; the merge itself cannot be confirmed.
#include <QWidget>

namespace zelk {

class MergePreviewScreen final : public QWidget {
  Q_OBJECT

 public:
  explicit MergePreviewScreen(QWidget* parent = nullptr);
};

}  // namespace zelk
