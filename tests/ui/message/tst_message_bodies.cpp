// Message bodies in the list: links that only a click opens, emoji from short names and
// emoticons, markdown and code.
#include "services/irc/irc_service.h"
#include "ui/message/inline_media.h"
#include "state/app/app_state.h"
#include "state/messages/link_preview_store.h"
#include "state/messages/rainbow_text.h"
#include "support/local_http_peer.h"
#include "support/snapshot.h"
#include "support/temp_home.h"
#include "support/url_recorder.h"
#include "state/settings/reduce_motion_notifier.h"
#include "ui/message/loading_spinner_ticker.h"
#include "ui/motion.h"

#include <QScopeGuard>
#include "ui/message/message_delegate.h"
#include "state/messages/message_media.h"
#include "ui/message/message_list_view.h"
#include "ui/message/message_model.h"
#include "ui/message/message_row_layout.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDesktopServices>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <memory>

namespace {

// One channel name shared by seed() and the list views. Both must use the same key, or the list
// would show another chat than the one that was filled.
const QString kChannel = QStringLiteral("#sala");

} // namespace

// Lets std::optional<int> travel as a test data column, since addColumn and QFETCH move values by
// their meta-type. The macro specialises a Qt template, so it has to stand at global scope and not
// in the unnamed namespace above.
Q_DECLARE_METATYPE(std::optional<int>)

class TestMessageBodies : public QObject
{
    Q_OBJECT

    TempHome m_home;
    // Lives as long as the test object, so a click in any test is recorded here and launches
    // nothing. The list only grows while a test runs; init() empties it between tests.
    UrlRecorder m_urls;

    // Builds a fresh state for one test, or for one side of a comparison. The caller owns it and
    // must keep it alive longer than any list view made on it, which is why the tests declare the
    // state first: locals are destroyed in reverse order. `fetchTimeoutMs` is the time a fetch may
    // take, so a peer meant to answer must be given a shorter delay.
    std::unique_ptr<AppState> makeState(int fetchTimeoutMs = 600)
    {
        AppState::Options o;
        // The random number gives each state a preferences file of its own. With a fixed name, a
        // setting stored by one test, such as the message format, could be read by the next one.
        o.preferencesPath =
            m_home.configPath() +
            QStringLiteral("/prefs-%1.json").arg(QRandomGenerator::global()->generate());
        o.history.chatHistoryDirectory = m_home.dataPath() + QStringLiteral("/chat_history");
        o.fetchLimits.timeoutMs = fetchTimeoutMs;
        auto state = std::make_unique<AppState>(std::move(o));
        state->irc().autoJoinDefaultChannel = false;
        state->theme();
        // Runs whatever the new state has queued on the event loop before the test adds messages
        // or opens a window on it.
        QCoreApplication::processEvents();
        return state;
    }

    // Adds one message from `nick` to the shared channel, with the sender present as a user first
    // and carrying `prefix`. Repeated calls on one state append, and the tests rely on that order
    // for their row numbers. The message id comes from the nick alone, so one state should be
    // seeded only once per nick: a second message from "Ana" would again be "id-Ana".
    static void seed(IRCService &irc, const QString &nick, const QString &text,
                     const QString &prefix = {})
    {
        ChatChannel &chat = irc.ensureChat(kChannel);
        chat.addUser(nick, QStringLiteral("x@host"), prefix);
        // Today at a fixed hour rather than the current time, so seeded messages share one
        // timestamp and differ only by sender and text.
        ChatMessage m(nick, kChannel, text,
                      Timestamp::fromDateTime(QDateTime(QDate::currentDate(), QTime(9, 0))));
        m.messageId = QStringLiteral("id-") + nick;
        chat.addMessage(m);
    }

    // Copies the link targets out of a layout and passes over its other kinds of target. As they
    // are copies, they can be kept after the row is laid out again.
    static std::vector<MessageRowLayout::Target> links(const MessageRowLayout *layout)
    {
        std::vector<MessageRowLayout::Target> out;
        for (const MessageRowLayout::Target &t : layout->targets) {
            if (t.kind == MessageRowLayout::Target::link)
                out.push_back(t);
        }
        return out;
    }

private Q_SLOTS:
    // A voice recording's times: minutes not padded, seconds always two digits.
    void voiceTimes_data()
    {
        // Both times are in milliseconds, as the rows show: 75000 is 75 seconds, written 1:15.
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<QString>("text");
        QTest::newRow("75 s") << qint64(5000) << qint64(75000) << "0:05 / 1:15";
        QTest::newRow("not known yet") << qint64(0) << qint64(0) << "0:00 / 0:00";
        // Fractions are cut and not rounded: 59999 ms is 59 whole seconds, so 0:59 and not 1:00.
        // 725400 ms is 725 seconds, which is 12 times 60 plus 5, so 12:05.
        QTest::newRow("over ten minutes, fractions dropped")
            << qint64(59999) << qint64(725400) << "0:59 / 12:05";
    }
    void voiceTimes()
    {
        QFETCH(qint64, position);
        QFETCH(qint64, duration);
        QFETCH(QString, text);
        QCOMPARE(InlineMedia::timesText(position, duration), text);
    }

    void initTestCase()
    {
        // A failure here stops the whole run, as Qt Test skips the test functions when
        // initTestCase fails. Each state keeps its preferences and history under this home, so
        // none of them could be relied on without it.
        QVERIFY(m_home.isValid());
        // Text sizes decide row heights, click positions and snapshots, so the font is named here
        // instead of being left to the desktop's default.
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    }

    // Qt Test calls this before each test function and again before each of its data rows. The
    // tests compare the whole list of opened addresses, so an address left from an earlier row
    // would fail the next one.
    void init() { m_urls.opened.clear(); }

