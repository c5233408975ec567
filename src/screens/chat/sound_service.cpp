#include "screens/chat/sound_service.h"

#include "base/app_module.h"
#include "base/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QProcess>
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
    QProcess *player = nullptr;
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
            chain->player->kill();
            chain->player->waitForFinished(1000);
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
    const QString helper = playerProgram();
    if (helper.isEmpty()) {
        TLOG(QStringLiteral("⚠️ [Sound] Falta el reproductor de sonidos (tertulix-sound)"));
        QTimer::singleShot(0, this, [this, &chain] { finish(chain, false); });
        return;
    }
    // A fresh player per turn, in a process of its own: the media backend is in memory only
    // while a sound plays, and nothing a finished one still reports can end the next turn.
    auto *player = new QProcess(this);
    player->setProgram(helper);
    player->setArguments({sound.source.toString(QUrl::FullyEncoded),
                          QString::number(qBound(0.0, sound.volume, 1.0))});
    player->setStandardInputFile(QProcess::nullDevice());
    player->setStandardErrorFile(QProcess::nullDevice());
    Chain *c = &chain;
    connect(player, &QProcess::finished, this,
            [this, c, player](int code, QProcess::ExitStatus status) {
                if (player != c->player)
                    return;
                const bool ended = status == QProcess::NormalExit && code == 0;
                if (!ended) {
                    // The player's one line of what went wrong, read only up to a limit.
                    const QString text = QString::fromUtf8(player->read(512)).trimmed();
                    TLOG(QStringLiteral("⚠️ [Sound] Error al reproducir %1: %2")
                             .arg(c->name, text.isEmpty() ? QStringLiteral("el reproductor terminó "
                                                                           "sin reproducirlo")
                                                          : text));
                }
                finish(*c, ended);
            });
    connect(player, &QProcess::errorOccurred, this, [this, c, player](QProcess::ProcessError e) {
        if (player != c->player || e != QProcess::FailedToStart)
            return;
        TLOG(QStringLiteral("⚠️ [Sound] No se pudo iniciar el reproductor para %1: %2")
                 .arg(c->name, player->errorString()));
        finish(*c, false);
    });
    chain.player = player;
    chain.limit.start();
    player->start(QIODevice::ReadOnly);
}

QString SoundService::playerProgram()
{
    // Absolute paths only: never looked up on PATH or in the working folder.
    for (const QString &path : AppModule::paths(QStringLiteral("tertulix-sound"))) {
        if (QFileInfo(path).isAbsolute() && QFileInfo(path).isExecutable())
            return path;
    }
    return {};
}

void SoundService::finish(Chain &chain, bool ok)
{
    if (!chain.playing || chain.queue.isEmpty())
        return;
    chain.playing = false;
    chain.limit.stop();
    if (chain.player) {
        chain.player->disconnect(this);
        // A player past its limit is stopped; one that ended is only reaped.
        if (chain.player->state() != QProcess::NotRunning) {
            connect(chain.player, &QProcess::finished, chain.player, &QObject::deleteLater);
            chain.player->kill();
        } else {
            chain.player->deleteLater();
        }
        chain.player = nullptr;
    }
    Turn turn = chain.queue.takeFirst();
    turn.promise->addResult(ok);
    turn.promise->finish();
    // The next turn starts from the loop, not from inside the player's signal.
    QTimer::singleShot(0, this, [this, &chain] { startNext(chain); });
}
