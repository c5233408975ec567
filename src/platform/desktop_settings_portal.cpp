/*
 * Keeps a local copy of four desktop settings and signals when one changes. The constructor
 * subscribes to the portal's change signal and then sends one asynchronous read per key. Read
 * replies and change signals both have their variants unwrapped and end in take(), which converts
 * the value, compares it with the stored state and emits only on a real difference. The getters
 * answer from that state and do not touch the bus.
 */
#include "platform/desktop_settings_portal.h"

#include "base/log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <cmath>

namespace {

const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kGnome = QStringLiteral("org.gnome.desktop.interface");

// Older portals wrap the value of Read in a second variant.
QVariant unwrap(QVariant v)
{
    // Two layers around the number 1 take two passes and give 1; a value that is not wrapped comes
    // back unchanged. The bound of three ends the loop on deeper nesting.
    for (int i = 0; i < 3 && v.canConvert<QDBusVariant>() &&
                    v.metaType() == QMetaType::fromType<QDBusVariant>();
         ++i)
        v = v.value<QDBusVariant>().variant();
    return v;
}

} // namespace

DesktopSettingsPortal::DesktopSettingsPortal(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
    // Without a bus the members keep their initial values, and nothing is subscribed or read.
    if (!m_bus.isConnected())
        return;
    // Subscribed before the reads are sent, so a change made while they are under way is not
    // missed.
    m_bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                  QString::fromLatin1(kInterface), QStringLiteral("SettingChanged"), this,
                  SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    // Asked without waiting: the window does not wait for the desktop; each answer is taken
    // as a change when it comes.
    const std::pair<QString, QString> keys[] = {{kAppearance, QStringLiteral("color-scheme")},
                                                {kAppearance, QStringLiteral("reduced-motion")},
                                                {kGnome, QStringLiteral("enable-animations")},
                                                {kGnome, QStringLiteral("text-scaling-factor")}};
    for (const auto &[ns, key] : keys)
        read(ns, key, QStringLiteral("ReadOne"));
}

// ReadOne is tried first. If the portal does not know that method, the same key is asked once more
// with Read; the test on `method` keeps a failing Read from starting another round. Any other
// error leaves the stored value alone.
void DesktopSettingsPortal::read(const QString &ns, const QString &key, const QString &method)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(kService), QString::fromLatin1(kPath),
        QString::fromLatin1(kInterface), method);
    call << ns << key;
    // The watcher is a child of this object, so a read still open ends with it. The lambda copies
    // the namespace, key and method because it runs after the caller's references are gone.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, ns, key, method] {
                // Deleted later, not at once, because this code runs inside the watcher's own
                // signal.
                watcher->deleteLater();
                const QDBusMessage reply = watcher->reply();
                if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                    take(ns, key, unwrap(reply.arguments().first()), true);
                else if (method == QLatin1String("ReadOne") &&
                         reply.errorName() ==
                             QLatin1String("org.freedesktop.DBus.Error.UnknownMethod"))
                    read(ns, key, QStringLiteral("Read")); // an older portal
            });
}

// The portal reports changes of every namespace here; take() ignores the keys it does not know.
void DesktopSettingsPortal::onSettingChanged(const QString &ns, const QString &key,
                                             const QDBusVariant &value)
{
    take(ns, key, unwrap(value.variant()), true);
}

void DesktopSettingsPortal::take(const QString &ns, const QString &key, const QVariant &value,
                                 bool announce)
{
    if (ns == kAppearance && key == QLatin1String("color-scheme")) {
        // 1 is dark and 2 is light; 0, other numbers and a value that is not a number all mean no
        // preference.
        const uint v = value.toUInt();
        const std::optional<bool> dark =
            v == 1 ? std::optional<bool>(true) : v == 2 ? std::optional<bool>(false) : std::nullopt;
        if (dark == m_dark)
            return;
        m_dark = dark;
        TLOG(QStringLiteral("🎨 [Portal] Esquema de color del sistema: %1")
                 .arg(dark ? (*dark ? QStringLiteral("oscuro") : QStringLiteral("claro"))
                           : QStringLiteral("sin preferencia")));
        if (announce)
            Q_EMIT colourSchemeChanged();
    } else if (ns == kAppearance && key == QLatin1String("reduced-motion")) {
        // Two settings feed reducesMotion(), so the combined answer is compared before and after.
        // If animations are already off and reduced-motion turns to 1, the answer is true both
        // times and no signal goes out.
        const bool before = reducesMotion();
        m_reducedMotion = value.toUInt() == 1;
        if (announce && before != reducesMotion())
            Q_EMIT reduceMotionChanged();
    } else if (ns == kGnome && key == QLatin1String("enable-animations")) {
        const bool before = reducesMotion();
        m_animations = value.toBool();
        if (announce && before != reducesMotion())
            Q_EMIT reduceMotionChanged();
    } else if (ns == kGnome && key == QLatin1String("text-scaling-factor")) {
        const double v = value.toDouble();
        // Zero, negative, infinite and NaN factors become 1, so users of textScale() can multiply
        // or divide by it.
        const double scale = std::isfinite(v) && v > 0 ? v : 1.0;
        if (scale == m_textScale)
            return;
        m_textScale = scale;
        if (announce)
            Q_EMIT textScaleChanged();
    }
}
