#pragma once

#include "state/chat/mention_sound_player.h"

#include <QObject>
#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

class SoundService;

// The chat screen's sounds, through the sound service: "cuack" is the app's own short sound,
// made once as a WAV file in the cache folder; the alert and the click come from the desktop's
// sound theme.
class ChatSoundPlayer : public QObject, public MentionSoundPlayer
{
    Q_OBJECT
public:
    explicit ChatSoundPlayer(QObject *parent = nullptr);
    ~ChatSoundPlayer() override;

    // Throws when the "cuack" sound cannot be played.
    void play(MentionSound sound) override;
    // The music played once after connecting.
    void playConnectionMusic();

private:
    QCoro::Task<> playDetached(QString name);

    SoundService *m_sounds;
    bool m_hasOwnCuack;
};
