// The message list widget: rows from the service's conversation in the three formats, grouped
// and folded, kept at the bottom, rows keeping their identity as messages arrive; snapshots of
// a busy conversation in each format and in a light and a dark theme.
#include "base/app_error.h"
#include "models/network_config.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/avatars/avatar_state.h"
#include "state/avatars/nick_style_notifier.h"
#include "state/chat/chat_screen_messages.h"
#include "state/chat/chat_view_state.h"
#include "state/messages/irc_format.h"
#include "state/messages/nick_color.h"
#include "state/settings/appearance_state.h"
#include "state/settings/display_settings_notifier.h"
#include "support/local_http_peer.h"
#include "support/scripted_irc_peer.h"
#include "support/snapshot.h"
#include "support/temp_home.h"
#include "support/test_kit.h"
#include "ui/message/message_delegate.h"
#include "ui/message/message_list_view.h"
#include "ui/message/message_model.h"
#include "ui/message/message_row_layout.h"
#include "ui/message/reaction_panel.h"
#include "ui/theme.h"

#include <QApplication>
#include <QFontInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <qcoro/qcorotask.h>

namespace {

// The default channel of msg() and the name seedChannel() seeds, so messages built without a
// channel belong to the conversation the lists under test show.
const QString kChannel = QStringLiteral("#tertulia");

ColorTheme darkTheme()
{
    ColorTheme t;
    t.name = QStringLiteral("Oscuro");
    return t; // the defaults are the dark theme
}

// Colours are 0xAARRGGBB, so textSecondary is black at alpha 0x99, which is 153 of 255 or 60
// percent, and the rest are opaque. followsSettingsAndTheme compares the list's palette with this
// background exactly, and the snapshots use this theme when no theme is found under its name.
ColorTheme lightTheme()
{
    ColorTheme t;
    t.name = QStringLiteral("Claro");
    t.primary = 0xFF5B3CC4;
    t.secondary = 0xFF2962FF;
    t.accent = 0xFFE91E63;
    t.background = 0xFFF6F5FA;
    t.surface = 0xFFFFFFFF;
    t.textPrimary = 0xFF1C1B1F;
    t.textSecondary = 0x99000000;
    t.error = 0xFFB00020;
    return t;
}

Timestamp at(const QDateTime &dt)
{
    return Timestamp::fromDateTime(dt);
}

// The id is built from the nick and the millisecond of `when`, so two messages of one nick at the
// same instant would share an id. Callers therefore give each line of a sender its own time, one
// second apart at the closest.
ChatMessage msg(const QString &nick, const QString &text, const QDateTime &when,
                const QString &channel = kChannel)
{
    ChatMessage m(nick, channel, text, at(when));
    m.messageId = QStringLiteral("id-%1-%2").arg(nick).arg(when.toMSecsSinceEpoch());
    return m;
}

// Goes through msg(), so a system line gets an id by the same rule; only the flag tells it apart
// from something the nick said.
ChatMessage sys(const QString &nick, const QString &text, const QDateTime &when)
{
    ChatMessage m = msg(nick, text, when);
    m.isSystem = true;
    return m;
}

// A conversation with everything the rows draw: yesterday and today, folded joins, a
// departure, a group of one sender, prefixed members, a robot, our own lines, an action,
// formatted and multi-line text, emoji alone, a pin, an edit and reactions.
QList<ChatMessage> busyConversation(const QString &own)
{
    // Both days are counted from the current date, so the rows get the separators for today and
    // yesterday whenever the test runs. Yesterday's lines start at 10:00 less one day plus 11
    // hours, that is 21:00 the evening before.
    const QDateTime today(QDate::currentDate(), QTime(10, 0));
    const QDateTime yesterday = today.addDays(-1).addSecs(3600 * 11);
    // The control characters are turned into one-character strings so that they can be joined with
    // the literals below.
    const QString b = QString(QChar(IrcFormat::kBold));
    const QString c = QString(QChar(IrcFormat::kColor));
    const QString r = QString(QChar(IrcFormat::kReset));
    QList<ChatMessage> list;
    list << msg(QStringLiteral("Marta"), QStringLiteral("¿Alguien se viene mañana al concierto?"),
                yesterday)
         << msg(QStringLiteral("Luis"), QStringLiteral("Yo me apunto, ¿a qué hora quedamos?"),
                yesterday.addSecs(60));
    // Three joins at 9:55:00, 9:55:10 and 9:55:20 with nothing between them, which is what lets
    // them fold into one visible line. A message placed among them would break the run.
    list << sys(QStringLiteral("Ana"), QStringLiteral("se unió al canal"), today.addSecs(-300))
         << sys(QStringLiteral("Pablo"), QStringLiteral("se unió al canal"), today.addSecs(-290))
         << sys(QStringLiteral("Irene"), QStringLiteral("se unió al canal"), today.addSecs(-280));
    // Ana's two lines are 20 seconds apart and form a group. In Marta's line the colour character
    // is followed by the two digits 04 and then the text, so "las nueve" is coloured and the
    // digits are not shown; each reset ends the bold or the colour before it.
    list << msg(QStringLiteral("Ana"), QStringLiteral("¡Hola a todos! ¿Qué tal el día?"), today)
         << msg(QStringLiteral("Ana"), QStringLiteral("Acabo de llegar del trabajo 😅"),
                today.addSecs(20))
         << msg(QStringLiteral("Marta"),
                b + QStringLiteral("Aviso:") + r + QStringLiteral(" el concierto empieza a las ") +
                    c + QStringLiteral("04las nueve") + r + QStringLiteral(", no lleguéis tarde."),
                today.addSecs(60));
    // `own` has to be the nick the service is registered under when the list is drawn, or these
    // lines appear as somebody else's.
    ChatMessage own1 =
        msg(own, QStringLiteral("Perfecto, allí estaré. Llevo la cámara."), today.addSecs(90));
    // The count and the user list are separate fields and are kept in step by hand: 2 for the
    // thumb, with Ana and Luis as the two who reacted.
    own1.reactions = {{QStringLiteral("👍"), 2}};
    own1.reactionUsers = {{QStringLiteral("👍"), {QStringLiteral("Ana"), QStringLiteral("Luis")}}};
    list << own1;
    ChatMessage action =
        msg(QStringLiteral("Luis"), QStringLiteral("reparte palomitas"), today.addSecs(120));
    action.isAction = true;
    list << action;
    list << msg(QStringLiteral("RadioBot"),
                QStringLiteral("🎵 Sonando ahora: Vetusta Morla - Copenhague"), today.addSecs(150));
    // Holds both hard line breaks and a second point too long for one line, so the row shows the
    // two kinds of line change in the same body.
    ChatMessage longOne = msg(
        QStringLiteral("Irene"),
        QStringLiteral("Os dejo el plan:\n1. Quedamos en la plaza a las ocho.\n2. Cenamos algo "
                       "rápido por el centro antes de entrar, que luego no hay tiempo para nada "
                       "y la cola suele ser larguísima.\n3. ¡A disfrutar!"),
        today.addSecs(200));
    longOne.isPinned = true;
    longOne.pinnedBy = QStringLiteral("Marta");
    list << longOne;
    list << msg(QStringLiteral("Pablo"), QStringLiteral("🎉🎸🔥"), today.addSecs(230));
    ChatMessage edited =
        msg(QStringLiteral("Pablo"), QStringLiteral("Yo llevo las entradas, tranquilos."),
            today.addSecs(260));
    edited.isEdited = true;
    list << edited;
    // Our own nick is put into the text, giving "Nacho, ¿te acuerdas…" for the snapshots, so that
    // one line from another user addresses us.
    list << msg(QStringLiteral("Ana"),
                QStringLiteral("%1, ¿te acuerdas de traer el cargador?").arg(own),
                today.addSecs(300));
    list << sys(QStringLiteral("Luis"), QStringLiteral("ya no está conectado"), today.addSecs(330));
    list << msg(own, QStringLiteral("Sí, lo tengo en la mochila 👌"), today.addSecs(360));
    return list;
}

} // namespace