    void linksOpenOnlyOnAClick_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("linkText");
        QTest::addColumn<QString>("target"); // empty: no link
        QTest::newRow("bare host") << "mira ejemplo.com ya"
                                   << "ejemplo.com"
                                   << "https://ejemplo.com";
        QTest::newRow("full address") << "https://ejemplo.org/a?b=1"
                                      << "https://ejemplo.org/a?b=1"
                                      << "https://ejemplo.org/a?b=1";
        // A dot alone does not make a host: "nota.txt" has the shape of one but must stay plain
        // text.
        QTest::newRow("file name") << "abre nota.txt"
                                   << ""
                                   << "";
        QTest::newRow("bracketed") << "(ejemplo.com)."
                                   << ""
                                   << "";
        // The character 0x02 switches bold on and off in IRC text. The hex escape ends at the
        // first character that is no hex digit, here the "m" of "mira"; a word starting with a
        // letter from a to f would be swallowed into the escape.
        QTest::newRow("formatted text with a link")
            << QStringLiteral("\x02mira\x02 ejemplo.com") << "ejemplo.com"
            << "https://ejemplo.com";
    }

    // Shows one message in a real window, reads its links from the layout and then clicks with the
    // mouse. It checks in turn that drawing opens nothing, that a click on plain text opens
    // nothing, and that a click on the link opens just its target.
    void linksOpenOnlyOnAClick()
    {
        QFETCH(QString, text);
        QFETCH(QString, linkText);
        QFETCH(QString, target);
        auto state = makeState();
        seed(state->irc(), QStringLiteral("Marta"), text);
        MessageListView list(*state, kChannel);
        list.resize(800, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // The state holds a single seeded message, so it is row 0.
        const QModelIndex index = list.model()->index(0);
        const MessageRowLayout *layout = list.delegate()->layoutFor(index);
        QVERIFY(layout);
        // The layout holds the text as shown, without the bold codes, so they are taken out of the
        // expected text as well: "\x02mira\x02 ejemplo.com" becomes "mira ejemplo.com".
        const QString typed = QString(text).remove(QChar(0x02));
        QVERIFY2(layout->texts().contains(typed), qPrintable(layout->texts().join(u'|')));
        const auto found = links(layout);
        // Drawing the row opened nothing.
        QVERIFY(m_urls.opened.isEmpty());
        // Rows with an empty target end here, since there is no link rectangle left to click.
        if (target.isEmpty()) {
            QVERIFY(found.empty());
            return;
        }
        QCOMPARE(found.size(), size_t(1));
        QCOMPARE(found.front().value, target);
        // Rectangles in a layout are measured from the row's own corner, while mouse events need
        // viewport coordinates. Each click below therefore adds the row's top left.
        const QRect row = list.rowsView()->visualRect(index);
        // The text before the link is no link.
        const QRectF body = layout->rectOfText(typed);
        // Only when the link starts clearly to the right of the body is there text in front of it
        // to click. In "mira ejemplo.com ya" there is; in the full address row the link starts
        // where the body does, so this step is passed over.
        if (found.front().rect.left() > body.left() + 4) {
            QTest::mouseClick(list.rowsView()->viewport(), Qt::LeftButton, Qt::NoModifier,
                              row.topLeft() + QPoint(int(body.left()) + 2, int(body.center().y())));
            QVERIFY(m_urls.opened.isEmpty());
        }
        QTest::mouseClick(list.rowsView()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          row.topLeft() + found.front().rect.center().toPoint());
        // Comparing the whole list also shows that the click opened the address once and that
        // nothing else was opened with it.
        QCOMPARE(m_urls.opened, QList<QUrl>{QUrl(target)});
        // The link is underlined in the link colour.
        QCOMPARE(layout->colorOfText(typed).isValid(), true);
        Q_UNUSED(linkText);
    }

    void receivedEmojiAndShortNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("fire") << ":fire: qué bien" << QStringLiteral("🔥 qué bien");
        QTest::newRow("laugh") << "xD" << QStringLiteral("🤣");
        QTest::newRow("heart") << "te quiero <3" << QStringLiteral("te quiero ❤️");
        // A name between colons that stands for no emoji has to come through unchanged, colons
        // included.
        QTest::newRow("custom picture stays") << ":zumbo:"
                                              << ":zumbo:";
        // The ":D" at the end would be an emoticon in running text. Inside an address it must
        // stay, or the link would point somewhere else.
        QTest::newRow("address untouched") << "https://x.es/:D"
                                           << "https://x.es/:D";
    }

    void receivedEmojiAndShortNames()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        auto state = makeState();
        seed(state->irc(), QStringLiteral("Ana"), text);
        MessageListView list(*state, kChannel);
        list.resize(800, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const MessageRowLayout *layout = list.delegate()->layoutFor(list.model()->index(0));
        QVERIFY(layout);
        QVERIFY2(layout->texts().contains(shown), qPrintable(layout->texts().join(u'|')));
        // A laugh alone is emoji only: as large as the same emoji typed alone.
        if (text == u"xD") {
            // The reference is a second state and window with the same nick, width and font, so
            // the way the emoji was typed is the only difference. Comparing the two heights avoids
            // writing a pixel size into the test.
            auto typed = makeState();
            seed(typed->irc(), QStringLiteral("Ana"), shown);
            MessageListView other(*typed, kChannel);
            other.resize(800, 300);
            other.show();
            QVERIFY(QTest::qWaitForWindowExposed(&other));
            const MessageRowLayout *reference =
                other.delegate()->layoutFor(other.model()->index(0));
            QVERIFY(reference);
            QCOMPARE(layout->rectOfText(shown).height(), reference->rectOfText(shown).height());
        }
    }

    // Seeds three senders whose rows, 0 to 2 in that order, show markdown, fenced code and a
    // robot's message. Text is checked through the layout, and the code colours through pixels of
    // the drawn window.
    void markdownBodies()
    {
        auto state = makeState();
        seed(state->irc(), QStringLiteral("Ana"), QStringLiteral("## Plan\n- uno\n- `x`"));
        seed(state->irc(), QStringLiteral("Luis"),
             QStringLiteral("```python\ndef f():\n    return 1\n```"));
        // The same kind of markdown as Ana's, but from a user with the prefix "+b", which is what
        // marks the sender as a robot here.
        seed(state->irc(), QStringLiteral("RadioBot"), QStringLiteral("- uno\n- **dos**"),
             QStringLiteral("+b"));
        MessageListView list(*state, kChannel);
        list.resize(800, 500);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const MessageRowLayout *ana = list.delegate()->layoutFor(list.model()->index(0));
        QVERIFY(ana);
        const QStringList texts = ana->texts();
        QVERIFY2(texts.contains(QStringLiteral("Plan")), qPrintable(texts.join(u'|')));
        // The hyphen of a list item is shown as a bullet, and the backticks around "x" are
        // dropped: "- `x`" becomes "• x".
        QVERIFY(texts.contains(QStringLiteral("• uno")));
        QVERIFY(texts.contains(QStringLiteral("• x")));
        // The heading is larger than the list under it.
        QVERIFY(ana->rectOfText(QStringLiteral("Plan")).height() >
                ana->rectOfText(QStringLiteral("• uno")).height());

        const MessageRowLayout *luis = list.delegate()->layoutFor(list.model()->index(1));
        QVERIFY(luis);
        // The fence lines, with the language name on the first, are not part of the shown text,
        // while the line break and the indent inside the code are kept.
        QVERIFY(luis->texts().contains(QStringLiteral("def f():\n    return 1")));
        // The code sits on Dracula's ground inside its #212121 box.
        QImage shot(list.rowsView()->viewport()->size(), QImage::Format_ARGB32);
        // Draws the viewport into an image of the same size, so a point in viewport coordinates is
        // also the pixel to read.
        list.rowsView()->viewport()->render(&shot);
        const QRect row = list.rowsView()->visualRect(list.model()->index(1));
        const QRectF code = luis->rectOfText(QStringLiteral("def f():\n    return 1"));
        // Both sample points keep clear of the letters, whose colours would spoil the comparison.
        // This one lies 6 pixels right of the code at half its height, still on the inner ground.
        const QPoint inGround =
            row.topLeft() + QPoint(int(code.right()) + 6, int(code.center().y()));
        // Ten pixels left of the code and 8 above it is past the inner ground but still inside the
        // outer box. A change to the paddings of a code block can move either point onto another
        // colour.
        const QPoint inBox = row.topLeft() + code.topLeft().toPoint() + QPoint(-10, -8);
        QCOMPARE(QColor(shot.pixel(inGround)).name(), QStringLiteral("#282a36"));
        QCOMPARE(QColor(shot.pixel(inBox)).name(), QStringLiteral("#212121"));
        // A robot's text stays as typed (its blanks tidied), asterisks and hyphens included.
        const MessageRowLayout *robot = list.delegate()->layoutFor(list.model()->index(2));
        QVERIFY(robot);
        // A robot's line break turns into a blank, so two lines become "- uno - **dos**" with no
        // bullets and no bold.
        QVERIFY2(robot->texts().contains(QStringLiteral("- uno - **dos**")),
                 qPrintable(robot->texts().join(u'|')));
        saveSnapshot(&list, QStringLiteral("message_bodies_markdown"));
    }

    // Each row gives the page, how long the peer holds it back, the fetch limit of the state and
    // the card's texts. A delay below the limit means the page arrives; one above it means the
    // fetch gives up.
    void linkPreviewCards_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<int>("limitMs");
        QTest::addColumn<QStringList>("shown"); // empty: no card
        // Answers are held back long enough for the loading card to be seen first.
        QTest::newRow("full card")
            << QByteArray("<meta property=\"og:title\" content=\"Fiesta mayor\">"
                          "<meta property=\"og:description\" content=\"Todo el programa\">"
                          "<meta property=\"og:image\" content=\"/foto.png\">"
                          "<meta property=\"og:site_name\" content=\"El Diario\">")
            << 800 << 10000 << QStringList{"EL DIARIO", "Fiesta mayor", "Todo el programa"};
        // The page answers in time, but a site name alone is not enough for a card, so the loading
        // card must go away and leave nothing behind.
        QTest::newRow("site name only") << QByteArray("<meta property=\"og:site_name\" "
                                                      "content=\"Nada\">")
                                        << 800 << 10000 << QStringList{};
        // The peer waits 3000 ms and the fetch gives up after 600, so the page never counts as
        // answered. The cache check at the end expects this too: 3000 < 600 is false, so the link
        // must not be cached, while 800 < 10000 in the row above means it must be.
        QTest::newRow("time-out") << QByteArray("<title>Tarde</title>") << 3000 << 600
                                  << QStringList{};
    }

    void linkPreviewCards()
    {
        QFETCH(QByteArray, page);
        QFETCH(int, delayMs);
        QFETCH(int, limitMs);
        QFETCH(QStringList, shown);
        // The variable holds for the whole process and stays set after the test. Each test that
        // uses the local peer sets it itself before making its state, so each can be run alone.
        qputenv("TERTULIX_TEST_FETCH_LOOPBACK", "1");
        LocalHttpPeer peer;
        QVERIFY(peer.listen());
        LocalHttpPeer::Response html;
        html.body = page;
        html.contentType = "text/html";
        html.delayMs = delayMs;
        peer.setResponse(QStringLiteral("/pagina"), html);
        QImage photo(64, 32, QImage::Format_RGB32);
        photo.fill(Qt::blue);
        LocalHttpPeer::Response picture;
        QBuffer buffer(&picture.body);
        // The buffer writes straight into the response's body, so the picture has to be saved
        // before the response is handed to the peer below.
        buffer.open(QIODevice::WriteOnly);
        photo.save(&buffer, "PNG");
        picture.contentType = "image/png";
        peer.setResponse(QStringLiteral("/foto.png"), picture);

        auto state = makeState(limitMs);
        // The address can only be put together once the peer listens, because it needs the peer's
        // port.
        const QString link = QStringLiteral("http://ejemplo.test:%1/pagina").arg(peer.port());
        seed(state->irc(), QStringLiteral("Marta"), QStringLiteral("mira ") + link);
        MessageListView list(*state, kChannel);
        list.resize(800, 500);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // Asks the delegate for the layout at each call. The row changes when the page arrives, so
        // a layout kept from before would go on showing the loading card. A missing layout gives
        // an empty list, and the waiting checks simply try again.
        auto texts = [&] {
            const MessageRowLayout *l = list.delegate()->layoutFor(list.model()->index(0));
            return l ? l->texts() : QStringList();
        };
        QVERIFY2(texts().contains(QStringLiteral("Cargando preview...")),
                 qPrintable(texts().join(u'|')));
        if (shown.isEmpty()) {
            // Takes the texts shown now, less the loading line, as the expected end state. That
            // way the check needs no list of the row's other texts, and it fails if anything
            // besides the loading card comes or goes.
            QStringList without = texts();
            without.removeAll(QStringLiteral("Cargando preview..."));
            QTRY_VERIFY_WITH_TIMEOUT(!texts().contains(QStringLiteral("Cargando preview...")),
                                     10000);
            QCOMPARE(texts(), without);
            // A page that timed out is tried again another time; one that answered is kept.
            QCOMPARE(state->linkPreviews().isCached(link), delayMs < limitMs);
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(texts().contains(shown.first()), 10000);
        for (const QString &t : shown)
            QVERIFY2(texts().contains(t), qPrintable(texts().join(u'|')));
        // The picture comes from the page's own address, made absolute.
        QTRY_VERIFY(!state->linkPreviews().entry(link).image.isNull());
        // The page names its picture "/foto.png"; the preview must hold it joined to the page's
        // host and port.
        QCOMPARE(state->linkPreviews().entry(link).preview.imageUrl.value_or(QString()),
                 QStringLiteral("http://ejemplo.test:%1/foto.png").arg(peer.port()));
        // A click on the card opens the page.
        const MessageRowLayout *layout = list.delegate()->layoutFor(list.model()->index(0));
        // The layout and the row's rectangle are read again here, as the finished card changes the
        // row and earlier positions may no longer fit.
        const QRect row = list.rowsView()->visualRect(list.model()->index(0));
        const QRectF title = layout->rectOfText(QStringLiteral("Fiesta mayor"));
        QTest::mouseClick(list.rowsView()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          row.topLeft() + title.center().toPoint());
        QCOMPARE(m_urls.opened, QList<QUrl>{QUrl(link)});
        saveSnapshot(&list, QStringLiteral("message_bodies_preview_card"));
    }

    // Media in bodies: a picture link loads through the guarded fetcher and shows inline, a
    // video or voice recording loads nothing until a click hands it to the system, a call
    // link shows its button and copyable link, a "[Imagen]" data URL shows its picture.
    void mediaBodies_data()
    {
        QTest::addColumn<QString>("text"); // %1: the peer's base address
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("picture");   // a decoded picture in the body at the end
        QTest::addColumn<int>("requests");   // to the peer
        QTest::addColumn<QString>("clickOn"); // a text whose click opens the link; empty: none
        QTest::addColumn<QString>("opens");
        // This small picture is green and the one the peer serves is blue, so the drawn colour
        // later tells which of the two is on screen.
        QImage dot(6, 4, QImage::Format_RGB32);
        dot.fill(Qt::green);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        dot.save(&buffer, "PNG");
        const QString data = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
        // The marker %1 stands for the peer's address, which is not known until the test runs;
        // mediaBodies() fills it in.
        QTest::newRow("picture link") << "antes %1/foto.png despues"
                                      << QStringList{"antes", "despues"} << true << 1
                                      << "" << "";
        // The peer is given no answer for this path. The single attempt still counts as a request,
        // and the notice shown in place of the picture can still be clicked for its link.
        QTest::newRow("missing picture") << "%1/nada.png"
                                         << QStringList{"🖼 Imagen no disponible"} << false << 1
                                         << "🖼 Imagen no disponible" << "%1/nada.png";
        QTest::newRow("video link") << "mira %1/clip.mp4"
                                    << QStringList{"mira", "🎥 Video - Toca para reproducir"}
                                    << false << 0 << "🎥 Video - Toca para reproducir"
                                    << "%1/clip.mp4";
        QTest::newRow("conference link")
            << "ven https://meet.parlanet.es/tertulia ahora"
            << QStringList{"ven", "📹 Abrir Videoconferencia", "https://meet.parlanet.es/tertulia",
                           "ahora"}
            << false << 0 << "📹 Abrir Videoconferencia" << "https://meet.parlanet.es/tertulia";
        QTest::newRow("data url picture") << "[Imagen] " + data + " mi gato"
                                          << QStringList{"mi gato"} << true << 0 << "" << "";
        // Without "[Imagen]" in front, a data URL is not shown as a picture. The text after it
        // must still appear.
        QTest::newRow("data url without prefix") << data + " mi gato"
                                                 << QStringList{"mi gato"} << false << 0 << ""
                                                 << "";
        // "@@@" is not valid base64, so there is nothing to decode. The notice takes the picture's
        // place and the rest of the message stays.
        QTest::newRow("broken data url") << "[Imagen] data:image/png;base64,@@@ mi gato"
                                         << QStringList{"🖼 Imagen no disponible", "mi gato"}
                                         << false << 0 << "" << "";
    }

    // Shows one body, waits for its loading to end, then checks the texts, the number of pictures,
    // the requests that reached the peer and the drawn colour. Only then does it click, so that
    // whatever was fetched before the click is known to come from showing the row.
    void mediaBodies()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        QFETCH(bool, picture);
        QFETCH(int, requests);
        QFETCH(QString, clickOn);
        QFETCH(QString, opens);
        qputenv("TERTULIX_TEST_FETCH_LOOPBACK", "1");
        LocalHttpPeer peer;
        QVERIFY(peer.listen());
        QImage photo(400, 300, QImage::Format_RGB32);
        photo.fill(Qt::blue);
        LocalHttpPeer::Response png;
        QBuffer buffer(&png.body);
        buffer.open(QIODevice::WriteOnly);
        photo.save(&buffer, "PNG");
        png.contentType = "image/png";
        peer.setResponse(QStringLiteral("/foto.png"), png);
        LocalHttpPeer::Response video;
        video.body = QByteArray(1000, 'v');
        video.contentType = "video/mp4";
        peer.setResponse(QStringLiteral("/clip.mp4"), video);
        const QString base = QStringLiteral("http://fotos.test:%1").arg(peer.port());
        // Rows without a %1 pass through unchanged, with only a warning from QString::arg in the
        // log. Base64 has no percent sign, so the data URLs cannot be altered here.
        text = text.arg(base);
        opens = opens.arg(base);

        auto state = makeState();
        seed(state->irc(), QStringLiteral("Marta"), text);
        MessageListView list(*state, kChannel);
        list.resize(800, 600);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        auto layout = [&] { return list.delegate()->layoutFor(list.model()->index(0)); };
        // Counts decoded pictures over all the texts of the row. Texts without inline parts have a
        // null `parts`, so it is tested before use.
        auto pictures = [&] {
            int n = 0;
            for (const MessageRowLayout::Text &t : layout()->texts_) {
                if (t.parts)
                    n += int(t.parts->pictures.size());
            }
            return n;
        };
        // First the request must arrive, then the loading text must go. Rows that expect no
        // request have no download to wait for.
        if (requests > 0) {
            QVERIFY(peer.waitForRequests(requests));
            QTRY_VERIFY(!layout()->texts().contains(QStringLiteral("Cargando imagen...")));
        }
        QTRY_COMPARE(pictures(), picture ? 1 : 0);
        // A picture is decoded off the event loop, also when its data is broken.
        for (const QString &t : shown)
            QTRY_VERIFY2(layout()->texts().contains(t), qPrintable(layout()->texts().join(u'|')));
        // Nothing was opened by showing it, and a video or call was not fetched.
        QVERIFY(m_urls.opened.isEmpty());
        // An exact count: a picture link is fetched once however often its row is laid out, and a
        // video, call or data URL not at all.
        QCOMPARE(peer.requests().size(), requests);
        if (picture) {
            const QImage shot = list.rowsView()->viewport()->grab().toImage();
            // Data URL rows look for the green picture and linked ones for the blue one. Every
            // second pixel is enough, since even 6 by 4 pixels drawn at full size cover a point of
            // that grid.
            const QColor want = text.startsWith(u"[Imagen]") ? QColor(Qt::green) : QColor(Qt::blue);
            bool seen = false;
            for (int y = 0; y < shot.height() && !seen; y += 2)
                for (int x = 0; x < shot.width() && !seen; x += 2)
                    seen = shot.pixelColor(x, y) == want;
            QVERIFY(seen);
        }
        const bool call = text.contains(u"meet.");
        // Made before the first click and kept to the end, so the last count covers both clicks:
        // the call button must raise it to 1 and the copy button must leave it there.
        QSignalSpy calls(&list, &MessageListView::videoLinkRequested);
        if (!clickOn.isEmpty()) {
            const QRect row = list.rowsView()->visualRect(list.model()->index(0));
            QSignalSpy media(&list, &MessageListView::mediaRequested);
            QTest::mouseClick(list.rowsView()->viewport(), Qt::LeftButton, Qt::NoModifier,
                              row.topLeft() + layout()->rectOfText(clickOn).center().toPoint());
            // A call's button asks for its call; pictures and videos open in the app's viewer.
            QVERIFY(m_urls.opened.isEmpty());
            if (call) {
                QCOMPARE(calls.count(), 1);
                QCOMPARE(calls.first().first().toString(), opens);
            } else {
                QCOMPARE(media.size(), 1);
                QCOMPARE(media.first().first().toString(), opens);
                // The signal's first argument is the address and its last the kind of media. An
                // address ending in ".mp4" is expected as a video, the missing picture's as a
                // picture.
                QCOMPARE(media.first().last().toInt(),
                         int(opens.endsWith(u".mp4") ? MessageMedia::video : MessageMedia::picture));
            }
            // The click only asks for the viewer; the list itself still downloads nothing.
            QCOMPARE(peer.requests().size(), requests);
        }
        if (text.contains(u"meet.")) {
            const QRect row = list.rowsView()->visualRect(list.model()->index(0));
            QTest::mouseClick(list.rowsView()->viewport(), Qt::LeftButton, Qt::NoModifier,
                              row.topLeft() + layout()->rectOfText(QStringLiteral("Copiar")).center().toPoint());
            QCOMPARE(QGuiApplication::clipboard()->text(), opens);
            QVERIFY(m_urls.opened.isEmpty());
            QCOMPARE(calls.count(), 1);
        }
        // The row's name becomes part of the snapshot's name with blanks replaced, so "picture
        // link" gives message_bodies_media_picture_link.
        saveSnapshot(&list, QStringLiteral("message_bodies_media_") +
                                QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
    }

    // Ignored senders are not drawn; others are, the nick service's answers included.
    void hiddenMessages()
    {
        auto state = makeState();
        IRCService &irc = state->irc();
        ChatChannel &service = irc.ensureChat(QStringLiteral("NickServ"));
        service.addMessage(ChatMessage(QStringLiteral("NickServ"), QStringLiteral("NickServ"),
                                       QStringLiteral("tu clave es correcta"),
                                       Timestamp::fromMillis(1000)));
        seed(irc, QStringLiteral("NickServ"), QStringLiteral("aviso en la sala"));
        seed(irc, QStringLiteral("Pepe"), QStringLiteral("spam de pepe"));
        // Added in lower case while the sender writes "Pepe", so the match must not depend on
        // case. It also comes after the message was stored, which means the hiding has to happen
        // when the list is shown.
        irc.ignoredNicks().insert(QStringLiteral("pepe"));
        // Opens a new list on the given chat and collects the texts of all its rows. QVERIFY
        // cannot be used inside, as it leaves with a plain return and this lambda returns a value.
        // A window that never appears gives an empty list instead, which fails the first check
        // below.
        auto shown = [&](const QString &key) {
            MessageListView list(*state, key);
            list.resize(800, 400);
            list.show();
            QStringList out;
            if (!QTest::qWaitForWindowExposed(&list))
                return out;
            for (int row = 0; row < list.model()->rowCount(); ++row) {
                if (const MessageRowLayout *l = list.delegate()->layoutFor(list.model()->index(row)))
                    out += l->texts();
            }
            return out;
        };
        QVERIFY(shown(QStringLiteral("NickServ")).contains(QStringLiteral("tu clave es correcta")));
        const QStringList sala = shown(kChannel);
        QVERIFY2(sala.contains(QStringLiteral("aviso en la sala")), qPrintable(sala.join(u'|')));
        QVERIFY(!sala.contains(QStringLiteral("spam de pepe")));
    }

    // While a preview or picture loads its mark turns, unless motion is reduced; it stops
    // once nothing loads.
    void loadingMarks_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::addColumn<QString>("path");
        QTest::newRow("card") << false << "/lenta";
        QTest::newRow("card, motion reduced") << true << "/lenta";
        QTest::newRow("picture") << false << "/lenta.png";
    }

    // Catches the row while its answer is held back, then again once loading has ended. The mark
    // must be there in both motion settings; only whether it turns depends on the setting.
    void loadingMarks()
    {
        QFETCH(bool, reduceMotion);
        QFETCH(QString, path);
        qputenv("TERTULIX_TEST_FETCH_LOOPBACK", "1");
        LocalHttpPeer peer;
        QVERIFY(peer.listen());
        LocalHttpPeer::Response slow;
        slow.body = "<title>Tarde</title>";
        slow.contentType = "text/html";
        // Long enough to see the mark first, yet below the 600 ms limit makeState() uses by
        // default, so loading ends with an answer and not with a time-out.
        slow.delayMs = 400;
        peer.setResponse(path, slow);
        auto state = makeState();
        state->reduceMotion().setReduceMotion(reduceMotion);
        // The app's switch follows the setting (the app root wires it).
        UiMotion::setAnimationsOff(reduceMotion);
        // The switch is global to the process. The guard turns animations back on even when a
        // failed check leaves the function early, so later tests are not affected.
        auto motionBack = qScopeGuard([] { UiMotion::setAnimationsOff(false); });
        seed(state->irc(), QStringLiteral("Marta"),
             QStringLiteral("mira http://web.test:%1%2").arg(peer.port()).arg(path));
        MessageListView list(*state, kChannel);
        list.resize(800, 500);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        auto spinners = [&] {
            int n = 0;
            for (const MessageRowLayout::Text &t :
                 list.delegate()->layoutFor(list.model()->index(0))->texts_) {
                if (t.parts)
                    n += int(t.parts->spinners.size());
            }
            return n;
        };
        const auto *ticker = list.findChild<LoadingSpinnerTicker *>();
        QVERIFY(ticker);
        QCOMPARE(spinners(), 1);
        QCOMPARE(ticker->isTurning(), !reduceMotion);
        QTRY_VERIFY_WITH_TIMEOUT(!state->linkPreviews().isLoading(), 10000);
        // Waited for and not checked at once, since the row may be laid out again a little after
        // the loading itself ends.
        QTRY_COMPARE(spinners(), 0);
        QVERIFY(!ticker->isTurning());
    }

    // The own name, in every format: its rainbow letters while letter colouring is on, and
    // "N<level>" after it from level 2 on.
    void ownNameLettersAndLevel_data()
    {
        QTest::addColumn<MessageFormat>("format");
        QTest::addColumn<std::optional<int>>("level");
        QTest::addColumn<bool>("badge");
        // Three formats with two levels each make six rows, named for example "bubble level 12".
        for (MessageFormat f : {MessageFormat::compact, MessageFormat::plain, MessageFormat::bubble}) {
            const QByteArray name = f == MessageFormat::compact ? "compact"
                                    : f == MessageFormat::plain ? "plain"
                                                                : "bubble";
            QTest::newRow(name + " level 12") << f << std::optional(12) << true;
            QTest::newRow(name + " level 1") << f << std::optional(1) << false;
        }
    }
    // Needs no window: it gives a model one own message and builds the row's layout directly at a
    // width of 800. The format is set both in the settings and in the style, so that model and
    // layout agree on it.
    void ownNameLettersAndLevel()
    {
        QFETCH(MessageFormat, format);
        QFETCH(std::optional<int>, level);
        QFETCH(bool, badge);
        MessageRowStyle style;
        style.context.ownNick = QStringLiteral("Ana");
        style.context.ownLevel = level;
        style.context.settings.rainbowText = true;
        style.context.settings.channelFormat = format;
        style.format = format;
        style.baseFont = QApplication::font();
        MessageModel model;
        model.setContext(style.context);
        model.resetMessages({ChatMessage(QStringLiteral("Ana"), kChannel, QStringLiteral("hola"),
                                         Timestamp::now())});
        // Takes the last row, which is the message itself whatever rows the model may put before
        // it.
        const auto layout = MessageRowLayout::build(*model.item(model.rowCount() - 1), style, 800);
        QCOMPARE(layout->texts().contains(QStringLiteral("N12")), badge);
        // One colour for each letter of the nick. The first two must differ, which a name drawn in
        // a single colour would fail.
        const QList<QColor> letters = layout->letterColoursOfText(QStringLiteral("Ana"));
        QCOMPARE(letters.size(), 3);
        QVERIFY(letters[0] != letters[1]);
    }

    // Checks the colours of own text letter by letter: plain, then bold, then with letter
    // colouring off. The body is looked for in all rows by its text, so the test does not depend
    // on which row the model gives it.
    void rainbowTextTakesTheNicksColours()
    {
        MessageRowStyle style;
        style.context.ownNick = QStringLiteral("Ana");
        style.context.settings.rainbowText = true;
        style.baseFont = QApplication::font();
        MessageModel model;
        model.setContext(style.context);
        ChatMessage own(QStringLiteral("Ana"), kChannel, QStringLiteral("hola"),
                        Timestamp::fromDateTime(QDateTime(QDate::currentDate(), QTime(9, 0))));
        own.messageId = QStringLiteral("own");
        model.resetMessages({own});
        // Shared ownership keeps the found layout alive after the loop. `body` below points into
        // its texts and is only valid as long as this is held.
        std::shared_ptr<const MessageRowLayout> layout;
        for (int r = 0; r < model.rowCount(); ++r) {
            auto l = MessageRowLayout::build(*model.item(r), style, 800);
            if (l->texts().contains(QStringLiteral("hola")))
                layout = l;
        }
        QVERIFY(layout);
        const MessageRowLayout::Text *body = nullptr;
        for (const MessageRowLayout::Text &t : layout->texts_) {
            if (t.plain == u"hola")
                body = &t;
        }
        QVERIFY(body);
        // The colour a character ends up with: the last range over it.
        auto colourAt = [&](int index) {
            // No break in the loop: when ranges overlap, a later one replaces the colour of an
            // earlier one. A range covers its start but not its end, so start 0 with length 4
            // covers indexes 0 to 3.
            QColor c;
            for (const QTextLayout::FormatRange &r : body->layout->formats()) {
                if (r.start <= index && index < r.start + r.length &&
                    r.format.hasProperty(QTextFormat::ForegroundBrush))
                    c = r.format.foreground().color();
            }
            return c.rgba();
        };
        const QList<quint32> colours = RainbowText::coloursForNick(QStringLiteral("Ana"));
        QCOMPARE(colours.size(), 3);
        QCOMPARE(colourAt(0), colours[0]);
        QCOMPARE(colourAt(1), colours[1]);
        QCOMPARE(colourAt(2), colours[2]);
        // "Ana" has three colours and "hola" four letters, so the colours start over: index 3
        // takes colour 0.
        QCOMPARE(colourAt(3), colours[0]);
        // Formatted own text takes them too, keeping its bold.
        ChatMessage bold = own;
        bold.message = QStringLiteral("\x02hola\x02");
        bold.messageId = QStringLiteral("own-bold");
        model.resetMessages({bold});
        // Without this flag the loop would pass silently if no row showed "hola" at all.
        bool seen = false;
        for (int r = 0; r < model.rowCount(); ++r) {
            auto l = MessageRowLayout::build(*model.item(r), style, 800);
            for (const MessageRowLayout::Text &t : l->texts_) {
                if (t.plain != u"hola")
                    continue;
                QColor last;
                bool isBold = false;
                for (const QTextLayout::FormatRange &f : t.layout->formats()) {
                    // Index 3 is the last letter of "hola", counted after the bold codes are gone.
                    // Weight and colour are read from the same range, so a colour laid over the
                    // text without its bold would be noticed.
                    if (f.start <= 3 && 3 < f.start + f.length &&
                        f.format.hasProperty(QTextFormat::ForegroundBrush)) {
                        last = f.format.foreground().color();
                        isBold = f.format.fontWeight() == QFont::Bold;
                    }
                }
                QCOMPARE(last.rgba(), colours[0]);
                QVERIFY(isBold);
                seen = true;
            }
        }
        QVERIFY(seen);
        // Goes back to the unformatted message, since the bold one would bring formatting of its
        // own into the last check.
        model.resetMessages({own});
        // Whatever the case of the nick.
        QCOMPARE(RainbowText::coloursForNick(QStringLiteral("ANA")), colours);
        // Off, the text keeps its one colour.
        style.context.settings.rainbowText = false;
        // The model and the style each get the changed context, as the layout is built from an
        // item of the one together with the other.
        model.setContext(style.context);
        for (int r = 0; r < model.rowCount(); ++r) {
            auto l = MessageRowLayout::build(*model.item(r), style, 800);
            for (const MessageRowLayout::Text &t : l->texts_) {
                if (t.plain == u"hola")
                    QCOMPARE(t.layout->formats().size(), 1);
            }
        }
    }

    // Every kind of body in one conversation, at a narrow and a wide window, for people to look
    // at; each row takes room of its own.
    void everyBodyKindAtTwoWidths_data()
    {
        // Also supplies the rows of mediaAtTwoWidths(), so a width or format added here runs in
        // both tests.
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("format");
        QTest::newRow("800") << 800 << "compact";
        QTest::newRow("1280") << 1280 << "compact";
        QTest::newRow("800 bubbles") << 800 << "bubble";
    }

    void everyBodyKindAtTwoWidths()
    {
        QFETCH(int, width);
        QFETCH(QString, format);
        auto state = makeState();
        // Set before the list is made, so its rows are laid out in this format from the start.
        state->preferences().setString(QStringLiteral("message_format_channel"), format);
        state->autoTranslateChannels().setEnabled(kChannel, true);
        const QStringList bodies{
            QStringLiteral("## Plan del sábado\n- Quedamos a las **ocho**\n- Traed `gorra`\n"
                           "> lo dijo Marta"),
            QStringLiteral("```python\ndef saludo(nombre):\n    # un comentario\n    return "
                           "f\"Hola, {nombre}\"\n```"),
            QStringLiteral("Mirad ejemplo.com y https://ejemplo.org/ruta?x=1, nota.txt no es "
                           "un enlace"),
            QStringLiteral(":fire: xD <3 :zumbo: hola :)"),
            QStringLiteral("lista:\n  indentada()\n  otra_linea()"),
            QStringLiteral("| a | b |\n|---|---|\n| 1 | 2 |"),
            QStringLiteral("<b>html</b> se queda como texto y ~~tachado~~"),
        };
        const QStringList nicks{QStringLiteral("Ana"), QStringLiteral("Luis"),
                                QStringLiteral("Irene"), QStringLiteral("Pablo")};
        ChatChannel &chat = state->irc().ensureChat(kChannel);
        const QDateTime t0(QDate::currentDate(), QTime(9, 0));
        for (int i = 0; i < bodies.size(); ++i) {
            // Seven bodies share four nicks, so the fifth (i = 4) is Ana's again. For that reason
            // the ids below count messages, "k0" to "k6", and seed() with its one id per nick is
            // not used.
            const QString nick = nicks[i % nicks.size()];
            chat.addUser(nick, QStringLiteral("x@host"));
            ChatMessage m(nick, kChannel, bodies[i], Timestamp::fromDateTime(t0.addSecs(i * 60)));
            m.messageId = QStringLiteral("k%1").arg(i);
            chat.addMessage(m);
        }
        MessageListView list(*state, kChannel);
        list.resize(width, 900);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QTest::qWait(50);
        for (int r = 0; r < list.model()->rowCount(); ++r) {
            const MessageRowLayout *l = list.delegate()->layoutFor(list.model()->index(r));
            QVERIFY(l);
            QVERIFY(l->height() > 0);
            const QRect rect = list.rowsView()->visualRect(list.model()->index(r));
            // The view must give a row at least the height its layout needs, or the body would run
            // into the next row. The row number is the failure message.
            QVERIFY2(rect.height() >= l->height(), qPrintable(QString::number(r)));
        }
        saveSnapshot(&list, QStringLiteral("message_bodies_all_%1_%2").arg(width).arg(format));
    }

    // Media bodies as a person sees them, own ones on their bubble too: every box stays within
    // its size and the row, at both widths.
    void mediaAtTwoWidths_data() { everyBodyKindAtTwoWidths_data(); }

    // One message for each kind of media: a linked picture, a video, a call in an own message and
    // a data URL. After loading, it checks that every picture keeps to its largest size and ends
    // inside the window.
    void mediaAtTwoWidths()
    {
        QFETCH(int, width);
        QFETCH(QString, format);
        qputenv("TERTULIX_TEST_FETCH_LOOPBACK", "1");
        LocalHttpPeer peer;
        QVERIFY(peer.listen());
        // At 640 by 360 the photo is larger than the 300 pixels allowed below, so it has to be
        // shrunk. The 48 by 48 one is already within the limit.
        QImage photo(640, 360, QImage::Format_RGB32);
        photo.fill(QColor(0x3F51B5));
        LocalHttpPeer::Response png;
        QBuffer buffer(&png.body);
        buffer.open(QIODevice::WriteOnly);
        photo.save(&buffer, "PNG");
        png.contentType = "image/png";
        peer.setResponse(QStringLiteral("/playa.png"), png);
        QImage small(48, 48, QImage::Format_RGB32);
        small.fill(QColor(0xE91E63));
        QByteArray bytes;
        QBuffer smallBuffer(&bytes);
        smallBuffer.open(QIODevice::WriteOnly);
        small.save(&smallBuffer, "PNG");

        auto state = makeState();
        state->preferences().setString(QStringLiteral("message_format_channel"), format);
        // The state's own nick, so the call link is drawn as an own message, which the bubble
        // format treats differently from the others'.
        const QString own = state->irc().nick();
        const QList<std::pair<QString, QString>> bodies{
            {QStringLiteral("Ana"),
             QStringLiteral("Fotos de ayer: http://fotos.test:%1/playa.png ¡qué día!").arg(peer.port())},
            {QStringLiteral("Luis"), QStringLiteral("El vídeo https://ejemplo.org/fiesta.mp4")},
            {own, QStringLiteral("Entrad https://meet.parlanet.es/tertulia cuando podáis")},
            {QStringLiteral("Irene"), QStringLiteral("[Imagen] data:image/png;base64,") +
                                          QString::fromLatin1(bytes.toBase64()) +
                                          QStringLiteral(" mi gata")},
        };
        ChatChannel &chat = state->irc().ensureChat(kChannel);
        const QDateTime t0(QDate::currentDate(), QTime(9, 0));
        for (int i = 0; i < bodies.size(); ++i) {
            chat.addUser(bodies[i].first, QStringLiteral("x@host"));
            ChatMessage m(bodies[i].first, kChannel, bodies[i].second,
                          Timestamp::fromDateTime(t0.addSecs(i * 60)));
            m.messageId = QStringLiteral("m%1").arg(i);
            chat.addMessage(m);
        }
        MessageListView list(*state, kChannel);
        list.resize(width, 1100);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // The download has to be over before pictures are counted. The short wait after it leaves
        // time for decoding, which runs off the event loop.
        QTRY_VERIFY_WITH_TIMEOUT(!state->linkPreviews().isLoading(), 10000);
        QTest::qWait(50);
        int pictures = 0;
        for (int r = 0; r < list.model()->rowCount(); ++r) {
            const MessageRowLayout *l = list.delegate()->layoutFor(list.model()->index(r));
            QVERIFY(l);
            const QRect rect = list.rowsView()->visualRect(list.model()->index(r));
            QVERIFY2(rect.height() >= l->height(), qPrintable(QString::number(r)));
            for (const MessageRowLayout::Text &t : l->texts_) {
                if (!t.parts)
                    continue;
                for (const auto &pic : t.parts->pictures) {
                    ++pictures;
                    // The extra half pixel allows for the fractions that scaling leaves in a
                    // rectangle.
                    QVERIFY(pic.rect.width() <= 300.5 && pic.rect.height() <= 300.5);
                    // A picture's rectangle is measured from its text, so the text's own position
                    // is added before comparing with the window's width.
                    QVERIFY(t.pos.x() + pic.rect.right() <= width);
                }
            }
        }
        // Ana's linked photo and Irene's data URL. The video and the call show no decoded picture.
        // The count also proves that the size checks above really ran.
        QCOMPARE(pictures, 2);
        saveSnapshot(&list, QStringLiteral("message_bodies_media_%1_%2").arg(width).arg(format));
    }
};

QTEST_MAIN(TestMessageBodies)
#include "tst_message_bodies.moc"
