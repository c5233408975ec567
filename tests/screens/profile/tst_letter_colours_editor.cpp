// The per-letter nick colour editor against the style endpoint on the local HTTP peer.
#include "screens/profile/letter_colours_editor.h"
#include "screens/profile/nick_format_sheet.h"
#include "services/web/nick_style_api.h"
#include "models/network_config.h"
#include "state/app/preference_store.h"
#include "state/settings/notification_settings_notifier.h"
#include "support/local_http_peer.h"
#include "support/web_endpoints_at.h"
#include "support/widget_test_kit.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Clicks through the letter colour editor and checks what it posts to this path on a local HTTP
// peer. editor() wires in two callbacks: one sends the letters through NickStyleApi, the other
// records what the editor reports once they are stored. Tests set the peer's answer first, act on
// the editor, then compare the posted body with the recorded values. Colours travel as ARGB
// numbers, one per letter of the nick. The peer and the recorded values are shared between tests,
// so init() clears requests, responses and the call count.
const QString kPath = QStringLiteral("/api/nick_style.php");

} // namespace

class TestLetterColoursEditor : public QObject
{
    Q_OBJECT

    LocalHttpPeer m_web;
    NetworkConfig m_endpoints;
    QNetworkAccessManager m_network;
    QString m_savedNick;
    QList<qint64> m_savedLetters;
    // Tells a callback that never ran from one that ran with an empty list, which is what a
    // removal reports.
    int m_savedCalls = 0;

    // The editor gets no parent, so the caller must see to its end: a cancel or a successful save
    // makes it delete itself, otherwise the test has to. The callbacks capture this fixture, which
    // outlives the editors.
    LetterColoursEditor *editor(const QString &nick, const QList<qint64> &held = {})
    {
        return new LetterColoursEditor(
            nick, held,
            [this](QString n, std::optional<QList<qint64>> letters) {
                return NickStyleApi::saveLetters(m_network, m_endpoints.webApiBase, std::move(n), std::move(letters));
            },
            [this](const QString &n, const QList<qint64> &letters) {
                m_savedNick = n;
                m_savedLetters = letters;
                ++m_savedCalls;
            },
            Qt::magenta);
    }

    // Gives an empty object when nothing was posted, and also when the last body is not a JSON
    // object, so a lookup in it finds nothing instead of crashing.
    QJsonObject lastPost() const
    {
        const QList<LocalHttpPeer::Request> all = m_web.requests();
        return all.isEmpty() ? QJsonObject{} : QJsonDocument::fromJson(all.last().body).object();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The peer has to listen first, since the endpoints are made from it.
        QVERIFY(m_web.listen());
        m_endpoints = webEndpointsAt(m_web);
    }
    void init()
    {
        m_web.clearRequests();
        m_web.clearResponses();
        m_savedCalls = 0;
        m_savedLetters.clear();
    }

    void editing()
    {
        // Watches the editor without owning it, so the test can see it delete itself on cancel.
        QPointer<LetterColoursEditor> e = editor(QStringLiteral("Ana"));
        e->show();
        QVERIFY(unnamedControls(e).isEmpty());
        // No colours held: every letter white.
        QCOMPARE(e->hexField()->text(), QStringLiteral("ffffff"));

        QTest::mouseClick(e->letterButton(1), Qt::LeftButton);
        QCOMPARE(e->selected(), 1);
        // Five digits change nothing; the sixth applies and the field keeps what was typed.
        e->hexField()->clear();
        QTest::keyClicks(e->hexField(), QStringLiteral("00FF0"));
        QCOMPARE(e->colours().at(1), QColor(Qt::white));
        QTest::keyClicks(e->hexField(), QStringLiteral("0"));
        QCOMPARE(e->colours().at(1), QColor(Qt::green));
        QCOMPARE(e->hexField()->text(), QStringLiteral("00FF00"));

        // The hue slider recolours only the selected letter.
        QTest::mouseClick(e->letterButton(0), Qt::LeftButton);
        // Selecting a letter loads its colour into the field, written in lower case, while typed
        // text such as 00FF00 stays as it was.
        QCOMPARE(e->hexField()->text(), QStringLiteral("ffffff"));
        // White has no saturation, so changing its hue alone would leave it white. The slider has
        // to give the full colour: hue 240 is pure blue.
        e->hueSlider()->setValue(240);
        QCOMPARE(e->hexField()->text(), QStringLiteral("0000ff"));
        QCOMPARE(e->colours().at(1), QColor(Qt::green));

        QTest::mouseClick(e->gradientButton(), Qt::LeftButton);
        // The gradient runs from the first letter, blue (0, 0, 255), to the last, white (255, 255,
        // 255). The middle of three lies halfway: 127.5 rounds to 128 for red and green, and blue
        // stays 255. The green set earlier is overwritten.
        QCOMPARE(e->colours().at(1), QColor(128, 128, 255));
        QTest::mouseClick(e->presetButton(5), Qt::LeftButton); // two colours
        // Two alternating colours over three letters: the first and third match and the second
        // differs.
        QCOMPARE(e->colours().at(2), e->colours().at(0));
        QVERIFY(e->colours().at(1) != e->colours().at(0));
        QTest::mouseClick(e->allButton(), Qt::LeftButton);
        QCOMPARE(e->colours().at(2), e->colours().at(0));
        QCOMPARE(e->colours().at(1), e->colours().at(0));

        // "Cancelar" stores nothing.
        QTest::mouseClick(e->cancelButton(), Qt::LeftButton);
        // Cancelling deletes the editor, perhaps only on a later event loop turn, hence the wait.
        QTRY_VERIFY(!e);
        QVERIFY(m_web.requests().isEmpty());
    }

