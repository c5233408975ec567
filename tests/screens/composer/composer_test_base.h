/*
 * Builds and takes down what one gui test runs in: a local scripted server, an application state
 * connected to it, and a window holding the composer. A subclass calls startComposer() before each
 * test and stopComposer() after it. Text typed into the composer travels through the irc service
 * to the peer, where waitLine() reads it, while toastText() reads what the user is told. QVERIFY
 * and QCOMPARE return from the function they stand in, so a failed start leaves the later members
 * null.
 */
#pragma once

// What the composer's gui tests share: a scripted server the client is registered with and
// joined to #sala on, and a composer for #sala at the bottom of a window.
#include "screens/composer/composer_area.h"
#include "screens/composer/composer_input_field.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "support/scripted_irc_peer.h"
#include "support/temp_home.h"
#include "support/test_kit.h"
#include "ui/theme.h"
#include "ui/toast_notice.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

class ComposerTestBase : public QObject
{
protected:
    TempHome m_home;
    std::unique_ptr<ScriptedIrcPeer> m_peer;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<QWidget> m_window;
    // The window owns it as a child widget, so it goes away with m_window and is never deleted by
    // hand.
    ComposerArea *m_composer = nullptr;

    // What the server answers a JOIN with ("\\1" is the channel).
    static QStringList joinedOnly() { return {QStringLiteral(":{nick}!u@peer.test JOIN \\1")}; }

    void startComposer(const QStringList &joinReplies = joinedOnly())
    {
        QVERIFY(m_home.isValid());
        m_peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(m_peer->listen());
        m_peer->autoRegister();
        m_peer->replyTo(QRegularExpression(QStringLiteral("^JOIN (#\\S+)")), joinReplies);
        AppState::Options o;
        o.irc.timings.throttleIntervalMs = 20;
        // The translation service is down: nothing listens there.
        NetworkConfig network = NetworkConfig::current();
        network.translationApiBase = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
        o.irc.network = network;
        o.translator.spacingMs = 20;
        // m_home outlives a single test, so a random file name keeps one test's saved settings
        // from the next.
        o.preferencesPath =
            m_home.configPath() +
            QStringLiteral("/prefs-%1.json").arg(QRandomGenerator::global()->generate());
        o.history.chatHistoryDirectory = m_home.dataPath() + QStringLiteral("/chat_history");
        o.themes = UiTheme::themeList();
        m_state = std::make_unique<AppState>(std::move(o));
        m_state->irc().autoJoinDefaultChannel = false;
        IRCService &irc = m_state->irc();
        // An empty string means success here; any other text shows up in the failure message.
        QCOMPARE(run(irc.connect(QStringLiteral("127.0.0.1"), QStringLiteral("Nacho"),
                                 m_peer->port(), false)),
                 QString());
        QCOMPARE(run(irc.waitForRegistration()), QString());
        irc.joinChannel(QStringLiteral("#sala"));
        // The join only counts once the server's answer has been read, hence the polling.
        QTRY_VERIFY(irc.isJoined(QStringLiteral("#sala")));
        m_state->theme();
        QCoreApplication::processEvents();

        m_window = std::make_unique<QWidget>();
        m_window->resize(760, 400);
        auto *layout = new QVBoxLayout(m_window.get());
        // The stretch takes the free height, leaving room above the composer for its list and
        // notices.
        layout->addStretch(1);
        m_composer = new ComposerArea(*m_state, QStringLiteral("#sala"), m_window.get());
        layout->addWidget(m_composer);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_composer->input()->setFocus();
    }

    void stopComposer()
    {
        // The composer holds a reference to the state, so the window goes first; the peer outlives
        // the client connected to it.
        m_window.reset();
        m_state.reset();
        m_peer.reset();
    }

    // The next line the server receives that is exactly `exact`, or "<nothing>" within 5 s.
    QString waitLine(const QString &exact)
    {
        // Escaped and anchored, so characters special to a pattern match themselves and a longer
        // line does not pass.
        const auto line = m_peer->waitForLine(QRegularExpression(QStringLiteral("^") +
                                                                 QRegularExpression::escape(exact) +
                                                                 QStringLiteral("$")),
                                              5000);
        return line.value_or(QStringLiteral("<nothing>"));
    }

    QString toastText() const
    {
        ToastNotice *t = ToastNotice::current(m_composer);
        return t ? t->text() : QString();
    }
};
