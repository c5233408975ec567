// The wired window's sounds played for real, into a PulseAudio null sink of the test's own: the
// app hands each one to its player process, which plays it to the end and leaves.
#include "app/app_root.h"
#include "platform/credential_contract.h"
#include "screens/chat/chat_screen.h"
#include "state/app/app_state.h"
#include "support/audio_test_kit.h"
#include "support/temp_home.h"
#include "ui/theme.h"

#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// The programs playing into the private server now.
QStringList playingPrograms()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")});
    if (!pactl.waitForFinished(20000))
        return {};
    QStringList programs;
    for (const QByteArray &line : pactl.readAllStandardOutput().split('\n')) {
        const QByteArray t = line.trimmed();
        if (t.startsWith("application.process.binary = "))
            programs.append(QString::fromUtf8(t.mid(29)).remove(u'"'));
    }
    return programs;
}

} // namespace

class TestAppMedia : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    PrivatePulseAudio m_pulse;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_pulse.start(m_dir.path()), "pulseaudio (Debian's pulseaudio) is needed");
    }

    // Entering the chat plays the connection music: heard on the sink, then ended.
    void theConnectionMusicPlaysWhenTheChatOpens()
    {
        TempHome home;
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        AppState::Options o;
        NetworkConfig n;
        n.primaryServer = n.secondServer = n.thirdServer = n.mainHost = n.zncServer =
            QStringLiteral("127.0.0.1");
        n.tlsPort = n.plainPort = closed.serverPort();
        n.pointWebEndpointsAt(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
        o.irc.network = n;
        o.preferencesPath = home.configPath() + QStringLiteral("/tertulix/preferences.json");
        o.platform.credentials = new MemoryCredentialStore;
        o.themes = UiTheme::themeList();
        AppState app(std::move(o));
        AppRoot::Options ro;
        ro.firstEntry = LoginEntry::AfterLogout;
        ro.login.probeServers = false;
        AppRoot root(app, ro);
        root.resize(1100, 700);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        QVERIFY(playingPrograms().isEmpty());

        root.showChat();
        QVERIFY(qobject_cast<ChatScreen *>(root.currentScreen()));
        const QString player = QStringLiteral("tertulix-sound");
        QTRY_VERIFY_WITH_TIMEOUT(playingPrograms().contains(player), 30000);
        // About three seconds of music; its player leaves once it has ended.
        QTRY_VERIFY_WITH_TIMEOUT(!playingPrograms().contains(player), 60000);
    }
};

QTEST_MAIN(TestAppMedia)
#include "tst_app_media.moc"
