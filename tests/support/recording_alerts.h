#pragma once

// Stand-ins for the desktop's notification service and the speaker that remember what they
// were asked to do.

#include "base/platform_sources.h"
#include "state/chat/mention_sound_player.h"

#include <QList>
#include <QStringList>
#include <stdexcept>

class RecordingNotifications : public NotificationChannel
{
public:
    QStringList shown; // "title|body|subtitle"
    QList<int> badges;
    QCoro::Task<> initialize() override { co_return; }
    QCoro::Task<> showNotification(std::optional<QString> title, std::optional<QString> body,
                                   std::optional<QString> subtitle) override
    {
        shown.append(title.value_or(QString()) + u'|' + body.value_or(QString()) + u'|' +
                     subtitle.value_or(QString()));
        co_return;
    }
    QCoro::Task<> updateBadge(int count) override
    {
        badges.append(count);
        co_return;
    }
};

class RecordingPlayer : public MentionSoundPlayer
{
public:
    QList<MentionSound> played;
    // The "cuack" sound fails as a missing speaker would.
    bool failCuack = false;
    void play(MentionSound sound) override
    {
        if (sound == MentionSound::cuack && failCuack)
            throw std::runtime_error("sin altavoz");
        played.append(sound);
    }
};
