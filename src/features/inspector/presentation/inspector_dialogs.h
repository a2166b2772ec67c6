#pragma once
// Dialogs the inspector's sections open and wait for. Each is opened with
// open() (window-modal, not blocking) and deleted once it closes.
#include <QString>

#include <qcoro/qcorotask.h>

class QWidget;

namespace zelk {

// "Delete relation?": yes only when "Delete relation" is pressed.
QCoro::Task<bool> confirmRelationDeletion(QWidget* parent, QString name);
// "Delete support?": yes only when "Delete support" is pressed.
QCoro::Task<bool> confirmSupportDeletion(QWidget* parent, QString name);

}  // namespace zelk
