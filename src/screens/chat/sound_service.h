#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>
#include <qcoro/qcorotask.h>

// Plays the app's named sounds, each in a player process of its own (tertulix-sound, over
// QtMultimedia), so the media backend is not kept in the app's memory after a sound. Each name
// has its own chain: a second play of a name waits until the first has ended, and a sound that
// fails (missing file, no audio device, a player that never ends) ends its turn so the next one
// still plays.
class SoundService : public QObject
{
    Q_OBJECT
public:
    struct Sound
    {
        QUrl source;
        double volume = 1.0;
    };

    // A turn that neither ends nor fails within this is ended as failed.
    static constexpr int kTurnLimitMs = 30000;

    explicit SoundService(QObject *parent = nullptr);
    ~SoundService() override;

    // "alert" and "click" from the desktop's sound theme; "cuack" and "connection" (at half
    // volume) from the app's own sounds, when they are there; more through setSound.
    static QHash<QString, Sound> defaultSounds();
    // Beside the installed program, else the build tree's.
    static QString ownSoundsDirectory();
    // Tests only: with TERTULIX_TEST_SILENT_SOUNDS=1 every turn ends at once as played.
    static bool silentForTests();
    // The player program, found where the app's modules are (AppModule::paths); empty when
    // missing.
    static QString playerProgram();
    void setSound(const QString &name, Sound sound);
    bool hasSound(const QString &name) const { return m_sounds.contains(name); }

    // Resolves when the sound has ended (true) or failed (false); an unknown name fails.
    QCoro::Task<bool> play(QString name);

private:
    struct Turn;
    struct Chain;
    void startNext(Chain &chain);
    void finish(Chain &chain, bool ok);

    QHash<QString, Sound> m_sounds;
    QHash<QString, std::shared_ptr<Chain>> m_chains;
};
