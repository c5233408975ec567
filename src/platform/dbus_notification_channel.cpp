/*
 * Sends notices and the launcher count over the session bus. Each public call first passes
 * requireBus(), which throws when the bus is not connected. A notice also needs to know whether
 * the server reads markup: initialize() asks for it, and showNotification() asks again as long as
 * no answer has been stored. The count takes another way: it goes out as a broadcast signal, so no
 * reply is awaited for it. Bus errors are logged and then thrown as AppError to whoever awaits the
 * task.
 */
#include "dbus_notification_channel.h"

#include "base/app_error.h"
#include "base/log.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <qcoro/qcorodbuspendingcall.h>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kLauncherInterface = QStringLiteral("com.canonical.Unity.LauncherEntry");
const QString kLauncherPath = QStringLiteral("/org/tertulix/LauncherEntry");

} // namespace

DBusNotificationChannel::DBusNotificationChannel(const QDBusConnection &bus)
    : DBusNotificationChannel(bus, Options{})
{}

DBusNotificationChannel::DBusNotificationChannel(const QDBusConnection &bus, Options options,
                                                 QObject *parent)
    : NotificationChannel(parent)
    , m_bus(bus)
    , m_options(std::move(options))
{}

QString DBusNotificationChannel::launcherUri() const
{
    return QStringLiteral("application://%1.desktop").arg(m_options.desktopEntry);
}

// With markup, a subtitle "Ana" and a body "a < b" give "Ana", a line break and "a &lt; b";
// without it the "<" stays as it is. With both parts missing or empty the result is empty.
// Escaping comes after the join, so it covers both parts.
QString DBusNotificationChannel::composeBody(const std::optional<QString> &subtitle,
                                             const std::optional<QString> &body, bool markup)
{
    QStringList parts;
    if (subtitle && !subtitle->isEmpty())
        parts.append(*subtitle);
    if (body && !body->isEmpty())
        parts.append(*body);
    const QString text = parts.join(u'\n');
    return markup ? text.toHtmlEscaped() : text;
}

// `what` only names the refused action in the exception's text. The flag silences repeated log
// lines, not the exception: each call without a bus still throws.
void DBusNotificationChannel::requireBus(const char *what)
{
    if (m_bus.isConnected())
        return;
    if (!m_noBusLogged) {
        m_noBusLogged = true;
        TLOG(QStringLiteral("🔔 [Notifications] Sin bus de sesión (%1): no hay avisos del "
                            "sistema ni contador en el lanzador.")
                 .arg(m_bus.lastError().message()));
    }
    throw AppError(QStringLiteral("Sin bus de sesión para %1").arg(QLatin1String(what)));
}

QCoro::Task<> DBusNotificationChannel::initialize()
{
    requireBus("avisos");
    co_await readCapabilities();
}

QCoro::Task<> DBusNotificationChannel::readCapabilities()
{
    // The channel may be destroyed while the reply is awaited. The guard is tested before any
    // member is touched again.
    QPointer<DBusNotificationChannel> self(this);
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                       QStringLiteral("GetCapabilities"));
    const QDBusPendingCall pending = m_bus.asyncCall(call, m_options.callTimeoutMs);
    const QDBusMessage reply = co_await pending;
    if (!self)
        co_return;
    // Both throws leave m_bodyMarkup unset, so the next notice asks the service again.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        TLOG(QStringLiteral("🔔 [Notifications] El servicio de avisos no responde: %1")
                 .arg(reply.errorMessage()));
        throw AppError(
            QStringLiteral("El servicio de avisos no responde: %1").arg(reply.errorMessage()));
    }
    const QStringList caps = reply.arguments().constFirst().toStringList();
    m_bodyMarkup = caps.contains(QLatin1String("body-markup"));
    TLOG(QStringLiteral("🔔 [Notifications] Servicio de avisos listo (%1).")
             .arg(caps.join(QStringLiteral(", "))));
}

QCoro::Task<> DBusNotificationChannel::showNotification(std::optional<QString> title,
                                                        std::optional<QString> body,
                                                        std::optional<QString> subtitle)
{
    requireBus("avisos");
    QPointer<DBusNotificationChannel> self(this);
    // This tests whether an answer is stored, not whether it is true: a server without markup
    // holds false here and is not asked again.
    if (!m_bodyMarkup)
        co_await readCapabilities();
    if (!self)
        co_return;

    // A missing or empty title falls back to the app's name, so the summary is not left blank by
    // the caller.
    const QString summary = title && !title->isEmpty() ? *title : m_options.appName;
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), m_options.desktopEntry);
    hints.insert(QStringLiteral("category"), QStringLiteral("im.received"));
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // The order and the exact types form the D-Bus signature of Notify, hence the explicit uint
    // and int. 0 replaces no earlier notice, the empty list offers no actions, and -1 leaves the
    // display time to the server.
    call << m_options.appName << uint(0) << m_options.icon << summary
         << composeBody(subtitle, body, m_bodyMarkup.value_or(false)) << QStringList() << hints
         << int(-1);
    const QDBusPendingCall pending = m_bus.asyncCall(call, m_options.callTimeoutMs);
    const QDBusMessage reply = co_await pending;
    if (reply.type() != QDBusMessage::ReplyMessage) {
        TLOG(QStringLiteral("🔔 [Notifications] No se pudo mostrar el aviso: %1")
                 .arg(reply.errorMessage()));
        throw AppError(QStringLiteral("No se pudo mostrar el aviso: %1").arg(reply.errorMessage()));
    }
}

// The count is widened to 64 bits, the type the launcher interface uses. Zero or less hides the
// badge: 3 sends count 3 and visible true, 0 sends count 0 and visible false.
QCoro::Task<> DBusNotificationChannel::updateBadge(int count)
{
    requireBus("el contador");
    QDBusMessage signal =
        QDBusMessage::createSignal(kLauncherPath, kLauncherInterface, QStringLiteral("Update"));
    QVariantMap properties;
    properties.insert(QStringLiteral("count"), qint64(count));
    properties.insert(QStringLiteral("count-visible"), count > 0);
    signal << launcherUri() << properties;
    // A signal has no reply, so success means only that the message was handed to the bus, not
    // that a dock showed it.
    if (!m_bus.send(signal)) {
        TLOG(QStringLiteral("🔔 [Notifications] No se pudo enviar el contador: %1")
                 .arg(m_bus.lastError().message()));
        throw AppError(QStringLiteral("No se pudo enviar el contador"));
    }
    // Nothing is awaited here; this statement is what makes the function a coroutine.
    co_return;
}
