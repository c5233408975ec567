#pragma once

#include <QString>
#include <functional>

// What the credential store needs of qtkeychain, in a module of its own
// (libtertulix-keychain.so) loaded by the first secret read or written: the library's symbol
// bindings are not paid by a start that never opens the keychain before its first window. The
// module and the app share only these types and QtCore's.
namespace KeychainModule {

enum class Operation { Read, Write, Delete };
enum class Error { None, NotFound, NoBackend, Denied, Other };

struct Outcome
{
    Error error = Error::None;
    int code = 0;        // qtkeychain's own error number, for the log
    QString errorString; // from the backend; never holds the secret
    QString secret;      // what a read found
};

// Starts the job; `done` is called once, from the event loop or from inside the call when no
// backend exists. Insecure fallbacks (a plain settings file) are never used.
using Run = void (*)(Operation op, const QString &service, const QString &key,
                     const QString &secret, std::function<void(const Outcome &)> done);

} // namespace KeychainModule
