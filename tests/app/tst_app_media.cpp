// The wired window's sounds and radio played for real, into a PulseAudio null sink of the
// test's own: each sound in its own player process, which plays it to the end and leaves; the
// radio in the app, through the multimedia module it loads when the first player is made.
#include "app/app_root.h"
#include "platform/credential_contract.h"
#include "screens/chat/chat_screen.h"
#include "screens/radio/radio_controls_bar.h"
#include "state/app/app_state.h"
#include "support/audio_test_kit.h"
#include "support/irc_test_kit.h"
#include "support/local_http_peer.h"
#include "support/scripted_chat_client.h"
#include "support/scripted_irc_peer.h"
#include "support/temp_home.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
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
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<ScriptedIrcPeer> m_peer;
    std::unique_ptr<LocalHttpPeer> m_web;
    ScriptedChatClient m_client;

    ChatScreen *chat() const { return m_client.chat(); }

    // The window on the login form, registered with the scripted server.
    void start()
    {
        AppStateOptions o = ScriptedChatClient::options(*m_peer, *m_home);
        o.irc.network->pointWebEndpointsAt(m_web->baseUrl().toString());
        o.platform.credentials = new MemoryCredentialStore;
        QVERIFY(m_client.open(std::move(o), {1280, 800}));
        QCOMPARE(connectRegistered(m_client.app->irc(), *m_peer, QStringLiteral("Ana")), QString());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_pulse.start(m_dir.path()), "pulseaudio (Debian's pulseaudio) is needed");
    }
    void init()
    {
        m_home = std::make_unique<TempHome>();
        m_peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(m_peer->listen());
        m_peer->autoRegister();
        m_web = std::make_unique<LocalHttpPeer>();
        QVERIFY(m_web->listen());
    }
    void cleanup()
    {
        m_client.close();
        m_web.reset();
        m_peer.reset();
        m_home.reset();
        QTRY_VERIFY_WITH_TIMEOUT(playingPrograms().isEmpty(), 30000);
    }

    // Entering the chat plays the connection music: heard on the sink, then ended.
    void theConnectionMusicPlaysWhenTheChatOpens()
    {
        start();
        QVERIFY(playingPrograms().isEmpty());
        m_client.root->showChat();
        QVERIFY(chat());
        const QString player = QStringLiteral("tertulix-sound");
        QTRY_VERIFY_WITH_TIMEOUT(playingPrograms().contains(player), 30000);
        // About three seconds of music; its player leaves once it has ended.
        QTRY_VERIFY_WITH_TIMEOUT(!playingPrograms().contains(player), 60000);
    }

    // The radio bar's play button is the first player of the run: the stream is heard.
    void theRadioPlaysFromItsBar()
    {
        LocalHttpPeer::Response stream;
        stream.contentType = "audio/mpeg";
        stream.body = makeMp3(20);
        stream.stream.chunkBytes = 3200;
        stream.stream.intervalMs = 100;
        m_web->setResponse(QStringLiteral("/listen/vexaria_radio/radio.mp3"), stream);
        start();
        m_client.root->showChat();
        QVERIFY(chat());
        RadioControlsBar *bar = chat()->radioBar();
        QTRY_VERIFY(bar->isVisible());
        QTRY_VERIFY(!m_client.app->radio().value().stations.isEmpty());

        const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        QToolButton *play = bar->playButton();
        QTest::mouseClick(play, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(playingPrograms().contains(self), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(play->toolTip(), QStringLiteral("Pausa"), 30000);
        QTest::mouseClick(play, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(play->toolTip(), QStringLiteral("Reproducir"), 30000);
    }
};

QTEST_MAIN(TestAppMedia)
#include "tst_app_media.moc"
