/*
 * Keeps one time stamp per lower-cased nick and announces each move, first with stampChanged for
 * that nick, then with changed. Stamps come from bump and from rotationStep, which share m_stamps.
 * The timer is single-shot and each step chooses its own next wait.
 */
#include "state/avatars/avatar_version_notifier.h"

AvatarVersionNotifier::AvatarVersionNotifier(Clock clock, QObject *parent)
    : AvatarVersionNotifier(std::move(clock), Timings{}, parent)
{}

AvatarVersionNotifier::AvatarVersionNotifier(Clock clock, Timings timings, QObject *parent)
    : StateNotifier(parent)
    , m_clock(std::move(clock))
    , m_timings(timings)
    , m_rotation(this)
{
    m_rotation.setObjectName(QStringLiteral("avatarRotation"));
    m_rotation.setSingleShot(true);
    connect(&m_rotation, &QTimer::timeout, this, &AvatarVersionNotifier::rotationStep);
    m_rotation.start(m_timings.firstWaitMs);
}

void AvatarVersionNotifier::bump(const QString &nick)
{
    const QString lower = nick.trimmed().toLower();
    if (lower.isEmpty())
        return;
    m_stamps.insert(lower, m_clock().millis());
    Q_EMIT stampChanged(lower);
    Q_EMIT changed();
}

void AvatarVersionNotifier::rotationStep()
{
    if (m_stamps.isEmpty()) {
        m_rotationIndex = 0;
        m_rotation.start(m_timings.firstWaitMs);
        return;
    }
    // The index counts positions in key order. With three nicks and the default timings, three
    // steps 20 s apart stamp them, then a fourth finds index 3 and rests for 300 s. A nick
    // inserted before the index shifts the rest, so one may be stamped twice in a round.
    if (m_rotationIndex < m_stamps.size()) {
        auto it = m_stamps.begin() + m_rotationIndex;
        it.value() = m_clock().millis();
        ++m_rotationIndex;
        Q_EMIT stampChanged(it.key());
        Q_EMIT changed();
        m_rotation.start(m_timings.stepMs);
        return;
    }
    m_rotationIndex = 0;
    m_rotation.start(m_timings.restMs);
}
