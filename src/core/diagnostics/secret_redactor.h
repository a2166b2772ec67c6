#pragma once
#include <QString>

namespace zelk {

// Blanks credentials out of free text before it goes into a crash file:
// bearer values; the whole value after a label that names a secret (bare,
// quoted or environment-style, "password: two words" included); values of
// secret query parameters; the same labels in percent-encoded text; the
// value of a secret command-line option ("--password x") and the pair of
// "-u user:password"; the text of a secret XML element; the user and
// password part of URLs; header values of Authorization and Cookie; the body
// of PEM private keys; and everything the secret scanner finds. Every rule marks stretches of the original text
// and the union of them is replaced in one pass, each connected stretch by
// one "[REDACTED]", so overlapping findings leave nothing behind. Linear in
// the length of the text.
class SecretRedactor {
 public:
  static QString redact(const QString& text);
};

}  // namespace zelk
