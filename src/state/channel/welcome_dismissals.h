#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class IRCService;
class PreferenceStore;

// Which channel welcome texts the user hid: for this run ("Cerrar") or for good ("No volver a
// mostrar", stored). A key names one text in one channel, so a changed text shows again.
class WelcomeDismissals : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kKey = "channel_welcome_dismissed_v1";
    static constexpr qsizetype kStoredMax = 200;

    explicit WelcomeDismissals(PreferenceStore &preferences, QObject *parent = nullptr);

    // The lower-cased channel, U+0001, the text.
    static QString dismissalKey(const QString &channel, const QString &text);
    // The channel's welcome text: its "parlanet.welcome" metadata, without IRC formatting,
    // trimmed; empty for a private chat or without one.
    static QString welcomeText(const IRCService &service, const QString &channel);

    bool isHidden(const QString &channel, const QString &text) const;
    void hideForRun(const QString &channel, const QString &text);
    // Stored at once; only the newest kStoredMax keys are kept.
    void dismissForever(const QString &channel, const QString &text);
    QStringList stored() const { return m_dismissed; }

Q_SIGNALS:
    void changed();

private:
    PreferenceStore &m_preferences;
    QStringList m_dismissed; // oldest first
    QSet<QString> m_closedThisRun;
};
