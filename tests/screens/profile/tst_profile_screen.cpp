// The profile screen against the scripted server: one WHOIS and one METADATA LIST per opening,
// the loading, error and content views, the card only with METADATA, and its actions' lines.
#include "screens/profile/profile_editor.h"
#include "screens/profile/profile_screen.h"
#include "services/irc/irc_service.h"
#include "state/app/preference_store.h"
#include "state/avatars/metadata_notifier.h"
#include "state/chat/chat_view_state.h"
#include "state/settings/notification_settings_notifier.h"
#include "support/irc_test_kit.h"
#include "support/scripted_irc_peer.h"
#include "support/widget_test_kit.h"
#include "ui/theme.h"
#include "ui/toast_notice.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <qcoro/qcorotask.h>

// Drives a real IRCService over a local socket against a peer whose replies the cases write by
// hand. A case calls connectWith() first, which builds the service and the notifiers, then open(),
// which hands them to a screen, and then feeds numerics and checks both the views and the lines
// the peer received. The nick given to open() picks the path: "Ana" is the registered user and
// gets the editor, "Bob" is somebody else. cleanup() takes it all down, so each case starts with a
// new connection and empty preferences.
class TestProfileScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedIrcPeer> peer;
    // From here down, an object is declared after those it refers to, so destruction in reverse
    // order also removes the users before what they use.
    std::unique_ptr<IRCService> svc;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<PreferenceStore> prefs;
    std::unique_ptr<NotificationSettingsNotifier> notifications;
    std::unique_ptr<MetadataNotifier> metadata;
    std::unique_ptr<AwayStateNotifier> away;

    // Returns once the service is registered and has the capabilities asked for. With the default
    // empty list the peer offers none, which is the path without METADATA.
    void connectWith(const QStringList &caps = {})
    {
        peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(peer->listen());
        peer->autoRegister(QStringLiteral("peer.test"), true, caps);
        IRCService::Options o;
        // A short interval keeps the cases that wait for several outgoing lines quick.
        o.timings.throttleIntervalMs = 20;
        NetworkConfig network = peerNetwork(peer->port());
        // These two nicks are the PRIVMSG targets that the virtual IP case expects.
        network.hostServNick = QStringLiteral("HostServ");
        network.vhostServiceNick = QStringLiteral("vhostbot");
        o.network = network;
        svc = std::make_unique<IRCService>(o);
        // A join would add lines of its own to what the peer records.
        svc->autoJoinDefaultChannel = false;
        // The coroutine's result is an error text; empty means the connection was made.
        QCOMPARE(run(svc->connect(QStringLiteral("127.0.0.1"), QStringLiteral("Ana"), peer->port(),
                                  false)),
                 QString());
        QCOMPARE(run(svc->waitForRegistration()), QString());
        // Registration alone does not prove that the capabilities are known, so each is awaited. A
        // screen opened afterwards then finds them from the start.
        for (const QString &cap : caps)
            QTRY_VERIFY(svc->hasCapability(cap));
        dir = std::make_unique<QTemporaryDir>();
        prefs = std::make_unique<PreferenceStore>(dir->filePath(QStringLiteral("prefs.json")));
        prefs->load();
        notifications = std::make_unique<NotificationSettingsNotifier>(*prefs);
        metadata = std::make_unique<MetadataNotifier>(*svc);
        away = std::make_unique<AwayStateNotifier>(*svc);
    }

    // Needs connectWith() first, as it dereferences what that builds. The screen is created on the
    // heap and may delete itself, so callers keep it in a QPointer; one still open at the end is
    // deleted by cleanup().
    ProfileScreen *open(const QString &nick, ProfileScreen::Timings t = {})
    {
        ChatColours c;
        c.primary = QColor(0x1E88E5);
        c.secondary = QColor(0x43A047);
        c.background = Qt::white;
        c.surface = Qt::white;
        c.text = Qt::black;
        c.textSecondary = Qt::darkGray;
        ProfileScreen::Deps deps{*svc, *metadata, *notifications, away.get(), [] { return true; }};
        auto *s = new ProfileScreen(nick, std::move(deps), c, nullptr, t);
        s->show();
        return s;
    }

    // A complete WHOIS reply for Bob: operator, secure connection and two channels, closed by 318.
    // The bold code \x02 in the real name must not reach the screen, where "Bob Real" is expected.
    // The escape stops at "R" because that is no hex digit; a letter from a to f there would be
    // taken into it.
    void answerWhois()
    {
        peer->send(QStringLiteral(":peer.test 311 Ana Bob bobu bob.example * :Bob \x02Real"));
        peer->send(QStringLiteral(":peer.test 312 Ana Bob irc.test :Servidor de pruebas"));
        // The text is empty, so the operator badge has to come from the numeric itself.
        peer->send(QStringLiteral(":peer.test 313 Ana Bob :"));
        peer->send(QStringLiteral(":peer.test 671 Ana Bob :is using a secure connection"));
        // The prefixes matter: "~" on #sala gives the owner badge, and both entries count towards
        // "Canales (2)".
        peer->send(QStringLiteral(":peer.test 319 Ana Bob :~#sala @#otra"));
        peer->send(QStringLiteral(":peer.test 318 Ana Bob :End of /WHOIS list."));
    }

