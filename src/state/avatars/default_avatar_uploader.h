#pragma once

#include <QObject>
#include <QSet>
#include <QStringList>

class AvatarLookupCache;

// Uploads the generated default picture for nicks the avatar service holds nothing for, so
// other clients find it too: once per nick a run, one upload at a time.
class DefaultAvatarUploader : public QObject
{
    Q_OBJECT
public:
    struct Limits
    {
        int downloadTimeoutMs = 10000;
        int uploadTimeoutMs = 15000;
        int maxNicks = 5000; // nicks remembered a run; beyond it no more uploads start
    };
    explicit DefaultAvatarUploader(AvatarLookupCache &lookups, QObject *parent = nullptr);
    DefaultAvatarUploader(AvatarLookupCache &lookups, Limits limits, QObject *parent = nullptr);

    // Queues the nick unless it was queued before this run.
    void ensure(const QString &nick);
    bool busy() const { return m_running; }
    int waiting() const { return int(m_queue.size()); }

Q_SIGNALS:
    void finished(const QString &nick, bool uploaded);

private:
    void startNext();

    AvatarLookupCache &m_lookups;
    Limits m_limits;
    QSet<QString> m_seen;
    QStringList m_queue;
    bool m_running = false;
};
