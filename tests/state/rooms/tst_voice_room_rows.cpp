// What the voice-room section shows of a room and offers on a long press, the channel line of
// a new room, and the device choice of the rules dialog.
#include "state/rooms/pre_join.h"
#include "state/rooms/voice_room_rows.h"

#include <QJsonDocument>
#include <QTest>

using Badge = VoiceRoomRows::Badge;
using Tint = VoiceRoomRows::Badge::Tint;
using SheetAction = VoiceRoomRows::SheetAction;
using Actions = QList<SheetAction>;
using Badges = QList<Badge>;
// addColumn and QFETCH carry values by their metatype. The declarations have to stand at global
// scope, ahead of the first use of these types as columns.
Q_DECLARE_METATYPE(Badges)
Q_DECLARE_METATYPE(Actions)
Q_DECLARE_METATYPE(DeviceChoice)

namespace {

// Builds a room the way the service's JSON would. A row with broken JSON does not stop here: the
// parser gives a null document, whose object is empty, so the mistake shows up later as a room
// without fields.
VoiceRoom roomOf(const QByteArray &json)
{
    return VoiceRoom::fromJson(QJsonDocument::fromJson(json).object());
}

} // namespace

// Tests plain functions from a room, a nick or a device list to the values the section shows, with
// no state kept between slots. Rooms are written as JSON, so the tables also cover how
// VoiceRoom::fromJson treats absent fields and fields of the wrong type.
class TestVoiceRoomRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rows_data()
    {
        // A badge holds a short text, a longer text and a tint, in that order.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("stream");
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<Badges>("badges");
        // Absent fields have plain defaults: no mode means a voice room, and no role means a badge
        // with the bare nick.
        QTest::newRow("voice room without mode, participant without role")
            << QByteArray(R"({"id": "r", "name": "Charla", "participants": [{"nick": "Ana"}]})")
            << false << false << false << Badges{{"Ana", "Ana", Tint::plain}};
        // Only a JSON true locks the room. The string "true" leaves it open, and the absent
        // participants give an empty badge list and a count of 0.
        QTest::newRow("hasPassword as a string is no password")
            << QByteArray(R"({"id": "r", "hasPassword": "true"})") << false << false << false
            << Badges{};
        // In a stream the longer text names the role, and a raised hand adds its mark there and
        // changes the tint. The short text marks only the streamer.
        QTest::newRow("stream with a streamer and a hand")
            << QByteArray(R"({"id": "r", "mode": "stream", "hasPassword": true, "participants":)"
                          R"( [{"nick": "Eva", "role": "streamer"},)"
                          R"( {"nick": "Leo", "role": "viewer", "hand": true}]})")
            << true << true << true
            << Badges{{"📡 Eva", "Eva (streamer)", Tint::streamer},
                      {"Leo", "Leo (espectador) · ✋", Tint::hand}};
        // Live takes both the stream mode and a participant with the streamer role; here a viewer
        // alone is not enough.
        QTest::newRow("stream without a streamer is not live")
            << QByteArray(R"({"id": "r", "mode": "stream", "participants": [{"nick": "Leo",)"
                          R"( "role": "viewer"}]})")
            << true << false << false << Badges{{"Leo", "Leo (espectador)", Tint::plain}};
        // The role still gives the antenna and the streamer tint, but without stream mode the
        // longer text is the bare nick. The raised hand changes nothing on this badge: the
        // streamer tint comes before the hand's.
        QTest::newRow("a streamer in a voice room is not live")
            << QByteArray(R"({"id": "r", "participants": [{"nick": "Eva", "role": "streamer",)"
                          R"( "hand": true}]})")
            << false << false << false << Badges{{"📡 Eva", "Eva", Tint::streamer}};
    }

    void rows()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, stream);
        QFETCH(bool, live);
        QFETCH(bool, locked);
        QFETCH(Badges, badges);
        const VoiceRoom room = roomOf(json);
        const VoiceRoomRows::Row row = VoiceRoomRows::rowFor(room, std::nullopt);
        QCOMPARE(row.stream, stream);
        QCOMPARE(row.live, live);
        QCOMPARE(row.locked, locked);
        QCOMPARE(row.count, badges.size());
        QCOMPARE(row.badges, badges);
        // The active room is matched by its id, letter for letter. Each row of the table uses the
        // id "r", so "r" makes the row active, while "R" and no id at all do not.
        QVERIFY(!row.active);
        QVERIFY(VoiceRoomRows::rowFor(room, QStringLiteral("r")).active);
        QVERIFY(!VoiceRoomRows::rowFor(room, QStringLiteral("R")).active);
    }

    void sheet_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("nick");
        QTest::addColumn<Actions>("actions");
        // The owner, the participant and the asking nick are spelled nacho, NACHO and Nacho across
        // this room and its first row, so both the owner check and the participant lookup have to
        // ignore letter case.
        const QByteArray ownStream =
            R"({"id": "r", "name": "D", "mode": "stream", "owner": "nacho", "participants":)"
            R"( [{"nick": "NACHO", "role": "streamer"}]})";
        QTest::newRow("owner streaming") << ownStream << "Nacho"
                                         << Actions{SheetAction::enter, SheetAction::demote,
                                                    SheetAction::remove};
        // In a stream the owner's own role picks the middle action: a viewer may promote, a
        // streamer may demote, and the two are not offered together.
        QTest::newRow("owner watching")
            << QByteArray(R"({"id": "r", "mode": "stream", "owner": "Nacho", "participants":)"
                          R"( [{"nick": "Nacho", "role": "viewer"}]})")
            << "Nacho" << Actions{SheetAction::enter, SheetAction::promote, SheetAction::remove};
        // Without stream mode there is no role to change, so only entering and removing are left.
        QTest::newRow("owner of a voice room")
            << QByteArray(R"({"id": "r", "owner": "Nacho", "participants": [{"nick": "Nacho"}]})")
            << "Nacho" << Actions{SheetAction::enter, SheetAction::remove};
        QTest::newRow("listed, not the owner") << ownStream << "nacho2" << Actions{};
        // Owning the room is not enough: the owner also has to be among the participants, or the
        // sheet is empty.
        QTest::newRow("owner not listed")
            << QByteArray(R"({"id": "r", "owner": "Nacho"})") << "Nacho" << Actions{};
        // An empty nick gets no actions, even for a room that has an owner and a participant.
        QTest::newRow("nick not known") << ownStream << "" << Actions{};
    }

    void sheet()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, nick);
        QFETCH(Actions, actions);
        Actions got;
        for (const VoiceRoomRows::SheetEntry &e : VoiceRoomRows::sheetFor(roomOf(json), nick))
            got.append(e.action);
        // Lists are equal only in the same order, so this also fixes the order of the entries on
        // the sheet.
        QCOMPARE(got, actions);
    }

    // The new room's line is one line, whatever its name holds.
    void announcement()
    {
        VoiceRoom room;
        // IRC ends a message at the line break, so a name kept as it is would send its second half
        // as a command of its own. Each of the two characters becomes one space, hence the double
        // space in the expected line.
        room.name = QStringLiteral("Noche\r\nPRIVMSG #otro :hola");
        QCOMPARE(VoiceRoomRows::announcement(room, QStringLiteral("Nacho")),
                 QStringLiteral("🎧 Nacho te invita a su sala de voz \"Noche  PRIVMSG #otro :hola\". "
                                "¡Conéctate desde la sección Canales de voz!"));
    }

    // A bare status names the failed action first; the service's and the network's own words
    // are told as they come.
    void failureText_data()
    {
        QTest::addColumn<std::optional<QString>>("error");
        QTest::addColumn<QString>("text");
        // Has to be the same wording that failureText() passes as its second argument, since the
        // first rows expect it back unchanged.
        const QString join = QStringLiteral("No se pudo entrar en la sala");
        QTest::newRow("none") << std::optional<QString>() << join;
        // A blank text counts as no error text, so the user still reads which action failed.
        QTest::newRow("blank") << std::optional<QString>(QStringLiteral(" ")) << join;
        // The status is put in brackets after the action: "HTTP 503" alone would say nothing about
        // what was tried.
        QTest::newRow("status")
            << std::optional<QString>(QStringLiteral("HTTP 503"))
            << QStringLiteral("No se pudo entrar en la sala (el servicio de salas respondió "
                              "HTTP 503)");
        QTest::newRow("service's words")
            << std::optional<QString>(QStringLiteral("La sala está llena"))
            << QStringLiteral("La sala está llena");
        QTest::newRow("network's words")
            << std::optional<QString>(QStringLiteral("Tiempo de espera agotado"))
            << QStringLiteral("Tiempo de espera agotado");
    }
    void failureText()
    {
        QFETCH(std::optional<QString>, error);
        QFETCH(QString, text);
        QCOMPARE(VoiceRoomRows::failureText(error, QStringLiteral("No se pudo entrar en la sala")),
                 text);
    }

    void devices_data()
    {
        QTest::addColumn<QList<MediaDevice>>("devices");
        QTest::addColumn<DeviceChoice>("earlier");
        QTest::addColumn<DeviceChoice>("chosen");
        using K = MediaDevice::Kind;
        // Two microphones, one camera and no device of another kind. The third member of a choice
        // can therefore never be filled from this list.
        const QList<MediaDevice> two{{"m1", "Mic 1", K::microphone},
                                     {"m2", "Mic 2", K::microphone},
                                     {"c1", "Cam", K::camera}};
        // With nothing listed, the earlier ids are dropped as well: a remembered id is no proof
        // that the device is there.
        QTest::newRow("none listed") << QList<MediaDevice>{} << DeviceChoice{"m2", "c1", "s1"}
                                     << DeviceChoice{};
        // Each kind is settled by itself: m2 is kept although m1 comes first, and the camera,
        // which had no earlier choice, gets the first one listed.
        QTest::newRow("earlier choice still listed")
            << two << DeviceChoice{"m2", std::nullopt, std::nullopt}
            << DeviceChoice{"m2", "c1", std::nullopt};
        // An id that is no longer listed gives way to the first device of its kind, so m9 becomes
        // m1 and c9 becomes c1. With no device for it, s9 becomes empty.
        QTest::newRow("earlier choice gone") << two << DeviceChoice{"m9", "c9", "s9"}
                                             << DeviceChoice{"m1", "c1", std::nullopt};
    }

    void devices()
    {
        QFETCH(QList<MediaDevice>, devices);
        QFETCH(DeviceChoice, earlier);
        QFETCH(DeviceChoice, chosen);
        QCOMPARE(PreJoin::sortDevices(devices, earlier).chosen, chosen);
    }

    void audioOnlyGivesNoCamera()
    {
        const DeviceChoice picked{"m1", "c1", "s1"};
        // Audio only clears the camera and leaves the other two ids alone. The brackets around
        // DeviceChoice are needed because the preprocessor would take the commas inside the braces
        // as further macro arguments.
        QCOMPARE(PreJoin::accepted(picked, true).choice, (DeviceChoice{"m1", std::nullopt, "s1"}));
        QCOMPARE(PreJoin::accepted(picked, false).choice, picked);
        QVERIFY(PreJoin::accepted(picked, true).accepted);
    }
};

// Runs under a QCoreApplication, without a GUI. The moc include below is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestVoiceRoomRows)
#include "tst_voice_room_rows.moc"