    void oneLetterGradient()
    {
        // 0xFFFF0000 is opaque red; the field leaves out the alpha byte. With one letter there is
        // no distance between first and last to divide by, so the gradient must leave the colour
        // alone.
        std::unique_ptr<LetterColoursEditor> e(editor(QStringLiteral("X"), {qint64(0xFFFF0000u)}));
        QCOMPARE(e->hexField()->text(), QStringLiteral("ff0000"));
        e->gradientButton()->click();
        QCOMPARE(e->colours(), QList<QColor>{QColor(Qt::red)});
    }

    // The reset column picks the button to click, and the status is what the peer answers.
    void saving_data()
    {
        QTest::addColumn<bool>("reset");
        QTest::addColumn<int>("status");
        QTest::newRow("save") << false << 200;
        QTest::newRow("remove") << true << 200;
        QTest::newRow("refused") << false << 500;
    }
    void saving()
    {
        QFETCH(bool, reset);
        QFETCH(int, status);
        LocalHttpPeer::Response answer;
        answer.status = status;
        answer.body = "{}";
        // Holds the answer back long enough to look at the buttons while the request is pending.
        answer.delayMs = 300;
        m_web.setResponse(kPath, answer);
        QPointer<LetterColoursEditor> e =
            editor(QStringLiteral("Bo"), {qint64(0xFFFF0000u), qint64(0xFF0000FFu)});
        e->show();
        QTest::mouseClick(reset ? e->removeButton() : e->saveButton(), Qt::LeftButton);
        // While the answer is on its way the actions wait.
        QCOMPARE(e->saveButton()->text(), QStringLiteral("Guardando…"));
        QVERIFY(!e->saveButton()->isEnabled() && !e->cancelButton()->isEnabled() &&
                !e->removeButton()->isEnabled());
        QVERIFY(m_web.waitForRequests(1));
        const QJsonObject body = lastPost();
        QCOMPARE(body.value(QStringLiteral("nick")).toString(), QStringLiteral("Bo"));
        if (reset) {
            // A removal must send the key with an explicit null: for a missing key value() gives
            // undefined, and isNull() is then false.
            QVERIFY(body.value(QStringLiteral("letters")).isNull());
        } else {
            const QJsonArray letters = body.value(QStringLiteral("letters")).toArray();
            QCOMPARE(letters.size(), 2);
            // JSON numbers are read as doubles, which hold 0xFFFF0000 (4294901760) exactly; it is
            // too large for an int.
            QCOMPARE(qint64(letters.at(0).toDouble()), qint64(0xFFFF0000u));
        }
        if (status == 200) {
            // After a stored change the editor deletes itself, having reported the nick once, with
            // an empty list for a removal.
            QTRY_VERIFY(!e);
            QCOMPARE(m_savedCalls, 1);
            QCOMPARE(m_savedNick, QStringLiteral("Bo"));
            QCOMPARE(m_savedLetters.isEmpty(), reset);
        } else {
            // A refusal keeps the editor open with its buttons usable again, so the user can
            // retry, and nothing is reported as saved. The test then deletes the editor itself.
            QTRY_VERIFY(e->errorLabel()->isVisible());
            QCOMPARE(e->errorLabel()->text(),
                     QStringLiteral("No se pudo guardar. Inténtalo de nuevo."));
            QVERIFY(e->saveButton()->isEnabled());
            QCOMPARE(e->saveButton()->text(), QStringLiteral("Guardar"));
            QCOMPARE(m_savedCalls, 0);
            delete e;
        }
    }

    void sheetEntry()
    {
        QTemporaryDir dir;
        PreferenceStore prefs(dir.filePath(QStringLiteral("p.json")));
        prefs.load();
        NotificationSettingsNotifier settings(prefs);
        NickFormatSheet sheet(settings, [] {}, ChatColours{});
        // Without an opener the button has nothing to run, so it is disabled and a tooltip is set;
        // setting one enables it at once.
        QVERIFY(!sheet.letterEditorButton()->isEnabled());
        QVERIFY(!sheet.letterEditorButton()->toolTip().isEmpty());
        int opened = 0;
        sheet.setLetterEditorOpener([&] { ++opened; });
        QVERIFY(sheet.letterEditorButton()->isEnabled());
        sheet.letterEditorButton()->click();
        QCOMPARE(opened, 1);
    }
};

QTEST_MAIN(TestLetterColoursEditor)
#include "tst_letter_colours_editor.moc"