// Each test slot builds its own AppState through makeState() and declares the list after it, so
// the list, which refers to the state, is destroyed first. A slot ending in _data fills the table
// for the slot of the same name, which then runs once per row and reads its columns with QFETCH.
// Only the temporary home is shared between tests.
class TestMessageListView : public QObject
{
    Q_OBJECT

    TempHome m_home;

    // `webBase`: where the state's web endpoints are, when not where the run's settings say.
    std::unique_ptr<AppState> makeState(Clock clock = systemClock(), const QString &webBase = {})
    {
        // Everything a state reads or writes on disk is pointed into the temporary home before it
        // is built, because the options are moved into the constructor and cannot be changed here
        // afterwards.
        AppState::Options o;
        o.irc.clock = std::move(clock);
        if (!webBase.isEmpty()) {
            // The current configuration is copied in first, so only the web endpoints differ from
            // the run's settings. With an empty webBase the option is left as it was.
            o.irc.network = NetworkConfig::current();
            o.irc.network->pointWebEndpointsAt(webBase);
        }
        // The random number gives each state a preferences file of its own. With one shared name,
        // a format or a switched-off setting written by one test would be the starting point of
        // the next.
        o.preferencesPath =
            m_home.configPath() +
            QStringLiteral("/prefs-%1.json").arg(QRandomGenerator::global()->generate());
        o.history.chatHistoryDirectory = m_home.dataPath() + QStringLiteral("/chat_history");
        auto state = std::make_unique<AppState>(std::move(o));
        // Keeps a connection to the scripted peer from bringing in a channel by itself; the tests
        // work with the one they seed.
        state->irc().autoJoinDefaultChannel = false;
        // The theme notifier reads the saved theme on its first turn of the event loop.
        state->theme();
        // Running that turn here finishes the read before the caller goes on. Left pending, it
        // could come after a test's own theme().set() and put the saved theme back.
        QCoreApplication::processEvents();
        return state;
    }

    // Puts the messages into the channel without telling messageListeners, so it is called before
    // the list is built, which then picks them up as its first rows. Tests that add a message
    // later do both steps themselves: addMessage(), then notify().
    static ChatChannel &seedChannel(IRCService &irc, const QList<ChatMessage> &messages)
    {
        ChatChannel &chat = irc.ensureChat(kChannel);
        // Marta, Irene and Luis get the prefixes @, % and +, while Ana and RadioBot have none, so
        // the rows meet members with and without a rank. Nicks that are not added here, such as
        // Pablo, speak without being on the member list.
        chat.addUser(QStringLiteral("Marta"), QStringLiteral("m@host"), QStringLiteral("@"));
        chat.addUser(QStringLiteral("Luis"), QStringLiteral("l@host"), QStringLiteral("+"));
        chat.addUser(QStringLiteral("Irene"), QStringLiteral("i@host"), QStringLiteral("%"));
        chat.addUser(QStringLiteral("Ana"), QStringLiteral("a@host"));
        chat.addUser(QStringLiteral("RadioBot"), QStringLiteral("r@host"));
        for (const ChatMessage &m : messages)
            chat.addMessage(m);
        return chat;
    }

    // The rows' texts top to bottom, hidden rows left out.
    static QStringList visibleTexts(MessageListView &list)
    {
        QStringList texts;
        for (int r = 0; r < list.model()->rowCount(); ++r) {
            const MessageRowLayout *layout = list.delegate()->layoutFor(list.model()->index(r));
            if (layout && layout->height() > 0)
                texts << layout->texts().join(u'|');
        }
        return texts;
    }

    // The first fault among the rows on screen (a row not as tall as its place, two rows'
    // texts crossing): empty when there is none.
    static QString rowFault(MessageListView &list)
    {
        // Works in three steps: find the rows on screen, compare each layout's height with the
        // place the view gave it, then compare the texts of every pair of rows. Callers poll it
        // with QTRY_COMPARE against an empty string, since rows may need some turns of the event
        // loop to settle after a resize or a scroll.
        MessageRowsView *view = list.rowsView();
        QList<QPair<int, QList<QRectF>>> drawn;
        // The rows the view places on screen, found pixel row by pixel row: asking each row for
        // its rectangle would lay out rows the view keeps off screen by their estimate.
        QList<int> onScreen;
        // One probe per pixel down the middle of the viewport, 500 probes for a height of 500.
        // Pixels with no row under them give an invalid index and are passed over, and a row hit
        // many times is noted once.
        const QRect viewport = view->viewport()->rect();
        for (int y = viewport.top(); y <= viewport.bottom(); ++y) {
            const QModelIndex at = view->indexAt(QPoint(viewport.center().x(), y));
            if (at.isValid() && !onScreen.contains(at.row()))
                onScreen.append(at.row());
        }
        // Ascending model order makes the message name the lower row number first, as in "rows 3
        // and 4 overlap".
        std::sort(onScreen.begin(), onScreen.end());
        for (int r : std::as_const(onScreen)) {
            const QModelIndex index = list.model()->index(r);
            const QRect rect = view->visualRect(index);
            const MessageRowLayout *layout = list.delegate()->layoutFor(index);
            if (!layout)
                continue;
            // Height and place must match exactly. A row still placed by its estimated height
            // shows up here even when its text happens not to touch its neighbour.
            if (layout->height() != rect.height())
                return QStringLiteral("row %1 is %2 px tall in a place of %3 px")
                    .arg(r)
                    .arg(layout->height())
                    .arg(rect.height());
            // Text positions are relative to their own row. Moving them by the row's top left
            // corner puts all of them in viewport coordinates, the only way texts of different
            // rows can be compared.
            QList<QRectF> texts;
            for (const MessageRowLayout::Text &t : layout->texts_)
                texts << QRectF(t.pos, t.size).translated(rect.topLeft());
            drawn.append({r, texts});
        }
        // With no row or a single one there is nothing to compare, and an empty answer would pass
        // for a good result. The text returned instead makes a polling caller keep waiting until
        // the view is filled.
        if (drawn.size() < 2)
            return QStringLiteral("%1 rows on screen").arg(drawn.size());
        // Pairs are taken from different rows only, so texts inside one row may lie over each
        // other without being reported. QRectF::intersects() needs a shared area: rows whose texts
        // merely touch at an edge are not a fault.
        for (qsizetype a = 0; a < drawn.size(); ++a)
            for (qsizetype b = a + 1; b < drawn.size(); ++b)
                for (const QRectF &ra : drawn[a].second)
                    for (const QRectF &rb : drawn[b].second)
                        if (ra.intersects(rb))
                            return QStringLiteral("rows %1 and %2 overlap")
                                .arg(drawn[a].first)
                                .arg(drawn[b].first);
        return {};
    }

