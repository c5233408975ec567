// Call room names and links: what the invitation lines carry and what a link gives back.
#include "state/rooms/call_gate.h"
#include "state/rooms/media_call_state.h"
#include "state/rooms/video_links.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

// Checks the text side of calls: which channel and WHO sign count for a conference, how a room
// name goes into a link and comes back, and how a participant is shown. Qt Test runs a slot ending
// in _data first, then calls the slot of the same name once per row, where QFETCH picks the
// columns by name. Optional results are folded to "-", so one string column covers both a value
// and no value. The class has no fields, so the tests can run in any order.
class TestVideoLinks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The channel whose rights let a banned user into a conference, and the signs that count.
    void gateReadings_data()
    {
        // The room and the status of a row do not depend on each other: channel comes from room
        // alone, sign from whoStatus, and rights from the sign.
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("channel"); // "-" for none
        QTest::addColumn<QString>("whoStatus");
        QTest::addColumn<QString>("sign");
        QTest::addColumn<bool>("rights");
        QTest::newRow("conference, operator") << "channel_Madrid_1700000000" << "#Madrid" << "H@"
                                              << "@" << true;
        // The channel is all that lies between the prefix and the trailing seconds, so cutting at
        // the next underscore would give #sala. In the WHO status, G (away) and * (IRC operator)
        // are passed over, and the + that is left gives no rights.
        QTest::newRow("underscores kept, IRC operator and voice")
            << "channel_sala_de_estar_1700000000" << "#sala_de_estar" << "G*+" << "+" << false;
        // Trailing seconds are not enough: without the channel_ prefix there is no channel.
        // Half-op is the letter h here, and it gives rights as @ does.
        QTest::newRow("private room, half-op letter") << "parlanet-private-1700000000-abcdefgh"
                                                      << "-" << "Hh" << "h" << true;
        QTest::newRow("no seconds, owner over operator")
            << "channel_Madrid" << "-" << "H~@" << "~" << true;
        QTest::newRow("no sign") << "sala" << "-" << "H" << "" << false;
    }
    void gateReadings()
    {
        QFETCH(QString, room);
        QFETCH(QString, channel);
        QFETCH(QString, whoStatus);
        QFETCH(QString, sign);
        QFETCH(bool, rights);
        QCOMPARE(CallGate::conferenceChannel(room).value_or(QStringLiteral("-")), channel);
        QCOMPARE(CallGate::signFromWhoStatus(whoStatus), sign);
        QCOMPARE(CallGate::givesRights(sign), rights);
    }

    void roomFromVideoLink_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("room"); // "-" for none
        const QString host = QStringLiteral("meet.parlanet.es");
        QTest::newRow("web chat link") << "https://parlanet.es/?guest=1#/video?room=channel_Madrid_1700000000"
                                       << "channel_Madrid_1700000000";
        // The room ends at the first bare & and is percent-decoded after that cut.
        QTest::newRow("percent-decoded, other keys cut")
            << "https://parlanet.es/?guest=1#/video?room=a%20b&x=1" << "a b";
        // Form decoding would turn the plus into a space and lead to another room.
        QTest::newRow("a plus stays a plus") << "https://parlanet.es/#/video?room=a+b" << "a+b";
        QTest::newRow("UTF-8") << "https://parlanet.es/#/video?room=sal%C3%B3n" << "salón";
        QTest::newRow("plain http") << "http://parlanet.es/#/video?room=x1" << "x1";
        QTest::newRow("empty room") << "https://parlanet.es/#/video?room=" << "-";
        // On the video host the path itself is the room, without its closing slash.
        QTest::newRow("video host path") << "https://meet.parlanet.es/abc/" << "abc";
        QTest::newRow("video host, slash only") << "https://meet.parlanet.es/" << "-";
        QTest::newRow("video host, encoded path")
            << "https://meet.parlanet.es/sala%20uno" << "sala uno";
        QTest::newRow("another host") << "https://example.com/abc" << "-";
        QTest::newRow("not a link") << "hola que tal" << "-";
        Q_UNUSED(host);
    }
    void roomFromVideoLink()
    {
        QFETCH(QString, link);
        QFETCH(QString, room);
        QCOMPARE(VideoLinks::roomFromVideoLink(link, QStringLiteral("meet.parlanet.es"))
                     .value_or(QStringLiteral("-")),
                 room);
    }

    void namesAndLines()
    {
        // The # is dropped and the seconds are appended, which is the shape conferenceChannel
        // takes apart again.
        QCOMPARE(VideoLinks::conferenceRoomName(QStringLiteral("#Madrid"), 1700000000),
                 QStringLiteral("channel_Madrid_1700000000"));
        const QString link =
            VideoLinks::videoLink(QStringLiteral("https://parlanet.es/"), QStringLiteral("a b&c"));
        // The & has to go out as %26: the reader stops at a bare &, so "a b&c" would come back as
        // "a b".
        QCOMPARE(link, QStringLiteral("https://parlanet.es/?guest=1#/video?room=a%20b%26c"));
        // What a link writes, a link reads back.
        QCOMPARE(VideoLinks::roomFromVideoLink(link, {}), QStringLiteral("a b&c"));
        QCOMPARE(VideoLinks::conferenceInvitation(QStringLiteral("L")),
                 QStringLiteral("🎥 Ha iniciado una videoconferencia. ¡Únete! L"));
        QCOMPARE(VideoLinks::privateInvitation(QStringLiteral("L")),
                 QStringLiteral("🎥 Te invita a una videollamada: L"));

        // A private room: the time, then 8 characters of the key alphabet, never the same.
        static const QRegularExpression form(QStringLiteral(
            "^parlanet-private-1700000000-[abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ2-9]{8}$"));
        // All 50 names are made for the same second, so only the last 8 characters can tell them
        // apart. The set drops repeats, and a size below 50 means that two calls would have shared
        // a room.
        QSet<QString> names;
        for (int i = 0; i < 50; ++i) {
            const QString name = VideoLinks::privateRoomName(1700000000);
            QVERIFY2(form.match(name).hasMatch(), qPrintable(name));
            names.insert(name);
        }
        QCOMPARE(names.size(), 50);
    }

    void participantNames_data()
    {
        QTest::addColumn<QString>("identity");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("initial");
        // The identity wins over the display name, both for the text and for the initial.
        QTest::newRow("identity") << "ana" << "Ana G." << "ana" << "A";
        QTest::newRow("display name when no identity") << "" << "Luis" << "Luis" << "L";
        // Only the initial has a fallback sign; the shown name stays empty.
        QTest::newRow("neither") << "" << "" << "" << "?";
        QTest::newRow("accented") << "élia" << "" << "élia" << "É";
    }
    void participantNames()
    {
        QFETCH(QString, identity);
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QFETCH(QString, initial);
        MediaParticipant p;
        p.identity = identity;
        p.name = name;
        QCOMPARE(MediaCallState::displayName(p), shown);
        QCOMPARE(MediaCallState::initialOf(p), initial);
    }
};

QTEST_APPLESS_MAIN(TestVideoLinks)
#include "tst_video_links.moc"
