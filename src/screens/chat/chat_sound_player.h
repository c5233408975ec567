#pragma once

#include "state/chat/mention_sound_player.h"

#include <QObject>
#include <QString>
#include <memory>

class QSoundEffect;

// The chat screen's sounds. "cuack" and the click are short sounds of the app, made once as
// WAV files in the cache folder; the alert is the platform's beep.
class ChatSoundPlayer : public QObject, public MentionSoundPlayer
{
    Q_OBJECT
public:
    explicit ChatSoundPlayer(QObject *parent = nullptr);
    ~ChatSoundPlayer() override;

    // Throws when the "cuack" sound cannot be played.
    void play(MentionSound sound) override;

private:
    QSoundEffect *effect(const QString &name);

    QSoundEffect *m_cuack = nullptr;
    QSoundEffect *m_click = nullptr;
};
