#include "keychain_credential_store.h"

#include "base/log.h"

#include <memory>
#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

namespace {

enum class Operation { Read, Write, Delete };

struct JobDeleter
{
    void operator()(QKeychain::Job *job) const { job->deleteLater(); }
};

template<typename J>
std::unique_ptr<J, JobDeleter> makeJob(const QString &service, const QString &key)
{
    std::unique_ptr<J, JobDeleter> job(new J(service));
    job->setAutoDelete(false);
    // Never the plain settings file qtkeychain offers when no keychain is there.
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Runs the job to its end. The signal may come from inside start() when no backend exists.
QCoro::Task<> run(QKeychain::Job *job)
{
    auto done = std::make_shared<bool>(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [done] { *done = true; });
    job->start();
    if (!*done)
        co_await qCoro(job, &QKeychain::Job::finished);
}

QString userText(QKeychain::Error error, Operation op)
{
    const QString what = op == Operation::Read ? QStringLiteral("No se pudo leer la contraseña")
                         : op == Operation::Write
                             ? QStringLiteral("La contraseña no se ha guardado")
                             : QStringLiteral("No se pudo borrar la contraseña");
    switch (error) {
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return QStringLiteral("No hay un almacén seguro de contraseñas disponible en este "
                              "sistema (llavero o servicio de secretos). %1.")
            .arg(what);
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
        return QStringLiteral("El llavero del sistema no ha dado acceso. %1.").arg(what);
    default:
        return QStringLiteral("El llavero del sistema no está disponible o ha fallado. %1.")
            .arg(what);
    }
}

QString failure(const QKeychain::Job &job, Operation op)
{
    // errorString() comes from the backend and never holds the secret.
    TLOG(QStringLiteral("🔐 [Credentials] Llavero: error %1 con «%2»: %3")
             .arg(int(job.error()))
             .arg(job.key(), job.errorString()));
    return userText(job.error(), op);
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service, QObject *parent)
    : CredentialStore(parent)
    , m_service(std::move(service))
{}

QCoro::Task<CredentialRead> KeychainCredentialStore::readSecret(QString key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    co_await run(job.get());
    CredentialRead result;
    if (job->error() == QKeychain::NoError)
        result.secret = job->textData();
    else if (job->error() != QKeychain::EntryNotFound)
        result.error = failure(*job, Operation::Read);
    co_return result;
}

QCoro::Task<QString> KeychainCredentialStore::writeSecret(QString key, QString secret)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(secret);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError)
        co_return failure(*job, Operation::Write);
    co_return QString();
}

QCoro::Task<QString> KeychainCredentialStore::deleteSecret(QString key)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        co_return failure(*job, Operation::Delete);
    co_return QString();
}
