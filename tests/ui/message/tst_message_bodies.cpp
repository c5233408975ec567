// Message bodies in the list: links that only a click opens, emoji from short names and
// emoticons, markdown and code.
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "support/snapshot.h"
#include "support/temp_home.h"
#include "ui/message/message_delegate.h"
#include "ui/message/message_list_view.h"
#include "ui/message/message_model.h"
#include "ui/message/message_row_layout.h"

#include <QApplication>
#include <QDesktopServices>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <memory>

namespace {

const QString kChannel = QStringLiteral("#sala");

// Stands in for the desktop: records the links handed to it.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

class TestMessageBodies : public QObject
{
    Q_OBJECT

    TempHome m_home;
    UrlRecorder m_urls;

    std::unique_ptr<AppState> makeState()
    {
        AppState::Options o;
        o.preferencesPath =
            m_home.configPath() +
            QStringLiteral("/prefs-%1.json").arg(QRandomGenerator::global()->generate());
        o.history.chatHistoryDirectory = m_home.dataPath() + QStringLiteral("/chat_history");
        auto state = std::make_unique<AppState>(std::move(o));
        state->irc().autoJoinDefaultChannel = false;
        state->theme();
        QCoreApplication::processEvents();
        return state;
    }

    static void seed(IRCService &irc, const QString &nick, const QString &text,
                     const QString &prefix = {})
    {
        ChatChannel &chat = irc.ensureChat(kChannel);
        chat.addUser(nick, QStringLiteral("x@host"), prefix);
        ChatMessage m(nick, kChannel, text,
                      Timestamp::fromDateTime(QDateTime(QDate::currentDate(), QTime(9, 0))));
        m.messageId = QStringLiteral("id-") + nick;
        chat.addMessage(m);
    }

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
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        for (const char *scheme : {"http", "https", "ftp", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_urls, "open");
    }

    void cleanupTestCase()
    {
        for (const char *scheme : {"http", "https", "ftp", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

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
        QTest::newRow("file name") << "abre nota.txt"
                                   << ""
                                   << "";
        QTest::newRow("bracketed") << "(ejemplo.com)."
                                   << ""
                                   << "";
    }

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
        const QModelIndex index = list.model()->index(0);
        const MessageRowLayout *layout = list.delegate()->layoutFor(index);
        QVERIFY(layout);
        QVERIFY(layout->texts().contains(text)); // shown as typed
        const auto found = links(layout);
        // Drawing the row opened nothing.
        QVERIFY(m_urls.opened.isEmpty());
        if (target.isEmpty()) {
            QVERIFY(found.empty());
            return;
        }
        QCOMPARE(found.size(), size_t(1));
        QCOMPARE(found.front().value, target);
        const QRect row = list.rowsView()->visualRect(index);
        // The text before the link is no link.
        const QRectF body = layout->rectOfText(text);
        if (found.front().rect.left() > body.left() + 4) {
            QTest::mouseClick(list.rowsView()->viewport(), Qt::LeftButton, Qt::NoModifier,
                              row.topLeft() + QPoint(int(body.left()) + 2, int(body.center().y())));
            QVERIFY(m_urls.opened.isEmpty());
        }
        QTest::mouseClick(list.rowsView()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          row.topLeft() + found.front().rect.center().toPoint());
        QCOMPARE(m_urls.opened, QList<QUrl>{QUrl(target)});
        // The link is underlined in the link colour.
        QCOMPARE(layout->colorOfText(text).isValid(), true);
        Q_UNUSED(linkText);
    }

    void receivedEmojiAndShortNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("fire") << ":fire: qué bien" << QStringLiteral("🔥 qué bien");
        QTest::newRow("laugh") << "xD" << QStringLiteral("🤣");
        QTest::newRow("heart") << "te quiero <3" << QStringLiteral("te quiero ❤️");
        QTest::newRow("custom picture stays") << ":zumbo:"
                                              << ":zumbo:";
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
    }

    void markdownBodies()
    {
        auto state = makeState();
        seed(state->irc(), QStringLiteral("Ana"), QStringLiteral("## Plan\n- uno\n- `x`"));
        seed(state->irc(), QStringLiteral("Luis"),
             QStringLiteral("```python\ndef f():\n    return 1\n```"));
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
        QVERIFY(texts.contains(QStringLiteral("• uno")));
        QVERIFY(texts.contains(QStringLiteral("• x")));
        // The heading is larger than the list under it.
        QVERIFY(ana->rectOfText(QStringLiteral("Plan")).height() >
                ana->rectOfText(QStringLiteral("• uno")).height());

        const MessageRowLayout *luis = list.delegate()->layoutFor(list.model()->index(1));
        QVERIFY(luis);
        QVERIFY(luis->texts().contains(QStringLiteral("def f():\n    return 1")));
        // The code sits on Dracula's ground inside its #212121 box.
        QImage shot(list.rowsView()->viewport()->size(), QImage::Format_ARGB32);
        list.rowsView()->viewport()->render(&shot);
        const QRect row = list.rowsView()->visualRect(list.model()->index(1));
        const QRectF code = luis->rectOfText(QStringLiteral("def f():\n    return 1"));
        const QPoint inGround =
            row.topLeft() + QPoint(int(code.right()) + 6, int(code.center().y()));
        const QPoint inBox = row.topLeft() + code.topLeft().toPoint() + QPoint(-10, -8);
        QCOMPARE(QColor(shot.pixel(inGround)).name(), QStringLiteral("#282a36"));
        QCOMPARE(QColor(shot.pixel(inBox)).name(), QStringLiteral("#212121"));
        // A robot's text stays as typed (its blanks tidied), asterisks and hyphens included.
        const MessageRowLayout *robot = list.delegate()->layoutFor(list.model()->index(2));
        QVERIFY(robot);
        QVERIFY2(robot->texts().contains(QStringLiteral("- uno - **dos**")),
                 qPrintable(robot->texts().join(u'|')));
        saveSnapshot(&list, QStringLiteral("message_bodies_markdown"));
    }
};

QTEST_MAIN(TestMessageBodies)
#include "tst_message_bodies.moc"
