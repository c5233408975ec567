/*
 * Reads, writes and deletes secrets by turning the keychain module's callback into something a
 * coroutine can await. The three public methods go through run(), which loads the module on first
 * use, starts one job and waits for its outcome. A failed outcome passes through failure(), which
 * logs the backend's details and returns a Spanish text for the user. A missing entry is treated
 * as an error only when writing.
 */
#include "keychain_credential_store.h"

#include "base/app_module.h"
#include "base/log.h"
#include "platform/keychain_module.h"

#include <memory>
#include <optional>
#include <qcoro/qcorosignal.h>

namespace {

using KeychainModule::Error;
using KeychainModule::Operation;
using KeychainModule::Outcome;

// Loaded for the first secret; without it no keychain is there.
KeychainModule::Run keychain()
{
    // The static keeps the first lookup's result, a null one included: a module not found then is
    // not looked for again in this run.
    static const auto f = reinterpret_cast<KeychainModule::Run>(
        AppModule::entry(AppModule::paths(QStringLiteral("libtertulix-keychain.so")),
                         "tertulix_keychain_run", QStringLiteral("Credentials")));
    return f;
}

// Signals the end of one job to the coroutine waiting for it.
class JobEnd : public QObject
{
    Q_OBJECT
public:
    // Empty until the callback has run; run() uses this to tell an early answer from one still to
    // come.
    std::optional<Outcome> outcome;
Q_SIGNALS:
    void finished();
};

// Runs the job to its end. The answer may come from inside the call when no backend exists.
QCoro::Task<Outcome> run(Operation op, const QString &service, const QString &key,
                         const QString &secret = {})
{
    // The reference parameters are used only up to the call of f, before the first wait. Keep it
    // so, or copy them.
    const KeychainModule::Run f = keychain();
    // A missing module is reported like a missing backend, so callers need no case of their own
    // for it.
    if (!f) {
        Outcome none;
        none.error = Error::NoBackend;
        none.errorString = QStringLiteral("sin módulo del llavero");
        co_return none;
    }
    auto end = std::make_shared<JobEnd>();
    // The callback holds only a weak reference. If the waiting coroutine is destroyed first, a
    // late answer finds no JobEnd and is dropped.
    std::weak_ptr<JobEnd> weak = end;
    f(op, service, key, secret, [weak](const Outcome &outcome) {
        if (auto e = weak.lock()) {
            // Stored before the signal, since the signal may resume the coroutine, which reads it.
            e->outcome = outcome;
            Q_EMIT e->finished();
        }
    });
    // An answer given inside the call has already emitted its signal; waiting for it now would
    // never end.
    if (!end->outcome)
        co_await qCoro(end.get(), &JobEnd::finished);
    co_return *end->outcome;
}

QString userText(Error error, Operation op)
{
    const QString what = op == Operation::Read ? QStringLiteral("No se pudo leer la contraseña")
                         : op == Operation::Write
                             ? QStringLiteral("La contraseña no se ha guardado")
                             : QStringLiteral("No se pudo borrar la contraseña");
    switch (error) {
    case Error::NoBackend:
        return QStringLiteral("No hay un almacén seguro de contraseñas disponible en este "
                              "sistema (llavero o servicio de secretos). %1.")
            .arg(what);
    case Error::Denied:
        return QStringLiteral("El llavero del sistema no ha dado acceso. %1.").arg(what);
    default:
        return QStringLiteral("El llavero del sistema no está disponible o ha fallado. %1.")
            .arg(what);
    }
}

// The key and the backend's text go into one arg() call, so a "%3" inside the key is not taken for
// a place to fill.
QString failure(const Outcome &outcome, const QString &key, Operation op)
{
    // errorString comes from the backend and never holds the secret.
    TLOG(QStringLiteral("🔐 [Credentials] Llavero: error %1 con «%2»: %3")
             .arg(outcome.code)
             .arg(key, outcome.errorString));
    return userText(outcome.error, op);
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service, QObject *parent)
    : CredentialStore(parent)
    , m_service(std::move(service))
{}

// An entry that is not found sets neither secret nor error, which lets the caller tell "nothing
// stored" from a failure. After the wait only locals and the by-value key are used, not the store
// itself.
QCoro::Task<CredentialRead> KeychainCredentialStore::readSecret(QString key)
{
    const Outcome outcome = co_await run(Operation::Read, m_service, key);
    CredentialRead result;
    if (outcome.error == Error::None)
        result.secret = outcome.secret;
    else if (outcome.error != Error::NotFound)
        result.error = failure(outcome, key, Operation::Read);
    co_return result;
}

// The returned text is the error to show; an empty one means the secret was stored.
QCoro::Task<QString> KeychainCredentialStore::writeSecret(QString key, QString secret)
{
    const Outcome outcome = co_await run(Operation::Write, m_service, key, secret);
    if (outcome.error != Error::None)
        co_return failure(outcome, key, Operation::Write);
    co_return QString();
}

// Deleting an entry that does not exist counts as success, because the wanted state is already
// reached.
QCoro::Task<QString> KeychainCredentialStore::deleteSecret(QString key)
{
    const Outcome outcome = co_await run(Operation::Delete, m_service, key);
    if (outcome.error != Error::None && outcome.error != Error::NotFound)
        co_return failure(outcome, key, Operation::Delete);
    co_return QString();
}

#include "keychain_credential_store.moc"
