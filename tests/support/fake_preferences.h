/*
 * Keeps every setting in one map of variants, which the typed getters and setters share. Reads and
 * writes pass through a common helper each, where the failure flags are checked before the map is
 * touched. The map and flags are public, so a test can seed values or break the store midway.
 */
#pragma once
#include "core/errors.h"
#include "core/platform/preferences.h"

#include <QMap>
#include <QVariant>

namespace zelk::testing {

// Preferences held in memory. `failReads` / `failWrites` make every read or
// write throw, as a broken preference store would.
class FakePreferences final : public Preferences {
 public:
  std::optional<QString> getString(const QString& key) const override {
    const QVariant value = read(key);
    // No conversion takes place: a key stored as a bool or an int reads as absent here, and so
    // does a missing key, whose variant is invalid.
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    return value.toString();
  }
  std::optional<bool> getBool(const QString& key) const override {
    const QVariant value = read(key);
    if (value.typeId() != QMetaType::Bool) return std::nullopt;
    return value.toBool();
  }
  std::optional<int> getInt(const QString& key) const override {
    const QVariant value = read(key);
    if (value.typeId() != QMetaType::Int) return std::nullopt;
    return value.toInt();
  }
  void setString(const QString& key, const QString& value) override { write(key, value); }
  void setBool(const QString& key, bool value) override { write(key, value); }
  void setInt(const QString& key, int value) override { write(key, value); }
  void remove(const QString& key) override {
    // A removal can fail like a write but does not raise the write count.
    throwIf(failWrites);
    values.remove(key);
  }

  QMap<QString, QVariant> values;
  bool failReads = false;
  bool failWrites = false;
  int writeCount = 0;

 private:
  static void throwIf(bool fail) {
    if (fail) throw StateError(QStringLiteral("preference store unavailable"));
  }
  QVariant read(const QString& key) const {
    throwIf(failReads);
    return values.value(key);
  }
  void write(const QString& key, const QVariant& value) {
    // Thrown before the count and the map change, so a failed write leaves both as they were.
    throwIf(failWrites);
    ++writeCount;
    values.insert(key, value);
  }
};

}  // namespace zelk::testing