    // The body text of the first row that shows `needle`.
    static const MessageRowLayout::Text *bodyText(MessageListView &list, const QString &needle)
    {
        // Asks the delegate for each row from the top until one matches. The pointer returned
        // leads into that row's layout, so it lasts only as long as the layout does; a caller that
        // changes the display must look the text up again. Texts without a text layout are skipped
        // because callers read the font through it.
        for (int r = 0; r < list.model()->rowCount(); ++r) {
            const MessageRowLayout *layout = list.delegate()->layoutFor(list.model()->index(r));
            if (!layout)
                continue;
            for (const MessageRowLayout::Text &t : layout->texts_)
                if (t.plain.contains(needle) && t.layout)
                    return &t;
        }
        return nullptr;
    }

private Q_SLOTS:
    // Qt Test runs this once before the other slots. Setting the application font takes the
    // desktop's own default out of the measurements; the message bodies do not follow it, as
    // displayChangesLayRowsOutAgain finds them in Roboto.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    }

    void rowsFollowTheConversationNewestAtTheBottom()
    {
        // The clock handed to the state stands still at 10:00. The latest message added by hand is
        // at 200 + 39 seconds after 9:00, that is 9:03:59, so a line the service stamps itself
        // still belongs at the end.
        const QDateTime t0(QDate::currentDate(), QTime(9, 0));
        // The service's own lines come after the seeded ones, whatever the hour of the run.
        auto state = makeState([t0] { return at(t0.addSecs(3600)); });
        IRCService &irc = state->irc();
        seedChannel(irc, {msg(QStringLiteral("A"), QStringLiteral("uno"), t0),
                          msg(QStringLiteral("B"), QStringLiteral("dos"), t0.addSecs(60)),
                          msg(QStringLiteral("C"), QStringLiteral("tres"), t0.addSecs(120))});
        MessageListView list(*state, kChannel);
        list.resize(600, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));

        MessageModel *model = list.model();
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(model->item(0)->message.nick, QStringLiteral("A"));
        QCOMPARE(model->item(2)->message.nick, QStringLiteral("C"));
        // The newest row is drawn lowest, and a short list sits at the bottom.
        const QRect a = list.rowsView()->visualRect(model->index(0));
        // QRect::bottom() is the last pixel inside the rectangle, so a row flush with the viewport
        // gives a difference of 1, for example 400 - 399. The limit of 4 leaves room for a margin
        // of two pixels.
        const QRect c = list.rowsView()->visualRect(model->index(2));
        QVERIFY(c.top() > a.top());
        QVERIFY2(list.rowsView()->viewport()->height() - c.bottom() < 4,
                 qPrintable(QStringLiteral("%1 %2")
                                .arg(c.bottom())
                                .arg(list.rowsView()->viewport()->height())));

        // A new message joins at the end; the other rows keep their identity and layout. The
        // layout is held here, so a rebuilt one could not take its address.
        list.delegate()->layoutFor(model->index(0));
        // The layoutFor() call before this makes sure the item holds a layout to share. From here
        // on the test compares addresses: the same pointer later means that row 0 was not laid out
        // again.
        const std::shared_ptr<const MessageRowLayout> layoutOfA = model->item(0)->layout;
        QVERIFY(layoutOfA);
        // A model reset would make this index invalid, so finding it still at row 1 afterwards
        // shows that the new message was inserted, not that the whole list was filled again.
        QPersistentModelIndex persistentB(model->index(1));
        ChatMessage d = msg(QStringLiteral("D"), QStringLiteral("cuatro"), t0.addSecs(180));
        irc.chat(kChannel)->addMessage(d);
        irc.messageListeners.notify(d);
        QTRY_COMPARE(model->rowCount(), 4);
        QCOMPARE(model->item(3)->message.nick, QStringLiteral("D"));
        QCOMPARE(persistentB.row(), 1);
        QCOMPARE(list.delegate()->layoutFor(model->index(0)), layoutOfA.get());

        // Enough rows for the scroll bar to show: the rows keep their width, so none is laid
        // out again.
        QScrollBar *bar = list.rowsView()->verticalScrollBar();
        // One second between these messages keeps their ids apart, since they share a nick. Four
        // rows plus these 40 give the 44 expected below.
        for (int i = 0; i < 40; ++i) {
            ChatMessage more = msg(QStringLiteral("E"), QStringLiteral("más %1").arg(i),
                                   t0.addSecs(200 + i));
            irc.chat(kChannel)->addMessage(more);
            irc.messageListeners.notify(more);
        }
        QTRY_COMPARE(model->rowCount(), 44);
        QTRY_VERIFY(bar->maximum() > 0 && bar->isVisible());
        QCOMPARE(list.delegate()->layoutFor(model->index(0)), layoutOfA.get());
        // Going to the oldest end brings row 0 back on screen and has it drawn, the other moment
        // at which a layout might be rebuilt.
        bar->setValue(0);
        QCoreApplication::processEvents();
        QCOMPARE(list.delegate()->layoutFor(model->index(0)), layoutOfA.get());
        bar->setValue(bar->maximum());

        // A line the service told but did not keep (a send failure) is shown in its place.
        irc.addSystemMessage(kChannel, QStringLiteral("⚠️ Mensaje no enviado: hola"));
        QTRY_COMPARE(model->rowCount(), 45);
        QVERIFY(model->item(44)->message.isSystem);

