// The keychain module: qtkeychain's jobs behind one entry point. The app loads it for the first
// secret it reads, writes or deletes; it uses nothing of the app's code.
#include "platform/keychain_module.h"

#include <qt6keychain/keychain.h>

namespace {

using KeychainModule::Error;
using KeychainModule::Operation;

// Folds the library's errors into the few cases the app words differently. Whatever is not listed
// becomes Other; the exact number still travels in Outcome::code.
Error errorOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return Error::None;
    case QKeychain::EntryNotFound:
        return Error::NotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return Error::NoBackend;
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
        return Error::Denied;
    default:
        return Error::Other;
    }
}

QKeychain::Job *makeJob(Operation op, const QString &service, const QString &secret)
{
    switch (op) {
    case Operation::Read:
        return new QKeychain::ReadPasswordJob(service);
    case Operation::Write: {
        auto *job = new QKeychain::WritePasswordJob(service);
        job->setTextData(secret);
        return job;
    }
    case Operation::Delete:
        // Delete leaves the switch for the return below, so the function has a result on every
        // path.
        break;
    }
    return new QKeychain::DeletePasswordJob(service);
}

} // namespace

extern "C" Q_DECL_EXPORT void tertulix_keychain_run(
    Operation op, const QString &service, const QString &key, const QString &secret,
    std::function<void(const KeychainModule::Outcome &)> done)
{
    QKeychain::Job *job = makeJob(op, service, secret);
    // The job is deleted by hand in the handler below, so the library must not delete it as well.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, job, [job, op, done = std::move(done)] {
        KeychainModule::Outcome outcome;
        outcome.error = errorOf(job->error());
        outcome.code = int(job->error());
        // The error text is filled only on failure and the secret only after a successful read.
        // The cast holds because makeJob() creates a ReadPasswordJob for Read.
        if (outcome.error != Error::None)
            outcome.errorString = job->errorString();
        else if (op == Operation::Read)
            outcome.secret = static_cast<QKeychain::ReadPasswordJob *>(job)->textData();
        // Deletion waits for the event loop, so the job and this lambda, which owns `done`, still
        // exist during the call below.
        job->deleteLater();
        done(outcome);
    });
    // Started last: the job may finish at once, and by then the key and the handler must be in
    // place.
    job->start();
}
