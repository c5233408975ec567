#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <optional>

// The desktop's appearance settings through the settings portal
// (org.freedesktop.portal.Settings): light or dark, fewer animations, text scale. Read once
// when made, then followed through the portal's change signal. Without a portal every value
// is "no preference"; until the first answers come, too.
class DesktopSettingsPortal : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kService = "org.freedesktop.portal.Desktop";
    static constexpr const char *kPath = "/org/freedesktop/portal/desktop";
    static constexpr const char *kInterface = "org.freedesktop.portal.Settings";

    explicit DesktopSettingsPortal(QDBusConnection bus = QDBusConnection::sessionBus(),
                                   QObject *parent = nullptr);

    // Dark (true), light (false) or no preference.
    std::optional<bool> prefersDark() const { return m_dark; }
    bool reducesMotion() const { return m_reducedMotion || !m_animations; }
    // The desktop's text scaling factor (1 when none is given).
    double textScale() const { return m_textScale; }

Q_SIGNALS:
    void colourSchemeChanged();
    void reduceMotionChanged();
    void textScaleChanged();

private Q_SLOTS:
    void onSettingChanged(const QString &ns, const QString &key, const QDBusVariant &value);

private:
    void read(const QString &ns, const QString &key, const QString &method);
    void take(const QString &ns, const QString &key, const QVariant &value, bool announce);

    QDBusConnection m_bus;
    std::optional<bool> m_dark;
    bool m_reducedMotion = false;
    bool m_animations = true;
    double m_textScale = 1.0;
};