private Q_SLOTS:
    void cleanup()
    {
        // The screens go first because they hold references to the service and the notifiers;
        // those follow, ahead of the store and the service they were built on. The list is a copy,
        // so deleting while looping does not disturb it.
        for (QWidget *w : QApplication::topLevelWidgets())
            delete w;
        away.reset();
        metadata.reset();
        notifications.reset();
        prefs.reset();
        svc.reset();
        peer.reset();
    }

    void withoutMetadataNoCardAndNoList()
    {
        connectWith();
        QPointer<ProfileScreen> s = open(QStringLiteral("Bob"));
        // Checked before any reply has been sent, so nothing but the initial state can show.
        QCOMPARE(s->shownState(), QStringLiteral("loading"));
        QVERIFY(peer->waitForLine(QStringLiteral("WHOIS Bob")));
        answerWhois();
        QTRY_COMPARE(s->shownState(), QStringLiteral("content"));
        QVERIFY(unnamedControls(s).isEmpty());
        QCOMPARE(s->sectionTitles(),
                 (QStringList{"Información Básica", "Notificaciones", "Canales (2)"}));
        const QStringList texts = s->shownTexts();
        QVERIFY(texts.contains(QStringLiteral("Conexión: Segura (SSL/TLS)")));
        QVERIFY(texts.contains(QStringLiteral("Nombre Real: Bob Real")));
        QVERIFY(texts.contains(QStringLiteral("~#sala")));
        // The list is compared whole: "@" on #otra must not add a second channel badge beside the
        // owner one.
        QCOMPARE(s->badges(),
                 (QStringList{"👑 Propietario del canal", "✔ Staff Parlanet · Operador IRC"}));
        QVERIFY(!s->isOwnProfile());
        // One WHOIS, and no METADATA line at all without the capability.
        QCOMPARE(linesStartingWith(peer->received(), QStringLiteral("WHOIS")).size(), 1);
        QVERIFY(linesStartingWith(peer->received(), QStringLiteral("METADATA")).isEmpty());
    }

    // Both spellings of the capability must lead to the same request and the same card.
    void cardFromMetadata_data()
    {
        QTest::addColumn<QString>("cap");
        QTest::newRow("metadata-2") << "draft/metadata-2";
        QTest::newRow("metadata") << "draft/metadata";
    }
    void cardFromMetadata()
    {
        QFETCH(QString, cap);
        connectWith({cap});
        QPointer<ProfileScreen> s = open(QStringLiteral("Bob"));
        // waitForLine() looks for the beginning and returns the whole line, so this also pins the
        // LIST subcommand.
        QCOMPARE(peer->waitForLine(QStringLiteral("METADATA Bob")),
                 std::optional<QString>(QStringLiteral("METADATA Bob LIST")));
        answerWhois();
        QTRY_COMPARE(s->shownState(), QStringLiteral("content"));
        // The WHOIS answer is enough to show the content; the card waits for values that have not
        // been sent yet.
        QVERIFY(!s->sectionTitles().contains(QStringLiteral("Ficha")));
        peer->send(QStringLiteral(":peer.test 761 Ana Bob viriri.gender * :M"));
        peer->send(QStringLiteral(":peer.test 761 Ana Bob viriri.age * :25"));
        // The text is cut at 300 characters after the control code \x01 is dropped. "<b>hola</b>"
        // has 11 characters and the space makes 12, so 288 of the 400 "z" remain, which is the 300
        // - 12 compared below.
        peer->send(QStringLiteral(":peer.test 761 Ana Bob viriri.about * :<b>hola</b>\x01 ") +
                   QString(400, u'z'));
        peer->send(QStringLiteral(":peer.test 762 Ana Bob :End of metadata"));
        QTRY_VERIFY(s->sectionTitles().contains(QStringLiteral("Ficha")));
        QTRY_VERIFY(s->shownTexts().contains(QStringLiteral("Edad: 25 años")));
        const QStringList texts = s->shownTexts();
        QVERIFY(texts.contains(QStringLiteral("Sexo: Masculino")));
        // value(0) gives an empty string when nothing matches, so a missing row fails the
        // comparison instead of reading out of range.
        const QString about = texts.filter(QStringLiteral("Sobre mí: ")).value(0);
        QCOMPARE(about, QStringLiteral("Sobre mí: <b>hola</b> ") + QString(300 - 12, u'z'));
        // Markup stays text on screen.
        bool plain = false;
        // A QLabel guesses the format by default and would draw this value as bold text, so the
        // label must be set to plain text explicitly.
        for (QLabel *l : s->findChildren<QLabel *>()) {
            if (l->text().startsWith(QStringLiteral("<b>hola")))
                plain = l->textFormat() == Qt::PlainText;
        }
        QVERIFY(plain);
        QCOMPARE(linesStartingWith(peer->received(), QStringLiteral("METADATA Bob")).size(), 1);
    }

    void onlyItsOwnValuesRedrawIt()
    {
        connectWith({QStringLiteral("draft/metadata-2")});
        QPointer<ProfileScreen> s = open(QStringLiteral("Bob"));
        QVERIFY(peer->waitForLine(QStringLiteral("METADATA Bob")));
        answerWhois();
        QTRY_COMPARE(s->shownState(), QStringLiteral("content"));
        // This pointer is the redraw detector: it turns null as soon as the drawn content is
        // destroyed and replaced.
        QPointer<QWidget> content = s->findChild<QWidget *>(QStringLiteral("profileContent"));
        QVERIFY(content);
        // A burst about everyone else: the content drawn stays the same widget.
        QByteArray burst;
        // Both %1 take the same number, giving 2000 different nicks from otro0 to otro1999, and
        // thus the 2000 entries awaited below.
        for (int i = 0; i < 2000; ++i)
            burst += QStringLiteral(":peer.test METADATA otro%1 viriri.city * :Lugar %1\r\n")
                         .arg(i)
                         .toUtf8();
        peer->sendRaw(burst);
        // Lines are handled in order, so the PONG shows that the whole burst before it has been
        // read.
        peer->send(QStringLiteral("PING :tras"));
        QVERIFY(peer->waitForLine(QStringLiteral("PONG :tras")));
        QTRY_COMPARE(metadata->value().size(), 2000);
        // Leaves time for a redraw that was only queued; without it the next check could pass too
        // early.
        QTest::qWait(20);
        QVERIFY(content);
        // Its own values, many in one read, are drawn together.
        peer->sendRaw(":peer.test METADATA Bob viriri.city * :Lima\r\n"
                      ":peer.test METADATA Bob viriri.age * :30\r\n");
        QTRY_VERIFY(s->shownTexts().contains(QStringLiteral("Edad: 30 años")));
        // The old widget is gone, so a redraw did take place. The city is then checked without
        // waiting, which holds only if both values were drawn in the same pass.
        QVERIFY(!content);
        QVERIFY(s->shownTexts().contains(QStringLiteral("Ciudad: Lima")));
    }

    // "Ver perfil" with a record held from an earlier WHOIS: it shows at once, and the reply to
    // the WHOIS sent now replaces it.
    void heldRecordIsReplacedByTheFreshReply()
    {
        connectWith();
        // Asked through the service before any screen exists, so the record with the single
        // channel #uno is already held when the profile opens.
        svc->sendWhois(QStringLiteral("Bob"));
        QVERIFY(peer->waitForLine(QStringLiteral("WHOIS Bob")));
        peer->send(QStringLiteral(":peer.test 311 Ana Bob bobu bob.example * :Bob"));
        peer->send(QStringLiteral(":peer.test 319 Ana Bob :#uno"));
        peer->send(QStringLiteral(":peer.test 318 Ana Bob :End of /WHOIS list."));
        QTRY_VERIFY(svc->getUser(QStringLiteral("Bob")).has_value());
        QPointer<ProfileScreen> s = open(QStringLiteral("Bob"));
        // The second WHOIS has not been answered yet, so this content can only come from the held
        // record.
        QTRY_COMPARE(s->shownState(), QStringLiteral("content"));
        QVERIFY(s->sectionTitles().contains(QStringLiteral("Canales (1)")));
        QVERIFY(peer->waitForLine(QStringLiteral("WHOIS Bob")));
        // This reply names two channels where the held one had one, so the count in the title
        // shows which record is drawn.
        answerWhois();
        QTRY_VERIFY(s->sectionTitles().contains(QStringLiteral("Canales (2)")));
    }

    void noAnswerShowsTheErrorThenALateAnswer()
    {
        connectWith();
        // Short timings let the case pass through the error view twice without long waits.
        QPointer<ProfileScreen> s = open(QStringLiteral("Bob"), {150, 150, 50});
        QVERIFY(peer->waitForLine(QStringLiteral("WHOIS Bob")));
        // "No such nick" is no answer either.
        peer->send(QStringLiteral(":peer.test 401 Ana Bob :No such nick/channel"));
        // The reply is closed without a 311, so it is complete and still describes no user.
        peer->send(QStringLiteral(":peer.test 318 Ana Bob :End of /WHOIS list."));
        QTRY_COMPARE(s->shownState(), QStringLiteral("error"));
        // "Reintentar" asks again and loads, at most for its own wait.
        auto *retry = s->findChild<QPushButton *>(QStringLiteral("retryButton"));
        QVERIFY(retry);
        QTest::mouseClick(retry, Qt::LeftButton);
        // Compared right after the click, before the event loop can run the wait out.
        QCOMPARE(s->shownState(), QStringLiteral("loading"));
        QVERIFY(peer->waitForLineCount(1));
        // One line from the opening and one from the retry; received() keeps the earlier line.
        QTRY_COMPARE(linesStartingWith(peer->received(), QStringLiteral("WHOIS Bob")).size(), 2);
        QTRY_COMPARE(s->shownState(), QStringLiteral("error"));
        // The answer that comes late replaces the error view.
        answerWhois();
        // No click comes before this: the screen must still be listening for the user while it
        // shows the error.
        QTRY_COMPARE(s->shownState(), QStringLiteral("content"));
    }

    void actionsSendTheirLines()
    {
        connectWith();
        QPointer<ProfileScreen> s = open(QStringLiteral("Bob"), {2000, 1500, 200});
        QVERIFY(peer->waitForLine(QStringLiteral("WHOIS Bob")));
        answerWhois();
        QTRY_COMPARE(s->shownState(), QStringLiteral("content"));

        // Another user's profile: no help to change the user's own virtual IP here.
        QVERIFY(!s->findChild<QPushButton *>(QStringLiteral("virtualIpButton")));

        // Mute: twice leaves the set as it was; stored lower-cased.
        auto *mute = s->findChild<QCheckBox *>(QStringLiteral("muteSwitch"));
        QVERIFY(mute);
        QTest::mouseClick(mute, Qt::LeftButton);
        // The nick was opened as "Bob" and is stored as "bob", so muting does not depend on how it
        // is written.
        QCOMPARE(prefs->getStringList(QStringLiteral("notification_muted_users_v1")),
                 QStringList{QStringLiteral("bob")});
        // Looked up again because the change may have redrawn the content, and the earlier pointer
        // could then refer to a deleted widget.
        mute = s->findChild<QCheckBox *>(QStringLiteral("muteSwitch"));
        QVERIFY(mute->isChecked());
        QTest::mouseClick(mute, Qt::LeftButton);
        QVERIFY(prefs->getStringList(QStringLiteral("notification_muted_users_v1")).isEmpty());

        // The settings sheet: "Sonidos" off writes its key, and every other with it.
        QDialog *sheet = s->openProfileSettings();
        QVERIFY(unnamedControls(sheet).isEmpty());
        QCheckBox *sounds = nullptr;
        for (QCheckBox *b : sheet->findChildren<QCheckBox *>())
            if (b->text() == QStringLiteral("Sonidos"))
                sounds = b;
        // With an empty preference file the box starts checked, so the click below switches it
        // off.
        QVERIFY(sounds && sounds->isChecked());
        sounds->click();
        // The fallback is true, so a key that was never written would fail here instead of passing
        // as false.
        QCOMPARE(prefs->getBool(QStringLiteral("notification_sounds_enabled_v1"), true), false);
        // Only the presence of these keys is checked: they were not touched, yet saving one
        // setting writes them too.
        QVERIFY(prefs->contains(QStringLiteral("notification_horoscope_v1")));
        QVERIFY(prefs->contains(QStringLiteral("notification_show_join_part_v1")));
        sheet->close();

        // "Mensaje Privado" closes the screen and names the nick.
        QSignalSpy asked(s.data(), &ProfileScreen::privateMessageRequested);
        QTest::mouseClick(s->findChild<QPushButton *>(QStringLiteral("privateMessageButton")),
                          Qt::LeftButton);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.at(0).at(0).toString(), QStringLiteral("Bob"));
        // The screen deletes itself after the signal, possibly in a later turn of the event loop,
        // so this is polled.
        QTRY_VERIFY(!s);
    }

    // The profile's check boxes draw their box, and the gender chosen stands out from the
    // others, in a light and a dark theme.
    void checkBoxesAndChosenGenderShow_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("Claro") << QStringLiteral("Claro");
        QTest::newRow("Oscuro") << QStringLiteral("Oscuro");
    }
    void checkBoxesAndChosenGenderShow()
    {
        QFETCH(QString, theme);
        // Applied before open(), so the widgets are built and styled under the theme being tested.
        UiTheme::apply(*UiTheme::themeNamed(theme));
        connectWith();
        QPointer<ProfileScreen> s = open(QStringLiteral("Ana"));
        s->resize(480, 900);
        QVERIFY(peer->waitForLine(QStringLiteral("WHOIS Ana")));
        peer->send(QStringLiteral(":peer.test 311 Ana Ana anau ana.example * :Ana"));
        peer->send(QStringLiteral(":peer.test 318 Ana Ana :End of /WHOIS list."));
        QTRY_COMPARE(s->shownState(), QStringLiteral("content"));
        // Pixels are read below, so the window must be shown and laid out first.
        QVERIFY(QTest::qWaitForWindowExposed(s));
        // Pixels of the box that differ clearly from what is around it.
        auto boxInk = [](QCheckBox *box) {
            QStyleOptionButton o;
            o.initFrom(box);
            // The style tells where it draws the indicator, in the box's own coordinates, which
            // are also those of the grabbed image.
            const QRect r = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &o, box);
            const QImage shot = box->grab().toImage();
            // The reference shade is taken near the right edge at mid height, away from the
            // indicator.
            const int around = qGray(shot.pixel(shot.width() - 2, shot.height() / 2));
            int ink = 0;
            // Each comparison adds 0 or 1. On a background of grey 255, a border pixel of 200
            // differs by 55 and counts, while one of 220 differs by 35 and does not.
            for (int x = r.left(); x <= r.right(); ++x)
                for (int y = r.top(); y <= r.bottom(); ++y)
                    ink += std::abs(qGray(shot.pixel(x, y)) - around) > 40;
            return ink;
        };
        const QList<QCheckBox *> boxes = s->findChildren<QCheckBox *>();
        QVERIFY(!boxes.isEmpty());
        // Hidden boxes are skipped. Eight pixels is a low bar: a full one-pixel outline of a 13 by
        // 13 box would give 48.
        for (QCheckBox *box : boxes) {
            if (box->isVisible())
                QVERIFY2(boxInk(box) >= 8, qPrintable(box->text()));
        }
        ProfileEditor *e = s->editor();
        QVERIFY(e);
        QTest::mouseClick(e->genderButton(QStringLiteral("F")), Qt::LeftButton);
        QVERIFY(e->genderButton(QStringLiteral("F"))->isChecked());
        // Samples one point six pixels in from the left at mid height, to compare the fill and not
        // the centred label.
        auto fill = [](QPushButton *b) {
            return b->grab().toImage().pixel(6, b->height() / 2);
        };
        QVERIFY(fill(e->genderButton(QStringLiteral("F"))) !=
                fill(e->genderButton(QStringLiteral("M"))));
        // Two buttons not chosen must look alike; otherwise the difference above could come from
        // each button having its own colour and not from the choice.
        QCOMPARE(fill(e->genderButton(QStringLiteral("O"))),
                 fill(e->genderButton(QStringLiteral("M"))));
    }

    // The own profile: the virtual-IP help, and neither a mute nor a private chat with oneself.
    void ownProfileOffersTheVirtualIpHelp()
    {
        connectWith();
        QPointer<ProfileScreen> s = open(QStringLiteral("Ana"), {2000, 1500, 200});
        QVERIFY(peer->waitForLine(QStringLiteral("WHOIS Ana")));
        peer->send(QStringLiteral(":peer.test 311 Ana Ana anau ana.example * :Ana"));
        peer->send(QStringLiteral(":peer.test 318 Ana Ana :End of /WHOIS list."));
        QTRY_COMPARE(s->shownState(), QStringLiteral("content"));
        QVERIFY(!s->findChild<QCheckBox *>(QStringLiteral("muteSwitch")));
        QVERIFY(!s->findChild<QPushButton *>(QStringLiteral("privateMessageButton")));
        QVERIFY(!s->sectionTitles().contains(QStringLiteral("Notificaciones")));

        // Virtual IP help: HostServ first, the notice at once, the second host service after a
        // wait.
        auto *vip = s->findChild<QPushButton *>(QStringLiteral("virtualIpButton"));
        QVERIFY(vip);
        // Drops the lines of the opening, so what is checked next was caused by the click.
        peer->clearReceived();
        QTest::mouseClick(vip, Qt::LeftButton);
        QVERIFY(ToastNotice::current(s));
        QCOMPARE(ToastNotice::current(s)->text(),
                 QStringLiteral("Se ha enviado una petición de ayuda al bot ipvirtual para cambiar "
                                "tu IP virtual."));
        QVERIFY(peer->waitForLine(QStringLiteral("PRIVMSG HostServ :HELP")));
        // Checked as soon as the first request has arrived. It relies on the pause before the
        // second one being longer than that short trip.
        QVERIFY(linesStartingWith(peer->received(), QStringLiteral("PRIVMSG vhostbot")).isEmpty());
        QVERIFY(peer->waitForLine(QStringLiteral("PRIVMSG vhostbot :HELP")));
    }

    void ownEditorPublishesTheCard()
    {
        connectWith({QStringLiteral("draft/metadata-2")});
        QPointer<ProfileScreen> s = open(QStringLiteral("Ana"));
        QVERIFY(peer->waitForLine(QStringLiteral("WHOIS Ana")));
        peer->send(QStringLiteral(":peer.test 311 Ana Ana anau ana.example * :Ana"));
        peer->send(QStringLiteral(":peer.test 318 Ana Ana :End of /WHOIS list."));
        QTRY_COMPARE(s->shownState(), QStringLiteral("content"));
        ProfileEditor *e = s->editor();
        QVERIFY(e && e->metadataSupported());
        QVERIFY(unnamedControls(s).isEmpty());
        // A city typed before the answer stays; empty fields take the answer.
        QTest::keyClicks(e->cityField(), QStringLiteral("Lugo"));
        // The answer clashes with the typed city on purpose, and brings a link that is removed
        // later in the case.
        peer->send(QStringLiteral(":peer.test 761 Ana Ana viriri.city * :Madrid"));
        peer->send(QStringLiteral(":peer.test 761 Ana Ana viriri.country * :España"));
        peer->send(QStringLiteral(":peer.test 761 Ana Ana viriri.gender * :M"));
        peer->send(QStringLiteral(":peer.test 761 Ana Ana viriri.age * :25"));
        peer->send(QStringLiteral(":peer.test 761 Ana Ana viriri.url * :https://old.example"));
        peer->send(QStringLiteral(":peer.test 762 Ana Ana :End of metadata"));
        // Only the country is polled. The other fields are compared at once, so the answer has to
        // fill the editor in one step.
        QTRY_COMPARE(e->countryField()->text(), QStringLiteral("España"));
        QCOMPARE(e->cityField()->text(), QStringLiteral("Lugo"));
        QCOMPARE(e->gender(), std::optional<QString>(QStringLiteral("M")));
        QCOMPARE(e->ageField()->text(), QStringLiteral("25"));
        QCOMPARE(e->linkField()->text(), QStringLiteral("https://old.example"));
        // The card, and the editor kept through the redraws.
        QTRY_VERIFY(s->shownTexts().contains(QStringLiteral("Sexo: Masculino")));
        QVERIFY(s->shownTexts().contains(QStringLiteral("Edad: 25 años")));
        // The same object must survive the redraw that added the card, or text being typed would
        // be lost with it.
        QCOMPARE(s->editor(), e);

        // A line break would end the IRC command early, so it has to go out as a space: "hola
        // mundo".
        e->aboutField()->setPlainText(QStringLiteral("hola\nmundo"));
        e->linkField()->clear();
        peer->clearReceived();
        QTest::mouseClick(e->saveButton(), Qt::LeftButton);
        QCOMPARE(ToastNotice::current(s)->text(), QStringLiteral("Perfil guardado correctamente"));
        // Five values set and two keys sent without a value, which removes them: viriri.url
        // because the link was cleared, and viriri.profile, which had none here. The order of the
        // lines is pinned as well.
        QVERIFY(peer->waitForLineCount(7));
        QCOMPARE(linesStartingWith(peer->received(), QStringLiteral("METADATA")),
                 (QStringList{"METADATA * SET viriri.gender :M", "METADATA * SET viriri.age :25",
                              "METADATA * SET viriri.city :Lugo",
                              "METADATA * SET viriri.country :España",
                              "METADATA * SET viriri.about :hola mundo",
                              "METADATA * SET viriri.profile", "METADATA * SET viriri.url"}));
        // The server gets the letter "M", while the local preference holds the symbol.
        QCOMPARE(prefs->getString(QStringLiteral("notification_gender_v1")), QStringLiteral("♂"));
        // The first notice came at once with the click; this one follows later, so it is polled.
        QTRY_COMPARE(ToastNotice::current(s)->text(), QStringLiteral("Perfil actualizado"));

        // Unchoosing the gender removes it and leaves the stored symbol.
        QTest::mouseClick(e->genderButton(QStringLiteral("M")), Qt::LeftButton);
        // Clicking the chosen button again leaves no gender chosen, and gender() returns an empty
        // optional.
        QVERIFY(!e->gender());
        peer->clearReceived();
        QVERIFY(e->save());
        // The full line is compared, so a trailing value after the key would fail.
        QCOMPARE(peer->waitForLine(QStringLiteral("METADATA")),
                 std::optional<QString>(QStringLiteral("METADATA * SET viriri.gender")));
        QCOMPARE(prefs->getString(QStringLiteral("notification_gender_v1")), QStringLiteral("♂"));
        // Saving must not ask the server for the own card again.
        QCOMPARE(linesStartingWith(peer->received(), QStringLiteral("METADATA Ana LIST")).size(),
                 0);
    }

    void ownEditorWithoutMetadata()
    {
        connectWith();
        QPointer<ProfileScreen> s = open(QStringLiteral("Ana"));
        QVERIFY(peer->waitForLine(QStringLiteral("WHOIS Ana")));
        peer->send(QStringLiteral(":peer.test 311 Ana Ana anau ana.example * :Ana"));
        peer->send(QStringLiteral(":peer.test 318 Ana Ana :End of /WHOIS list."));
        QTRY_COMPARE(s->shownState(), QStringLiteral("content"));
        ProfileEditor *e = s->editor();
        QVERIFY(e && !e->metadataSupported());
        // The card fields are not created at all without the capability, so callers must expect
        // null here. The gender buttons remain, as the choice is also a local preference.
        QVERIFY(!e->cityField());
        QTest::mouseClick(e->genderButton(QStringLiteral("O")), Qt::LeftButton);
        peer->clearReceived();
        QVERIFY(e->save());
        QCOMPARE(prefs->getString(QStringLiteral("notification_gender_v1")), QStringLiteral("⚧"));
        // A round trip: had anything been sent, it would come before the PONG.
        peer->send(QStringLiteral("PING :x"));
        QVERIFY(peer->waitForLine(QStringLiteral("PONG")));
        QVERIFY(linesStartingWith(peer->received(), QStringLiteral("METADATA")).isEmpty());
        QVERIFY(!s->sectionTitles().contains(QStringLiteral("Ficha")));
    }

    void ownProfileAndNickChange()
    {
        connectWith();
        // Opened as "ana" while registered as "Ana": ownership ignores case, but the WHOIS goes
        // out as the nick was given.
        QPointer<ProfileScreen> s = open(QStringLiteral("ana"));
        QVERIFY(peer->waitForLine(QStringLiteral("WHOIS ana")));
        peer->send(QStringLiteral(":peer.test 311 Ana Ana anau ana.example * :Ana"));
        peer->send(QStringLiteral(":peer.test 318 Ana Ana :End of /WHOIS list."));
        QTRY_COMPARE(s->shownState(), QStringLiteral("content"));
        QVERIFY(s->isOwnProfile());
        QCOMPARE(s->sectionTitles().value(0), QStringLiteral("Cambiar Nick"));
        QVERIFY(s->sectionTitles().contains(QStringLiteral("Perfil Personal")));
        QVERIFY(s->sectionTitles().contains(QStringLiteral("Estado de Ausencia")));
        QVERIFY(unnamedControls(s).isEmpty());
        s->changeOwnNick(QStringLiteral("Anita"));
        QVERIFY(peer->waitForLine(QStringLiteral("NICK Anita")));
        // The notice speaks of a change under way, because the server has not confirmed it yet.
        QCOMPARE(ToastNotice::current(s)->text(), QStringLiteral("Cambiando nick a Anita..."));
        // Once the server confirms, the screen opened for the old nick is another's profile.
        peer->send(QStringLiteral(":Ana!anau@ana.example NICK :Anita"));
        QTRY_VERIFY(!s->isOwnProfile());
        QTRY_VERIFY(!s->sectionTitles().contains(QStringLiteral("Cambiar Nick")));
        QVERIFY(!s->sectionTitles().contains(QStringLiteral("Estado de Ausencia")));
        QVERIFY(!s->sectionTitles().contains(QStringLiteral("Perfil Personal")));
        // The editor goes away with the own sections, so a pointer taken earlier must not be kept
        // across a nick change.
        QVERIFY(!s->editor());

        // Offline: nothing claims success.
        peer->close();
        // The service learns of the closed socket through the event loop; calling before that
        // would still find it connected.
        QTRY_VERIFY(!svc->isConnected());
        s->changeOwnNick(QStringLiteral("Otra"));
        QCOMPARE(ToastNotice::current(s)->text(), QStringLiteral("No estás conectado al servidor"));
        s->requestVirtualIpHelp();
        QCOMPARE(ToastNotice::current(s)->text(), QStringLiteral("No estás conectado al servidor"));
    }
};

// Supplies the main() and the QApplication that the widgets need. The .moc include after it is
// required because a class with Q_OBJECT is defined in this .cpp.
QTEST_MAIN(TestProfileScreen)
#include "tst_profile_screen.moc"
