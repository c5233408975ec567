/*
 * Keeps two groups of hidden welcome texts, which isHidden checks together: those closed for this
 * run live in memory, those dismissed for good are loaded from the preferences at construction and
 * written back by dismissForever. Both hold the same kind of key, so the text asked about must
 * equal the one hidden, letter for letter.
 */
#include "state/channel/welcome_dismissals.h"

#include "services/irc/irc_service.h"
#include "state/app/preference_store.h"

WelcomeDismissals::WelcomeDismissals(PreferenceStore &preferences, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
{
    m_dismissed = preferences.getStringList(QString::fromLatin1(kKey));
    // The oldest keys stand first, so the cut falls on the front; the shortened list reaches the
    // preferences with the next dismissForever.
    if (m_dismissed.size() > kStoredMax)
        m_dismissed = m_dismissed.mid(m_dismissed.size() - kStoredMax);
}

QString WelcomeDismissals::dismissalKey(const QString &channel, const QString &text)
{
    return channel.toLower() + QChar(0x0001) + text;
}

QString WelcomeDismissals::welcomeText(const IRCService &service, const QString &channel)
{
    if (!channel.startsWith(u'#'))
        return {};
    const auto target = service.metadata().constFind(channel.toLower());
    if (target == service.metadata().cend())
        return {};
    // Another user's words: shown without their colour and control codes.
    return IRCService::stripFormatting(target->value(QStringLiteral("parlanet.welcome")))
        .trimmed();
}

bool WelcomeDismissals::isHidden(const QString &channel, const QString &text) const
{
    const QString key = dismissalKey(channel, text);
    return m_closedThisRun.contains(key) || m_dismissed.contains(key);
}

void WelcomeDismissals::hideForRun(const QString &channel, const QString &text)
{
    m_closedThisRun.insert(dismissalKey(channel, text));
    Q_EMIT changed();
}

void WelcomeDismissals::dismissForever(const QString &channel, const QString &text)
{
    const QString key = dismissalKey(channel, text);
    // A repeated key moves to the newest end instead of taking a second place: with 200 stored,
    // repeating one drops nothing.
    m_dismissed.removeAll(key);
    m_dismissed.append(key);
    while (m_dismissed.size() > kStoredMax)
        m_dismissed.removeFirst();
    m_preferences.setStringList(QString::fromLatin1(kKey), m_dismissed);
    Q_EMIT changed();
}
