#pragma once
// The texts the account centre hands to assistive technology.
#include <QString>
#include <QStringList>

namespace zelk {

class AccountCenterAccessibility {
 public:
  // "name, status"; a blank name or status throws InvalidArgument.
  static QString providerSemanticsLabel(const QString& name, const QString& status);
  // The title, then ". " and the non-blank lines joined by spaces; the
  // title alone when no line is left. A blank title throws.
  static QString chartTextAlternative(const QStringList& lines, const QString& title);
};

class AccountCenterKeyboardScreenReader {
 public:
  // A negative count throws InvalidArgument naming `count`.
  static QString searchResultsAnnouncement(int count);
  static QString tabSelectedAnnouncement(const QString& tabLabel);
  static QString providerDetailsAnnouncement(const QString& name, bool opened, const QString& status);
};

}  // namespace zelk
