// The "Buscar Usuario" card against the scripted server: Enter runs the lookup, the button is
// disabled while it runs, the time-out text shows in red, every control has a name.
#include "screens/people/user_search_card.h"
#include "services/irc/irc_service.h"
#include "state/people/user_search.h"
#include "support/irc_test_kit.h"
#include "support/scripted_irc_peer.h"
#include "support/widget_test_kit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <qcoro/qcorotask.h>

// Logs a real IRCService in to a local peer, then makes two lookups from the card. The first gets
// no reply and has to end by itself; the second is answered and must fill the UserSearch the card
// was built on. Peer, service, search and card are each built from the one before, and as locals
// they are destroyed in reverse, so the card goes before what it refers to.
class TestUserSearchCard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lookupFromTheCard()
    {
        ScriptedIrcPeer peer;
        QVERIFY(peer.listen());
        peer.autoRegister();
        IRCService::Options o;
        o.timings.throttleIntervalMs = 20;
        o.network = peerNetwork(peer.port());
        IRCService svc(o);
        svc.autoJoinDefaultChannel = false;
        QCOMPARE(run(svc.connect(QStringLiteral("127.0.0.1"), QStringLiteral("Ana"), peer.port(),
                                 false)),
                 QString());
        QCOMPARE(run(svc.waitForRegistration()), QString());

        UserSearch search(svc, 200);
        ChatColours colours;
        colours.primary = QColor(0x1E88E5);
        colours.surface = Qt::white;
        colours.text = Qt::black;
        UserSearchCard card(search, colours);
        card.show();
        QVERIFY(unnamedControls(&card).isEmpty());
        QVERIFY(card.button()->isEnabled());

        QTest::keyClicks(card.field(), QStringLiteral("Nadie"));
        QTest::keyClick(card.field(), Qt::Key_Return);
        // Read without waiting, so the button must already be disabled when keyClick returns.
        QVERIFY(!card.button()->isEnabled());
        QVERIFY(peer.waitForLine(QStringLiteral("WHOIS Nadie")));
        // The peer sends nothing for Nadie, so the button comes back when the search gives up.
        QTRY_VERIFY(card.button()->isEnabled());
        QVERIFY(card.error()->isVisible());
        QCOMPARE(card.error()->text(), QStringLiteral("Tiempo de espera agotado para Nadie"));

        // A found user clears the error.
        card.field()->setText(QStringLiteral("bob"));
        QTest::mouseClick(card.button(), Qt::LeftButton);
        QVERIFY(peer.waitForLine(QStringLiteral("WHOIS bob")));
        // No reply has been sent yet: starting the new lookup is what hides the old error.
        QVERIFY(!card.error()->isVisible());
        // Asked as "bob", answered as "Bob": the reply has to match whatever the case.
        peer.send(QStringLiteral(":peer.test 311 Ana Bob bobu bob.example * :Bob"));
        peer.send(QStringLiteral(":peer.test 318 Ana Bob :End of /WHOIS list."));
        QTRY_VERIFY(search.result());
        QVERIFY(card.button()->isEnabled());
        QVERIFY(!card.error()->isVisible());
    }
};

QTEST_MAIN(TestUserSearchCard)
#include "tst_user_search_card.moc"