        // A change to a kept message replaces its row in place.
        irc.chat(kChannel)->messages.edit(1, [](ChatMessage &m) { m.isEdited = true; });
        // The changed message is told again under its old id. The persistent index still pointing
        // at row 1 shows that the row was updated where it is, not taken out and put in anew.
        irc.messageListeners.notify(irc.chat(kChannel)->messages[1]);
        QTRY_VERIFY(model->item(1)->message.isEdited);
        QCOMPARE(persistentB.row(), 1);
    }

    void groupsAndFoldsInEachFormat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("compact") << QStringLiteral("compact");
        QTest::newRow("plain") << QStringLiteral("plain");
        QTest::newRow("bubble") << QStringLiteral("bubble");
    }

    void groupsAndFoldsInEachFormat()
    {
        QFETCH(QString, format);
        auto state = makeState();
        // Set before the list exists, so its very first layouts are made in this format; a change
        // under a list already shown is covered by followsSettingsAndTheme.
        state->preferences().setString(QStringLiteral("message_format_channel"), format);
        IRCService &irc = state->irc();
        const QDateTime t0(QDate::currentDate(), QTime(9, 0));
        // Rows 0 to 2 are joins one second apart and rows 3 and 4 are messages. The last nick is
        // written "ana" on purpose: it has to count as the same sender as "Ana" whatever the case.
        seedChannel(
            irc, {sys(QStringLiteral("Ana"), QStringLiteral("se unió al canal"), t0),
                  sys(QStringLiteral("Pablo"), QStringLiteral("se unió al canal"), t0.addSecs(1)),
                  sys(QStringLiteral("Irene"), QStringLiteral("se unió al canal"), t0.addSecs(2)),
                  msg(QStringLiteral("Ana"), QStringLiteral("hola"), t0.addSecs(10)),
                  msg(QStringLiteral("ana"), QStringLiteral("qué tal"), t0.addSecs(20))});
        MessageListView list(*state, kChannel);
        list.resize(640, 480);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QCOMPARE(list.settings().channelFormat, MessageListSettings::formatFromText(format));

        MessageDelegate *d = list.delegate();
        MessageModel *model = list.model();
        // The first two joins are folded into the third, which counts the others.
        QCOMPARE(d->layoutFor(model->index(0))->height(), 0);
        QCOMPARE(d->layoutFor(model->index(1))->height(), 0);
        // The list's contains() compares whole entries, so the sentence must match to the letter,
        // including the two spaces after the name. Three joins less the one named leave the "2
        // usuarios más".
        const QStringList third = d->layoutFor(model->index(2))->texts();
        QVERIFY2(third.contains(QStringLiteral("Irene  y 2 usuarios más se unieron al canal")),
                 qPrintable(third.join(u'|')));
        // Today's separator sits above the first visible row's content (the first message).
        QVERIFY(d->layoutFor(model->index(0))->texts().isEmpty());
        // The separator is found in row 2, the fold line, because rows 0 and 1 have no height and
        // no texts and so could not show it.
        QVERIFY(third.contains(QStringLiteral("Hoy")));
        // Ana's second line continues her group: the compact and plain rows leave the name out,
        // the bubble row shows it on every message.
        const QStringList first = d->layoutFor(model->index(3))->texts();
        // The comparison is case-sensitive, which lets the test tell the two spellings apart: a
        // name in the second row can only be "ana". It must be there in the bubble format and
        // absent in the other two.
        const QStringList second = d->layoutFor(model->index(4))->texts();
        QVERIFY(first.contains(QStringLiteral("Ana")));
        QCOMPARE(second.contains(QStringLiteral("ana")), format == QLatin1String("bubble"));
        QVERIFY(second.contains(QStringLiteral("qué tal")));
    }

    void followsSettingsAndTheme()
    {
        auto state = makeState();
        IRCService &irc = state->irc();
        const QDateTime t0(QDate::currentDate(), QTime(9, 0));
        seedChannel(irc, {msg(QStringLiteral("Ana"), QStringLiteral("hola"), t0)});
        MessageListView list(*state, kChannel);
        list.resize(640, 480);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // A new preferences file leaves the format at its default, which is taken as the compact
        // one here. The number is kept instead of the layout because the change of format replaces
        // the layout.
        const int compactHeight = list.delegate()->layoutFor(list.model()->index(0))->height();
        state->preferences().setString(QStringLiteral("message_format_channel"),
                                       QStringLiteral("bubble"));
        // Compared at once, without polling: a preference has to reach the list's settings before
        // setString() returns. The same holds for the time setting and the theme below.
        QCOMPARE(list.settings().channelFormat, MessageFormat::bubble);
        QVERIFY(list.delegate()->layoutFor(list.model()->index(0))->height() != compactHeight);
        // Without the time setting no time is drawn.
        state->preferences().setBool(QStringLiteral("message_show_timestamp"), false);
        QVERIFY(!list.delegate()
                     ->layoutFor(list.model()->index(0))
                     ->texts()
                     .contains(QStringLiteral("09:00")));
        // The theme's background fills the list.
        state->theme().set(lightTheme());
        QCOMPARE(list.rowsView()->palette().color(QPalette::Base),
                 QColor::fromRgba(lightTheme().background));
    }

    void clicksOnNamesAndRows()
    {
        auto state = makeState();
        IRCService &irc = state->irc();
        const QDateTime t0(QDate::currentDate(), QTime(9, 0));
        seedChannel(irc, {msg(QStringLiteral("Marta"), QStringLiteral("hola"), t0)});
        MessageListView list(*state, kChannel);
        list.resize(600, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QSignalSpy options(&list, &MessageListView::userOptionsRequested);
        // The signal's message is kept by value, so its text can be checked after the event has
        // been handled. Using the list as the connection's context ends the connection together
        // with it.
        QList<ChatMessage> menu;
        QObject::connect(&list, &MessageListView::messageMenuRequested, &list,
                         [&](const ChatMessage &m, const QPoint &) { menu.append(m); });
        const QModelIndex index = list.model()->index(0);
        const MessageRowLayout *layout = list.delegate()->layoutFor(index);
        const QRect row = list.rowsView()->visualRect(index);
        // rectOfText() answers in the row's own coordinates; adding the row's top left corner
        // gives the viewport position the mouse event needs. The body position below is found in
        // the same way.
        const QPoint name =
            row.topLeft() + layout->rectOfText(QStringLiteral("Marta")).center().toPoint();
        QTest::mouseClick(list.rowsView()->viewport(), Qt::LeftButton, Qt::NoModifier, name);
        QCOMPARE(options.size(), 1);
        QCOMPARE(options.first().first().toString(), QStringLiteral("Marta"));
        // A click on the text is not a click on the name.
        const QPoint body =
            row.topLeft() + layout->rectOfText(QStringLiteral("hola")).center().toPoint();
        QTest::mouseClick(list.rowsView()->viewport(), Qt::LeftButton, Qt::NoModifier, body);
        QCOMPARE(options.size(), 1);
        // The context menu event is built by hand with its local and global positions, and
        // sendEvent() delivers it before returning. That is why the menu count can be checked on
        // the next line without waiting.
        QContextMenuEvent right(QContextMenuEvent::Mouse, body,
                                list.rowsView()->viewport()->mapToGlobal(body));
        QCoreApplication::sendEvent(list.rowsView()->viewport(), &right);
        QCOMPARE(menu.size(), 1);
        QCOMPARE(menu.first().message, QStringLiteral("hola"));
    }

    // The add-reaction control under a row: the small icon alone without reactions, a toggle
    // after the chips with them; none on system lines or with reactions switched off.
    void addReactionControl_data()
    {
        // Five columns: the first four set the case up, and `control` says whether the
        // add-reaction target must exist. Chips need no column of their own, since they are
        // expected exactly when withReactions is set, even with reactions switched off. Three
        // formats with three rows each and two single rows make eleven cases.
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("reactionsOn");
        QTest::addColumn<bool>("system");
        QTest::addColumn<bool>("withReactions");
        QTest::addColumn<bool>("control");
        for (const QString format :
             {QStringLiteral("compact"), QStringLiteral("plain"), QStringLiteral("bubble")}) {
            QTest::addRow("%s, plain line", qPrintable(format))
                << format << true << false << false << true;
            QTest::addRow("%s, with reactions", qPrintable(format))
                << format << true << false << true << true;
            QTest::addRow("%s, reactions off, chips stay", qPrintable(format))
                << format << false << false << true << false;
        }
        QTest::newRow("system line") << QStringLiteral("compact") << true << true << false << false;
        QTest::newRow("reactions off") << QStringLiteral("compact") << false << false << false
                                       << false;
    }
    void addReactionControl()
    {
        QFETCH(QString, format);
        QFETCH(bool, reactionsOn);
        QFETCH(bool, system);
        QFETCH(bool, withReactions);
        QFETCH(bool, control);
        auto state = makeState();
        state->preferences().setString(QStringLiteral("message_format_channel"), format);
        state->preferences().setBool(QStringLiteral("enable_reactions_v2"), reactionsOn);
        const QDateTime t0(QDate::currentDate(), QTime(9, 0));
        ChatMessage m = system ? sys(QStringLiteral("Ana"), QStringLiteral("se unió al canal"), t0)
                               : msg(QStringLiteral("Ana"), QStringLiteral("hola"), t0);
        // Only the user lists are filled in, not the counts in `reactions`, and this has to be
        // enough for chips to appear: one user for the flame and two for the thumb.
        if (withReactions)
            m.reactionUsers = {{QStringLiteral("🔥"), {QStringLiteral("Luis")}},
                               {QStringLiteral("👍"), {QStringLiteral("Luis"), QStringLiteral("Marta")}}};
        seedChannel(state->irc(), {m});
        MessageListView list(*state, kChannel);
        list.resize(800, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const QModelIndex index = list.model()->index(0);
        const MessageRowLayout *layout = list.delegate()->layoutFor(index);
        QVERIFY(layout);
        const MessageRowLayout::Target *add = nullptr;
        const MessageRowLayout::Target *chip = nullptr;
        // Both pointers lead into the layout's targets and hold while that layout does. With two
        // reactions `chip` ends up at the last one in the list, so the check below places the
        // toggle after the last chip and not just after the first.
        for (const MessageRowLayout::Target &t : layout->targets) {
            if (t.kind == MessageRowLayout::Target::addReaction)
                add = &t;
            if (t.kind == MessageRowLayout::Target::reaction)
                chip = &t;
        }
        QCOMPARE(add != nullptr, control);
        QCOMPARE(chip != nullptr, withReactions);
        if (add && chip) {
            QVERIFY(add->rect.left() >= chip->rect.right()); // the toggle follows the chips
        }
        // Chips and the control lie inside the row and over no text but their own label.
        const QRectF row(0, 0, list.delegate()->rowWidth(), layout->height());
        // Target and text rectangles are both relative to the row, so they can be compared
        // directly, and the row itself starts at 0,0.
        for (const MessageRowLayout::Target &t : layout->targets) {
            if (t.kind != MessageRowLayout::Target::reaction &&
                t.kind != MessageRowLayout::Target::addReaction)
                continue;
            QVERIFY2(row.contains(t.rect), qPrintable(t.value));
            for (const MessageRowLayout::Text &x : layout->texts_) {
                // A text is allowed in three cases: it does not meet the target, it lies wholly
                // inside as the target's own label, or it is the ☺ of the add control, whose text
                // box may be larger than the control's rectangle.
                const QRectF r(x.pos, x.size);
                QVERIFY2(!r.intersects(t.rect) || t.rect.contains(r) ||
                             (t.kind == MessageRowLayout::Target::addReaction &&
                              x.plain == QStringLiteral("☺")),
                         qPrintable(x.plain));
            }
        }
        // Cases without the control end here. The remaining ones are ordinary lines by Ana, so the
        // body "hola" that the next check looks up exists.
        if (!add)
            return;
        // The row's text keeps clear of the icon.
        QVERIFY(!add->rect.intersects(layout->rectOfText(QStringLiteral("hola"))));

        const QPoint at = list.rowsView()->visualRect(index).topLeft() + add->rect.center().toPoint();
        QTest::mouseClick(list.rowsView()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        // The panel is destroyed when it closes. QPointer then turns null by itself, so the wait
        // after the close button's click tests for real destruction, not only for a hidden panel,
        // and never reads a dead object.
        QPointer<ReactionPanel> panel = list.reactionPanel();
        QVERIFY(panel);
        QTRY_VERIFY(panel->isVisible());
        QStringList shown;
        // The buttons are gathered in the order the panel gives them, so the comparison below
        // checks the order of the emojis as well as the set.
        for (QToolButton *b : panel->emojiButtons()) {
            shown << b->text();
            QCOMPARE(b->accessibleName(), QStringLiteral("Reaccionar con ") + b->text());
        }
        QCOMPARE(shown, ReactionPanel::emojis());
        QCOMPARE(shown.size(), 8);
        QCOMPARE(panel->closeButton()->accessibleName(), QStringLiteral("Cerrar reacciones"));
        panel->closeButton()->click();
        QTRY_VERIFY(!panel);
        // Switched off while the row is shown: the control goes.
        state->preferences().setBool(QStringLiteral("enable_reactions_v2"), false);
        // The layout is fetched anew on each poll because the setting replaces it; `layout` and
        // `add` from above must not be used after the change. Both iterators have to come from the
        // same layout, which two calls for an unchanged row give.
        QTRY_VERIFY(std::none_of(
            list.delegate()->layoutFor(list.model()->index(0))->targets.begin(),
            list.delegate()->layoutFor(list.model()->index(0))->targets.end(),
            [](const MessageRowLayout::Target &t) {
                return t.kind == MessageRowLayout::Target::addReaction;
            }));
    }

    // Wrapped rows change height with the width: after each resize the rows on screen are
    // placed at their new heights, so no row's text is drawn over the next one's and no gap
    // opens between them.
    void rowsStayApartAtEveryWidth_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("compact") << QStringLiteral("compact");
        QTest::newRow("plain") << QStringLiteral("plain");
        QTest::newRow("bubble") << QStringLiteral("bubble");
    }

    void rowsStayApartAtEveryWidth()
    {
        QFETCH(QString, format);
        auto state = makeState();
        state->preferences().setString(QStringLiteral("message_format_channel"), format);
        const QDateTime t0(QDate::currentDate(), QTime(8, 0));
        QList<ChatMessage> wrapped;
        // Lengths repeat every five messages: 6, 12, 18, 24 and 30 words, so short and long rows
        // stand next to each other. Luis writes every third message and Ana the two after it,
        // which gives both single lines and groups. They are 400 seconds apart, from 8:00:00 to
        // 11:13:20.
        for (int i = 0; i < 30; ++i) {
            QString text = QStringLiteral("Mensaje %1:").arg(i);
            for (int w = 0; w < 6 + (i % 5) * 6; ++w)
                text += QStringLiteral(" palabra%1").arg(w);
            wrapped << msg(i % 3 ? QStringLiteral("Ana") : QStringLiteral("Luis"), text,
                           t0.addSecs(i * 400));
        }
        seedChannel(state->irc(), wrapped);
        MessageListView list(*state, kChannel);
        list.resize(900, 500);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        MessageRowsView *view = list.rowsView();

        QTRY_COMPARE(rowFault(list), QString());
        // Starting from 900, the list shrinks to 420, grows to 700 and shrinks again to 560, so
        // rows have to become taller as well as shorter. The width stays different from the last
        // one at each step, otherwise no new layout would be needed.
        for (int width : {420, 700, 560}) {
            list.resize(width, 500);
            QTRY_COMPARE(rowFault(list), QString());
            // Rows are laid out for the viewport's width, which can be less than the list's own
            // when the scroll bar takes its share.
            QCOMPARE(list.delegate()->rowWidth(), view->viewport()->width());
        }
    }

    // Opened at the newest end, the oldest rows hold only an estimate of their height; scrolled
    // into view they are placed again at their real height instead of overlapping the next.
    void rowsScrolledIntoViewTakeTheirHeight()
    {
        auto state = makeState();
        const QDateTime t0(QDate::currentDate(), QTime(8, 0));
        // The oldest message is made very unlike the others: sixty words that wrap over several
        // lines, followed by eighty short ones. An estimate that suits the short rows is then
        // clearly wrong for row 0.
        QString wrapped = QStringLiteral("Primero:");
        for (int w = 0; w < 60; ++w)
            wrapped += QStringLiteral(" palabra%1").arg(w);
        QList<ChatMessage> many{msg(QStringLiteral("Luis"), wrapped, t0)};
        for (int i = 0; i < 80; ++i)
            many << msg(QStringLiteral("Ana"), QStringLiteral("mensaje %1").arg(i),
                        t0.addSecs(60 + i * 10));
        seedChannel(state->irc(), many);
        MessageListView list(*state, kChannel);
        list.resize(600, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QScrollBar *bar = list.rowsView()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        // Reaching the maximum first shows that the list opened at its newest end, with row 0 out
        // of view. Without this wait the jump to 0 could be undone by the list still moving to the
        // bottom.
        QTRY_COMPARE(bar->value(), bar->maximum());
        bar->setValue(0);
        QTRY_COMPARE(rowFault(list), QString());
    }

    void displayChangesLayRowsOutAgain_data()
    {
        // `change` picks the branch in the test, and the other two columns say what the body must
        // be drawn with afterwards. The family is the one the system finds for the name asked for,
        // so "Courier New" is expected as Liberation Mono and "Times New Roman" as Liberation
        // Serif. The rows depend on those fonts being installed.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("family"); // the installed family the body draws in
        QTest::addColumn<int>("px");         // the body's pixel size
        QTest::newRow("family") << QStringLiteral("family") << QStringLiteral("Liberation Mono")
                                << 15;
        QTest::newRow("size") << QStringLiteral("size") << QStringLiteral("Roboto") << 24;
        // The default size is 15 pixels, and 15 × 1.6 = 24, the same result as setting the size to
        // 24 directly.
        QTest::newRow("desktop scale") << QStringLiteral("scale") << QStringLiteral("Roboto") << 24;
        // The test asks for a factor of 9. It is held to 2.4, so the body becomes 15 × 2.4 = 36
        // pixels and not 135.
        QTest::newRow("desktop scale kept to 2.4")
            << QStringLiteral("huge scale") << QStringLiteral("Roboto") << 36;
        QTest::newRow("key written elsewhere")
            << QStringLiteral("store") << QStringLiteral("Liberation Serif") << 15;
    }

    void displayChangesLayRowsOutAgain()
    {
        QFETCH(QString, change);
        QFETCH(QString, family);
        QFETCH(int, px);
        auto state = makeState();
        const QDateTime t0(QDate::currentDate(), QTime(8, 0));
        QList<ChatMessage> wrapped;
        for (int i = 0; i < 30; ++i) {
            QString text = QStringLiteral("Mensaje %1:").arg(i);
            for (int w = 0; w < 6 + (i % 5) * 6; ++w)
                text += QStringLiteral(" palabra%1").arg(w);
            wrapped << msg(i % 3 ? QStringLiteral("Ana") : QStringLiteral("Luis"), text,
                           t0.addSecs(i * 400));
        }
        seedChannel(state->irc(), wrapped);
        MessageListView list(*state, kChannel);
        list.resize(800, 1000); // room for two rows at the largest scale
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QTRY_COMPARE(rowFault(list), QString());
        // The colon belongs to the search text: it keeps "Mensaje 2:" and "Mensaje 29:" apart.
        // Number 29 is the newest row and, with 29 % 5 = 4, one of the longest at 30 words.
        const MessageRowLayout::Text *before = bodyText(list, QStringLiteral("Mensaje 29:"));
        QVERIFY(before);
        // QFontInfo reports the font really used for drawing, while the QFont itself would only
        // repeat the name that was asked for.
        QCOMPARE(QFontInfo(before->layout->font()).family(), QStringLiteral("Roboto"));
        // Copied now, because `before` points into a layout that the change is about to replace.
        const QSizeF sizeBefore = before->size;

        // Four branches go through the appearance state. The last one writes the channel font key
        // straight into the preferences, so the rows must also follow a change that did not come
        // through the display settings' own setter.
        AppearanceState &appearance = AppearanceState::of(*state);
        if (change == QLatin1String("family"))
            appearance.display().setChannelFontFamily(QStringLiteral("Courier New"));
        else if (change == QLatin1String("size"))
            appearance.display().setChannelFontSize(24);
        else if (change == QLatin1String("scale"))
            appearance.desktopTextScale().setFactor(1.6);
        else if (change == QLatin1String("huge scale"))
            appearance.desktopTextScale().setFactor(9);
        else
            state->preferences().setString(
                QLatin1String(DisplaySettingsNotifier::kChannelFontFamily),
                QStringLiteral("Times New Roman"));

        QTRY_COMPARE(rowFault(list), QString());
        const MessageRowLayout::Text *after = bodyText(list, QStringLiteral("Mensaje 29:"));
        QVERIFY(after);
        QCOMPARE(QFontInfo(after->layout->font()).family(), family);
        QCOMPARE(after->layout->font().pixelSize(), px);
        QVERIFY2(after->size != sizeBefore, "the body kept its old geometry");
        // A private conversation keeps its own family and size.
        QCOMPARE(list.settings().privateFontFamily, QStringLiteral("Roboto"));
        // The setting stays at 15 in the scale cases too: the desktop's factor is applied when
        // rows are laid out and is not written into the sizes kept in the settings.
        QCOMPARE(list.settings().privateFontSize, 15.0);
    }

    void rowsTakePublishedColours_data()
    {
        QTest::addColumn<qint64>("published");
        QTest::addColumn<quint32>("shown");
        // The value travels as a signed 64-bit number because an opaque colour such as 0xFFFF80AB,
        // 4294934699 in decimal, does not fit in a signed 32-bit one. A small number such as 3 is
        // taken as a place in the palette instead.
        QTest::newRow("opaque colour") << qint64(0xFFFF80AB) << 0xFFFF80ABu;
        QTest::newRow("palette index") << qint64(3) << NickColors::palette()[3];
    }

    // Another user's published colour reaches their rows once the style answer arrives.
    void rowsTakePublishedColours()
    {
        QFETCH(qint64, published);
        QFETCH(quint32, shown);
        // Declared before the state so that it is destroyed after it: the state's web requests
        // have somewhere to go for as long as the state lives. It must also be listening before
        // its base URL is handed to makeState().
        LocalHttpPeer web;
        QVERIFY(web.listen());
        LocalHttpPeer::Response answer;
        answer.body = QStringLiteral(R"({"Ana":{"aura":"fire","color":%1}})")
                          .arg(published)
                          .toUtf8();
        web.setResponse(QStringLiteral("/api/nick_style.php"), answer);

        auto state = makeState(systemClock(), web.baseUrl().toString());
        const QDateTime t0(QDate::currentDate(), QTime(8, 0));
        seedChannel(state->irc(),
                    {msg(QStringLiteral("Ana"), QStringLiteral("hola"), t0),
                     msg(QStringLiteral("Marta"), QStringLiteral("buenas"), t0.addSecs(60))});
        MessageListView list(*state, kChannel);
        list.resize(600, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // Returns the colour of the first row that draws the nick as a text, or 0 when none does.
        // The 0 simply fails the comparison, so polling goes on until the name is drawn.
        auto nameColour = [&](const QString &nick) -> quint32 {
            for (int r = 0; r < list.model()->rowCount(); ++r) {
                const MessageRowLayout *l = list.delegate()->layoutFor(list.model()->index(r));
                if (l && l->colorOfText(nick).isValid())
                    return l->colorOfText(nick).rgba();
            }
            return 0;
        };
        // Rows adjust a name's colour to be readable on the theme's background, so each expected
        // value is passed through the same readableOn() with the same background. Comparing with
        // the raw colour could fail for a correct row.
        const quint32 background = MessageRowTheme::from(state->theme().value()).background;
        const quint32 hashed =
            MessageRows::readableOn(NickColors::hashedNickColor(u"Ana"), background);
        QTRY_COMPARE(nameColour(QStringLiteral("Ana")), hashed);
        const quint32 marta = nameColour(QStringLiteral("Marta")); // an operator: gold

        // The answer comes later over HTTP, so the new colour is polled for. Marta is not in the
        // answer and must keep the colour noted before the request.
        state->avatars().styles().queueFetch(QStringLiteral("Ana"));
        QTRY_COMPARE(nameColour(QStringLiteral("Ana")), MessageRows::readableOn(shown, background));
        QCOMPARE(nameColour(QStringLiteral("Marta")), marta);
        QCOMPARE(rowFault(list), QString());
    }

    // A nick's published letter colours colour its name letter by letter, round again when the
    // nick is longer.
    void namesTakePublishedLetters()
    {
        LocalHttpPeer web;
        QVERIFY(web.listen());
        LocalHttpPeer::Response answer;
        // The two numbers are opaque colours in decimal: 4294901760 is 0xFFFF0000, red, and
        // 4278255360 is 0xFF00FF00, green.
        answer.body = R"({"Ana":{"aura":"none","letters":[4294901760,4278255360]}})";
        web.setResponse(QStringLiteral("/api/nick_style.php"), answer);

        auto state = makeState(systemClock(), web.baseUrl().toString());
        const QDateTime t0(QDate::currentDate(), QTime(8, 0));
        seedChannel(state->irc(),
                    {msg(QStringLiteral("Ana"), QStringLiteral("hola"), t0),
                     msg(QStringLiteral("Marta"), QStringLiteral("buenas"), t0.addSecs(60))});
        MessageListView list(*state, kChannel);
        list.resize(600, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // Gives the letter colours from the first row that has some for this nick, or an empty
        // list while no row has.
        auto letters = [&](const QString &nick) {
            for (int r = 0; r < list.model()->rowCount(); ++r) {
                const MessageRowLayout *l = list.delegate()->layoutFor(list.model()->index(r));
                if (l && !l->letterColoursOfText(nick).isEmpty())
                    return l->letterColoursOfText(nick);
            }
            return QList<QColor>();
        };
        QTRY_COMPARE(letters(QStringLiteral("Ana")).size(), 1); // one colour for the whole name
        state->avatars().styles().queueFetch(QStringLiteral("Ana"));
        QTRY_COMPARE(letters(QStringLiteral("Ana")).size(), 3);
        const quint32 background = MessageRowTheme::from(state->theme().value()).background;
        const QList<QColor> shown = letters(QStringLiteral("Ana"));
        QCOMPARE(shown[0].rgba(), MessageRows::readableOn(0xFFFF0000, background));
        QCOMPARE(shown[1].rgba(), MessageRows::readableOn(0xFF00FF00, background));
        // Three letters share two colours, so the third letter takes number 2 % 2 = 0, the first
        // colour again: red, green, red.
        QCOMPARE(shown[2], shown[0]);
        QCOMPARE(rowFault(list), QString());
    }

    void staysAtTheBottomUnlessScrolledUp()
    {
        auto state = makeState();
        IRCService &irc = state->irc();
        const QDateTime t0(QDate::currentDate(), QTime(8, 0));
        QList<ChatMessage> many;
        // The last of these is at 199 × 30 = 5970 seconds after 8:00. The lines added later start
        // at 7001 seconds, so they belong at the end of the conversation.
        for (int i = 0; i < 200; ++i)
            many << msg(i % 2 ? QStringLiteral("Ana") : QStringLiteral("Luis"),
                        QStringLiteral("mensaje %1").arg(i), t0.addSecs(i * 30));
        seedChannel(irc, many);
        MessageListView list(*state, kChannel);
        list.resize(600, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QScrollBar *bar = list.rowsView()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());

        // Does what the service does for a new message: stores it in the channel, then tells the
        // listeners. The number goes into both text and time, which keeps the ids apart.
        auto add = [&](int i) {
            ChatMessage m = msg(QStringLiteral("Irene"), QStringLiteral("nuevo %1").arg(i),
                                t0.addSecs(7000 + i));
            irc.chat(kChannel)->addMessage(m);
            irc.messageListeners.notify(m);
        };
        add(1);
        QTRY_COMPARE(list.model()->rowCount(), 201);
        QTRY_COMPARE(bar->value(), bar->maximum());
        // Scrolled up, the list stays where the user is: the row at the top stays there (the
        // scroll value itself may move as estimated heights above it become real ones).
        bar->setValue(bar->maximum() / 2);
        QListView *rows = list.rowsView();
        // A point at the very top of the viewport tells which row the user sees first. The row may
        // not be placed there right after the jump, hence the wait before its index is read.
        const QPoint probe(rows->viewport()->width() / 2, 0);
        QTRY_VERIFY(rows->indexAt(probe).isValid());
        // A persistent index keeps to the same message while a row is added, so its number and
        // pixel position can be compared before and after.
        const QPersistentModelIndex top = rows->indexAt(probe);
        const int topY = rows->visualRect(top).top();
        add(2);
        QTRY_COMPARE(list.model()->rowCount(), 202);
        // A movement that must not happen cannot be polled for, so the test gives a late scroll 50
        // ms to show itself before it checks the position.
        QTest::qWait(50);
        QCOMPARE(rows->indexAt(probe).row(), top.row());
        QCOMPARE(rows->visualRect(top).top(), topY);
        QVERIFY(bar->value() < bar->maximum() - 4);
    }

    void ownLinesBringTheNewestEndIntoView_data()
    {
        // Our own nick is Nacho here. The only case that must leave the list where it is has
        // another user's line arriving while the list is scrolled up.
        QTest::addColumn<QString>("sender"); // of the new line
        QTest::addColumn<bool>("join");      // the new line is a join folding into the last
        QTest::addColumn<bool>("scrolledUp");
        QTest::addColumn<bool>("atNewestAfter");
        QTest::newRow("own line while scrolled up") << "Nacho" << false << true << true;
        QTest::newRow("own rejoin while scrolled up") << "Nacho" << true << true << true;
        QTest::newRow("another's line while scrolled up") << "Ana" << false << true << false;
        QTest::newRow("another's line at the newest end") << "Ana" << false << false << true;
        QTest::newRow("another's join folding at the newest end") << "Ana" << true << false << true;
    }
    void ownLinesBringTheNewestEndIntoView()
    {
        QFETCH(QString, sender);
        QFETCH(bool, join);
        QFETCH(bool, scrolledUp);
        QFETCH(bool, atNewestAfter);
        auto state = makeState();
        // The list can only know which lines are ours once the service is registered under a nick,
        // so the test connects to a scripted peer first. Both steps must give an empty error text.
        ScriptedIrcPeer peer;
        QVERIFY(peer.listen());
        peer.autoRegister();
        QCOMPARE(run(state->irc().connect(QStringLiteral("127.0.0.1"), QStringLiteral("Nacho"),
                                          peer.port(), false)),
                 QString());
        QCOMPARE(run(state->irc().waitForRegistration()), QString());
        const QDateTime t0(QDate::currentDate(), QTime(8, 0));
        QList<ChatMessage> many;
        // Nacho and Ana take turns, and the last of the 200 lines is Ana's because 199 is odd. An
        // own line is therefore not already at the end before the new one comes.
        for (int i = 0; i < 200; ++i)
            many << msg(i % 2 ? QStringLiteral("Ana") : QStringLiteral("Nacho"),
                        QStringLiteral("mensaje %1").arg(i), t0.addSecs(i * 30));
        const QString joined = QStringLiteral("→ se unió al canal");
        // Eva's join gives the new join something to fold with. Each remains a row in the model
        // even when folded, so the count goes from 201 to 202 here and from 200 to 201 without a
        // join.
        if (join)
            many << sys(QStringLiteral("Eva"), joined, t0.addSecs(8000));
        MessageListView list(*state);
        list.resize(600, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.showConversation(kChannel, many);
        QScrollBar *bar = list.rowsView()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        QTRY_COMPARE(bar->value(), bar->maximum());
        if (scrolledUp)
            bar->setValue(bar->maximum() / 2);
        const int where = bar->value();

        // The whole conversation is handed in again with one line more, so the list has to find
        // out for itself what is new and whose it is.
        many << (join ? sys(sender, joined, t0.addSecs(9000))
                      : msg(sender, QStringLiteral("una línea nueva"), t0.addSecs(9000)));
        list.showConversation(kChannel, many);
        QCOMPARE(list.model()->rowCount(), join ? 202 : 201);
        // Being at the newest end may take some turns of the event loop and is polled for. Staying
        // put is checked after a pause instead, as a poll would succeed before any movement had
        // time to happen.
        if (atNewestAfter) {
            QTRY_COMPARE(bar->value(), bar->maximum());
        } else {
            QTest::qWait(50);
            QCOMPARE(bar->value(), where);
        }
    }

    void followsAConversationHandedIn()
    {
        auto state = makeState();
        const QDateTime t0(QDate::currentDate(), QTime(8, 0));
        QList<ChatMessage> many;
        for (int i = 0; i < 200; ++i)
            many << msg(QStringLiteral("Ana"), QStringLiteral("mensaje %1").arg(i),
                        t0.addSecs(i * 30));
        MessageListView list(*state);
        // Each report is a pair of offset and range, with the offset counted from the newest end:
        // 0 at the bottom and the full range at the top. The connection is made before the
        // conversation is shown so that the first reports are recorded too.
        QList<std::pair<double, double>> reports;
        connect(&list, &MessageListView::scrolled, this, [&](double offset, double range) {
            reports.append({offset, range});
        });
        list.resize(600, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.showConversation(kChannel, many);
        QScrollBar *bar = list.rowsView()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        // In the checks below, every report so far must stay more than the older-history margin
        // away from the far end, since a brief visit there would look like a user asking for older
        // messages. A range of 0 is accepted, because then there is nothing to scroll.
        QTRY_VERIFY(!reports.isEmpty());
        // Opening a conversation lands at its newest end: never a trip to the oldest one.
        for (const auto &[offset, range] : reports)
            QVERIFY2(offset < range - NewMessageTracker::kOlderHistoryMargin || range == 0,
                     qPrintable(QStringLiteral("%1 of %2").arg(offset).arg(range)));
        QCOMPARE(reports.last().first, 0.0);

        // The service's own lines do not mix in; a later list of the same conversation adds
        // its row without a reset.
        ChatMessage fromService =
            msg(QStringLiteral("Luis"), QStringLiteral("otro"), t0.addSecs(9000));
        state->irc().messageListeners.notify(fromService);
        QCoreApplication::processEvents();
        QCOMPARE(list.model()->rowCount(), 200);
        // Watches from here on, so the reset that may come with the first filling is not counted,
        // only one caused by the added line.
        QSignalSpy reset(list.model(), &QAbstractItemModel::modelReset);
        many << msg(QStringLiteral("Irene"), QStringLiteral("nuevo"), t0.addSecs(8000));
        list.showConversation(kChannel, many);
        QCOMPARE(list.model()->rowCount(), 201);
        QCOMPARE(reset.count(), 0);

        // Scrolled to the top: the report says so.
        QTRY_COMPARE(bar->value(), bar->maximum());
        // Reports still on their way from the added row are let through before the list is
        // cleared. One arriving later would be mistaken for the answer to the scroll.
        QTest::qWait(50);
        reports.clear();
        bar->setValue(0);
        // Rows that come into view by estimate are placed again at their height: the report
        // follows the range that gives.
        QTRY_VERIFY(!reports.isEmpty());
        // The maximum is read again on each poll, because it changes while rows get their real
        // heights. The last report has to agree with the range as it finally stands.
        QTRY_COMPARE(reports.last().first, double(bar->maximum()));
        QCOMPARE(reports.last().second, double(bar->maximum()));
        QCOMPARE(bar->value(), 0);
    }

    void snapshotsOfABusyConversation_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("light");
        // Gives six cases with names such as "compact-dark" and "bubble-light".
        for (const char *f : {"compact", "plain", "bubble"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1-dark").arg(QLatin1String(f))))
                << QString::fromLatin1(f) << false;
            QTest::newRow(qPrintable(QStringLiteral("%1-light").arg(QLatin1String(f))))
                << QString::fromLatin1(f) << true;
        }
    }

    void snapshotsOfABusyConversation()
    {
        QFETCH(QString, format);
        QFETCH(bool, light);
        auto state = makeState();
        const ColorTheme fallback = light ? lightTheme() : darkTheme();
        // A theme registered under the same name is preferred, and the one built in this test is
        // only used when the lookup finds none. The theme then goes to two places: the
        // application's widgets through UiTheme, and the state from which the rows take their
        // colours.
        const ColorTheme theme = UiTheme::themeNamed(fallback.name).value_or(fallback);
        UiTheme::apply(theme);
        state->theme().set(theme);
        state->preferences().setString(QStringLiteral("message_format_channel"), format);
        IRCService &irc = state->irc();
        // Connected as "Nacho", so our own lines are drawn as ours.
        ScriptedIrcPeer peer;
        QVERIFY(peer.listen());
        peer.autoRegister();
        QCOMPARE(run(irc.connect(QStringLiteral("127.0.0.1"), QStringLiteral("Nacho"), peer.port(),
                                 false)),
                 QString());
        QCOMPARE(run(irc.waitForRegistration()), QString());
        // The nick passed here must be the one used to connect above; the conversation puts it
        // both on our own lines and inside Ana's question to us.
        seedChannel(irc, busyConversation(QStringLiteral("Nacho")));
        MessageListView list(*state, kChannel);
        list.resize(760, 1280);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QCoreApplication::processEvents();
        // The file name carries format and theme, for example "message_list_bubble_dark". The test
        // only asks that a picture was written and does not compare it with an earlier one, so a
        // change in looks has to be judged by eye.
        const QString path = saveSnapshot(
            &list, QStringLiteral("message_list_%1_%2")
                       .arg(format, light ? QStringLiteral("light") : QStringLiteral("dark")));
        QVERIFY(!path.isEmpty());
    }
};

// Creates the main() that runs the slots with a QApplication, which widgets need. The include
// after it brings in the generated meta-object code, required here because the class with Q_OBJECT
// is declared in a source file and not in a header.
QTEST_MAIN(TestMessageListView)
#include "tst_message_list_view.moc"
