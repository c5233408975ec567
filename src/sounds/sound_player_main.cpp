// Plays one sound and exits once it has ended (0) or failed (1); 2 for bad arguments.
//   tertulix-sound <file URL> <volume 0..1>
// The app runs one per sound, so the media backend (GStreamer and its audio chain) is in
// memory only while a sound plays, and a stuck pipeline cannot hold up the app's window.
#include <QAudioOutput>
#include <QCoreApplication>
#include <QMediaPlayer>
#include <QUrl>

#include <cstdio>
#include <utility>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3)
        return 2;
    bool isNumber = false;
    const double volume = args.at(2).toDouble(&isNumber);
    const QUrl source(args.at(1), QUrl::StrictMode);
    if (!isNumber || !source.isValid() || source.isRelative())
        return 2;

    QMediaPlayer player;
    QAudioOutput output;
    player.setAudioOutput(&output);
    output.setVolume(float(qBound(0.0, volume, 1.0)));
    // What went wrong goes to standard output, one line, for the app's log.
    const auto fail = [](const QString &text) {
        static bool failed = false;
        if (std::exchange(failed, true))
            return;
        std::fputs(qPrintable(text.simplified() + u'\n'), stdout);
        std::fflush(stdout);
        QCoreApplication::exit(1);
    };
    QObject::connect(&player, &QMediaPlayer::mediaStatusChanged, &app,
                     [fail](QMediaPlayer::MediaStatus status) {
                         if (status == QMediaPlayer::EndOfMedia)
                             QCoreApplication::exit(0);
                         else if (status == QMediaPlayer::InvalidMedia)
                             fail(QStringLiteral("no es un sonido que se pueda reproducir"));
                     });
    QObject::connect(&player, &QMediaPlayer::errorOccurred, &app,
                     [fail](QMediaPlayer::Error, const QString &text) { fail(text); });
    player.setSource(source);
    player.play();
    return app.exec();
}
