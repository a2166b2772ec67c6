#include "app/shell/project_open_state.h"

#include "database/project/project_database_errors.h"
#include "project_store/persistence/project_locked_exception.h"
#include "project_store/persistence/project_session_lock.h"

namespace zelk {

namespace {

template <typename E>
bool holds(const std::exception_ptr& error) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const E&) {
    return true;
  } catch (...) {
    return false;
  }
}

bool isHeldSessionStateError(const std::exception_ptr& error) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const StateError& state) {
    return state.message() == ProjectSessionLock::kHeldMessage;
  } catch (...) {
    return false;
  }
}

}  // namespace

ProjectOpenLocked ProjectOpenLocked::rejected(const ProjectOpenLocked& locked) {
  return ProjectOpenLocked{locked.projectId, QStringLiteral("Passphrase salah. Coba lagi.")};
}

bool ProjectOpenFailed::sessionBusy() const {
  return holds<ProjectSessionBusyException>(error) || isHeldSessionStateError(error);
}

QString ProjectOpenFailed::message() const {
  if (sessionBusy()) {
    return QStringLiteral(
        "Proyek memiliki sesi aktif atau penanda sesi lama. Tutup aplikasi lain yang memakai proyek ini. Jika "
        "masih terkunci, pulihkan penanda sesi setelah mencadangkan proyek.");
  }
  if (holds<ProjectDatabaseWriteFailedException>(error)) {
    return QStringLiteral(
        "Penyimpanan proyek menolak penulisan. Bebaskan ruang disk atau pulihkan izin tulis folder proyek, lalu "
        "coba lagi.");
  }
  if (holds<ProjectDatabaseUnavailableException>(error)) {
    return QStringLiteral(
        "Lokasi penyimpanan proyek tidak dapat diakses. Pastikan drive atau lokasi kustom terpasang, lalu coba "
        "lagi.");
  }
  if (holds<ProjectDatabaseUnreadableException>(error)) {
    return QStringLiteral(
        "Basis data proyek tidak dapat dibaca. Cadangkan folder proyek sebelum mencoba pemulihan backup.");
  }
  if (holds<ProjectDatabaseLockedException>(error)) {
    return QStringLiteral(
        "Proyek sedang dibuka aplikasi lain. Tutup aplikasi yang memakai proyek ini, lalu coba lagi.");
  }
  return QStringLiteral("Periksa lokasi folder, izin akses, dan kondisi berkas proyek, lalu coba lagi.");
}

ProjectOpenState projectOpenStateFromError(std::exception_ptr error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const ProjectLockedException& locked) {
    return ProjectOpenLocked{locked.projectId(), std::nullopt};
  } catch (...) {
  }
  return ProjectOpenFailed{std::move(error)};
}

}  // namespace zelk
