#pragma once
// The dialog behind "Support": the ways to support the studio, without any
// payment logic.
#include <QString>

#include <vector>

class QWidget;

namespace zelk {

struct DonationOption {
  QString label;
  QString image;
  QString description;
};

const std::vector<DonationOption>& donationOptions();

// Opened window-modal over `parent`'s window without blocking; it deletes
// itself when closed.
void showSupportDialog(QWidget* parent);

}  // namespace zelk
