#include "screens/chat/sound_service.h"

#include "base/log.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFuture>
#include <QMediaPlayer>
#include <QPromise>
#include <QTimer>
#include <qcoro/qcorofuture.h>

struct SoundService::Turn
{
    Sound sound;
    std::shared_ptr<QPromise<bool>> promise;
};

struct SoundService::Chain
{
    QString name;
    QMediaPlayer *player = nullptr;
    QTimer limit;
    QList<Turn> queue; // the first one is playing
    bool playing = false;
};

SoundService::SoundService(QObject *parent)
    : QObject(parent)
    , m_sounds(defaultSounds())
{}

SoundService::~SoundService()
{
    for (const auto &chain : std::as_const(m_chains)) {
        // The players go first: nothing of theirs may reach a chain that is gone.
        if (chain->player) {
            chain->player->disconnect(this);
            delete chain->player;
        }
        for (Turn &t : chain->queue) {
            t.promise->addResult(false);
            t.promise->finish();
        }
        chain->queue.clear();
    }
}

bool SoundService::silentForTests()
{
    // Wired-screen tests run many windows at once under sanitizers; the media backend can
    // deadlock the GUI thread there, so only the sound tests themselves reach it.
    static const bool silent = qEnvironmentVariable("TERTULIX_TEST_SILENT_SOUNDS") == u"1";
    return silent;
}

QString SoundService::ownSoundsDirectory()
{
    const QString installed =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../share/tertulix/sounds");
    if (QFile::exists(installed + QStringLiteral("/cuack.mp3")))
        return QDir(installed).absolutePath();
#ifdef TERTULIX_BUILD_SOUNDS_DIR
    return QStringLiteral(TERTULIX_BUILD_SOUNDS_DIR);
#else
    return installed;
#endif
}

QHash<QString, SoundService::Sound> SoundService::defaultSounds()
{
    const QString theme = QStringLiteral("/usr/share/sounds/freedesktop/stereo/");
    QHash<QString, Sound> sounds{
        {QStringLiteral("alert"),
         {QUrl::fromLocalFile(theme + QStringLiteral("dialog-warning.oga")), 1.0}},
        {QStringLiteral("click"),
         {QUrl::fromLocalFile(theme + QStringLiteral("audio-volume-change.oga")), 1.0}},
    };
    const QString own = ownSoundsDirectory();
    if (QFile::exists(own + QStringLiteral("/cuack.mp3")))
        sounds.insert(QStringLiteral("cuack"),
                      {QUrl::fromLocalFile(own + QStringLiteral("/cuack.mp3")), 0.8});
    if (QFile::exists(own + QStringLiteral("/ave_fenix_intro.mp3")))
        sounds.insert(QStringLiteral("connection"),
                      {QUrl::fromLocalFile(own + QStringLiteral("/ave_fenix_intro.mp3")), 0.5});
    return sounds;
}

void SoundService::setSound(const QString &name, Sound sound)
{
    m_sounds.insert(name, std::move(sound));
}

QCoro::Task<bool> SoundService::play(QString name)
{
    const auto found = m_sounds.constFind(name);
    if (found == m_sounds.cend()) {
        TLOG(QStringLiteral("⚠️ [Sound] Sonido desconocido: ") + name);
        co_return false;
    }
    std::shared_ptr<Chain> &slot = m_chains[name];
    if (!slot) {
        slot = std::make_shared<Chain>();
        Chain *chain = slot.get();
        chain->name = name;
        chain->limit.setSingleShot(true);
        chain->limit.setInterval(kTurnLimitMs);
        connect(&chain->limit, &QTimer::timeout, this, [this, chain] { finish(*chain, false); });
    }
    Turn turn{*found, std::make_shared<QPromise<bool>>()};
    turn.promise->start();
    const QFuture<bool> done = turn.promise->future();
    slot->queue.append(std::move(turn));
    if (!slot->playing)
        startNext(*slot);
    const bool ok = co_await done;
    co_return ok;
}

void SoundService::startNext(Chain &chain)
{
    if (chain.playing || chain.queue.isEmpty())
        return;
    const Sound &sound = chain.queue.first().sound;
    if (sound.source.isLocalFile() && !QFile::exists(sound.source.toLocalFile())) {
        TLOG(QStringLiteral("⚠️ [Sound] Falta el archivo de ") + chain.name);
        chain.playing = true;
        // Ended on the loop, so a caller's await is set up first.
        QTimer::singleShot(0, this, [this, &chain] { finish(chain, false); });
        return;
    }
    chain.playing = true;
    if (silentForTests()) {
        QTimer::singleShot(0, this, [this, &chain] { finish(chain, true); });
        return;
    }
    // A fresh player per turn: nothing a finished one still reports can end the next turn.
    auto *player = new QMediaPlayer(this);
    auto *output = new QAudioOutput(player);
    player->setAudioOutput(output);
    output->setVolume(float(sound.volume));
    Chain *c = &chain;
    connect(player, &QMediaPlayer::mediaStatusChanged, this,
            [this, c, player](QMediaPlayer::MediaStatus status) {
                if (player != c->player)
                    return;
                if (status == QMediaPlayer::EndOfMedia)
                    finish(*c, true);
                else if (status == QMediaPlayer::InvalidMedia)
                    finish(*c, false);
            });
    connect(player, &QMediaPlayer::errorOccurred, this,
            [this, c, player](QMediaPlayer::Error, const QString &text) {
                if (player != c->player)
                    return;
                TLOG(
                    QStringLiteral("⚠️ [Sound] Error al reproducir %1: %2").arg(c->name, text));
                finish(*c, false);
            });
    chain.player = player;
    player->setSource(sound.source);
    chain.limit.start();
    player->play();
}

void SoundService::finish(Chain &chain, bool ok)
{
    if (!chain.playing || chain.queue.isEmpty())
        return;
    chain.playing = false;
    chain.limit.stop();
    if (chain.player) {
        chain.player->disconnect(this);
        chain.player->deleteLater();
        chain.player = nullptr;
    }
    Turn turn = chain.queue.takeFirst();
    turn.promise->addResult(ok);
    turn.promise->finish();
    // The next turn starts from the loop, not from inside the player's signal.
    QTimer::singleShot(0, this, [this, &chain] { startNext(chain); });
}
