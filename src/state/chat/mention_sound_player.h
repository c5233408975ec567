#pragma once

#include "models/app_enums.h"

// Plays the sound chosen for an incoming message: the app's "cuack", the platform's alert or
// its click. The widget layer provides the real one; tests give a recorder.
class MentionSoundPlayer
{
public:
    virtual ~MentionSoundPlayer() = default;
    // May throw (a missing or unplayable asset); the caller logs and goes on.
    virtual void play(MentionSound sound) = 0;
};
