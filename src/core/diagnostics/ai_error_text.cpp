/*
 * Turns a captured exception into the text the AI subsystems keep, by rethrowing it and letting
 * the catch clauses pick the form.
 */
#include "core/diagnostics/ai_error_text.h"

namespace zelk {

QString aiErrorText(const std::exception_ptr& error) {
  if (!error) return QStringLiteral("Unknown error");
  try {
    // Rethrowing recovers the concrete type from the pointer. The first matching clause wins, so
    // the ZelkException clause must stay below the types derived from it, or a TimeoutException
    // would lose its prefix.
    std::rethrow_exception(error);
  } catch (const StateError& stateError) {
    return QStringLiteral("Bad state: ") + stateError.message();
  } catch (const UnsupportedOperationError& unsupported) {
    return QStringLiteral("Unsupported operation: ") + unsupported.message();
  } catch (const TimeoutException& timeout) {
    return QStringLiteral("TimeoutException: ") + timeout.message();
  } catch (const ArgumentError& argument) {
    return QStringLiteral("Invalid argument(s): ") + argument.message();
  } catch (const FileSystemException& fileSystem) {
    return fileSystem.toString();
  } catch (const ZelkException& other) {
    // The HTTP client's and the JSON reader's failures, the cancellation.
    return other.message();
  } catch (const std::exception& other) {
    return QString::fromUtf8(other.what());
  } catch (...) {
    return QStringLiteral("Unknown error");
  }
}

}  // namespace zelk
