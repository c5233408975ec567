/*
 * Keeps the app going when something throws or Qt complains, by turning both into lines in the
 * log. Qt messages pass through a handler chained in front of the earlier one, while detached
 * coroutines and event handlers hand their exceptions to a shared logger that extracts the text.
 */
#include "state/app/app_start.h"

#include "base/app_error.h"
#include "base/log.h"
#include "base/owned_wait.h"

namespace {

QtMessageHandler &previousHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (QtMessageHandler previous = previousHandler())
        previous(type, context, message);
    // Debug and info messages reach only the earlier handler; the log gets warnings and worse.
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    QString where;
    if (context.file)
        where = QStringLiteral(" (%1:%2)").arg(QString::fromUtf8(context.file)).arg(context.line);
    TLOG(QStringLiteral("⚠️ [Qt] %1%2").arg(message, where));
}

QString describe(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return errorText(e);
    } catch (...) {
    }
    return QStringLiteral("error desconocido");
}

QCoro::Task<> guarded(QCoro::Task<> task, QString what)
{
    try {
        co_await std::move(task);
    } catch (const OwnerGone &) {
        // The flow's object went away while it waited: an end, not an error.
    } catch (...) {
        StartUp::logUncaught(what, std::current_exception());
    }
}

} // namespace

namespace StartUp {

void installMessageHandler()
{
    static bool installed = false;
    if (installed)
        return;
    // A second install would get messageHandler back as the previous handler, and it would then
    // call itself without end.
    installed = true;
    previousHandler() = qInstallMessageHandler(messageHandler);
}

void logUncaught(const QString &where, std::exception_ptr error)
{
    TLOG(QStringLiteral("❌ [%1] Error no capturado: %2").arg(where, describe(error)));
}

void logUncaughtEvent(QObject *receiver, QEvent *event)
{
    const QString target = receiver ? QString::fromLatin1(receiver->metaObject()->className())
                                    : QStringLiteral("?");
    // current_exception is set only while a catch block is active, so this must be called from
    // inside one.
    logUncaught(QStringLiteral("App"), std::current_exception());
    TLOG(QStringLiteral("❌ [App] … en el evento %1 para %2")
             .arg(event ? int(event->type()) : -1)
             .arg(target));
}

void runDetached(QCoro::Task<> task, QString what)
{
    guarded(std::move(task), std::move(what));
}

} // namespace StartUp
