// The conversation sidebar's sections, order and row states.
#include "state/chat/sidebar_model.h"

#include <QTest>

namespace {

// Headers as "[LABEL]", rows as their name, actions as "<label>", gaps and rooms left out.
QStringList shown(const QList<SidebarEntry> &entries)
{
    QStringList out;
    for (const SidebarEntry &e : entries) {
        switch (e.kind) {
        case SidebarEntry::Kind::header:
            out.append(u'[' + e.label + u']');
            break;
        case SidebarEntry::Kind::row:
            out.append(e.name);
            break;
        case SidebarEntry::Kind::closeAllChannels:
        case SidebarEntry::Kind::closeAllPrivates:
            out.append(u'<' + e.label + u'>');
            break;
        default:
            break;
        }
    }
    return out;
}

const SidebarEntry *row(const QList<SidebarEntry> &entries, const QString &name)
{
    for (const SidebarEntry &e : entries) {
        if (e.kind == SidebarEntry::Kind::row && e.name == name)
            return &e;
    }
    return nullptr;
}

Timestamp at(int hour, int minute)
{
    return Timestamp::fromMillis((hour * 60 + minute) * 60'000LL);
}

} // namespace

class TestSidebarModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void emptyShowsOnlyThePrivateHeader()
    {
        SidebarInput in;
        QCOMPARE(shown(buildSidebar(in)), QStringList{"[MENSAJES PRIVADOS]"});
        in.recents = {QStringLiteral("#vieja")};
        QCOMPARE(shown(buildSidebar(in)),
                 (QStringList{"[MENSAJES PRIVADOS]", "[RECIENTES]", "#vieja"}));
    }

    void sections()
    {
        SidebarInput in;
        in.conversations = {"#a", "#b", "ana", "beto", "carla", "#lola"};
        in.ownNick = QStringLiteral("Lola");
        in.favourites = {"#b", "beto", "carla"};
        in.archived = {"carla"};
        in.recents = {"#a", "#vieja", "ana"};
        QCOMPARE(shown(buildSidebar(in)),
                 (QStringList{"[FAVORITOS]", "#b", "beto", "[CANALES]", "#a",
                              "<Cerrar todos los canales>", "[MENSAJES PRIVADOS]", "ana",
                              "[PRIVADOS ARCHIVADOS]", "carla", "<Cerrar todos los privados>",
                              "[RECIENTES]", "#vieja"}));
    }

    void rowStates()
    {
        SidebarInput in;
        in.conversations = {"#parlanet", "#Sala", "ana"};
        in.openConversation = QStringLiteral("#sala");
        in.unread = {{"ana", 3}, {"#parlanet", 120}};
        in.favourites = {"ana"};
        const QList<SidebarEntry> entries = buildSidebar(in);
        const SidebarEntry *sala = row(entries, "#Sala");
        QVERIFY(sala && sala->selected && !sala->isPrivate && !sala->officialBadge);
        const SidebarEntry *official = row(entries, "#parlanet");
        QVERIFY(official && official->officialBadge && official->unread == 120);
        QCOMPARE(unreadBadgeText(official->unread), QStringLiteral("99+"));
        const SidebarEntry *ana = row(entries, "ana");
        QVERIFY(ana && ana->isPrivate && ana->starred && ana->unread == 3);
        // The only favourite: nothing to reorder it with.
        QVERIFY(!ana->draggable);
        QVERIFY(sala->draggable);
    }

    void rowsShowTheServersSpelling_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("spelling"); // empty: none known
        QTest::addColumn<QString>("title");
        QTest::newRow("private as the server spelled it") << "bruno"
                                                          << "Bruno"
                                                          << "Bruno";
        QTest::newRow("private without a known spelling") << "bruno"
                                                          << ""
                                                          << "bruno";
        QTest::newRow("channel") << "#sala"
                                 << "#Sala"
                                 << "#Sala";
    }
    void rowsShowTheServersSpelling()
    {
        QFETCH(QString, key);
        QFETCH(QString, spelling);
        QFETCH(QString, title);
        SidebarInput in;
        in.conversations = {key};
        in.openConversation = key;
        if (!spelling.isEmpty())
            in.shownNames.insert(key, spelling);
        const QList<SidebarEntry> entries = buildSidebar(in);
        const SidebarEntry *e = row(entries, key);
        QVERIFY(e);
        QCOMPARE(e->title, title);
        QVERIFY(e->selected);
    }

    void orderByDragThenActivity()
    {
        const QHash<QString, Timestamp> activity{{"#a", at(10, 0)}, {"#b", at(10, 5)}};
        QCOMPARE(sidebarSorted({"#a", "#b", "#c"}, {}, activity), (QStringList{"#b", "#a", "#c"}));
        QCOMPARE(sidebarSorted({"#a", "#b", "#c", "#d"}, {"#c", "#a"}, activity),
                 (QStringList{"#c", "#a", "#b", "#d"}));
        // Held under the pointer: the shown order stays though "#b" is newer; a name that was
        // not shown goes after the held ones; the drag order still comes first.
        QCOMPARE(sidebarSorted({"#a", "#b", "#c"}, {}, activity, {"#a", "#c", "#b"}),
                 (QStringList{"#a", "#c", "#b"}));
        QCOMPARE(sidebarSorted({"#a", "#b", "#c", "#d"}, {}, activity, {"#c", "#a"}),
                 (QStringList{"#c", "#a", "#b", "#d"}));
        QCOMPARE(sidebarSorted({"#a", "#b", "#c"}, {"#b"}, activity, {"#c", "#a"}),
                 (QStringList{"#b", "#c", "#a"}));
    }

    void ownNickPseudoChannel()
    {
        QVERIFY(isOwnNickPseudoChannel(QStringLiteral("#Lola"), QStringLiteral("lola")));
        QVERIFY(isOwnNickPseudoChannel(QStringLiteral("##lola"), QStringLiteral("Lola")));
        QVERIFY(!isOwnNickPseudoChannel(QStringLiteral("#lolas"), QStringLiteral("lola")));
        QVERIFY(!isOwnNickPseudoChannel(QStringLiteral("#lola"), QString()));
    }

    void highlight_data()
    {
        QTest::addColumn<bool>("isPrivate");
        QTest::addColumn<bool>("archived");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<int>("unread");
        QTest::addColumn<double>("background");
        QTest::addColumn<int>("border");
        QTest::addColumn<double>("borderAlpha");
        QTest::newRow("selected channel") << false << false << true << 0 << 0.30 << 2 << 1.0;
        QTest::newRow("selected private") << true << false << true << 4 << 0.20 << 2 << 1.0;
        QTest::newRow("channel") << false << false << false << 5 << 0.0 << 0 << 0.0;
        QTest::newRow("private") << true << false << false << 0 << 0.05 << 1 << 0.30;
        QTest::newRow("archived") << true << true << false << 0 << 0.08 << 1 << 0.30;
        QTest::newRow("private unread") << true << false << false << 2 << 0.15 << 2 << 0.60;
        QTest::newRow("archived unread") << true << true << false << 2 << 0.18 << 2 << 0.60;
    }
    void highlight()
    {
        QFETCH(bool, isPrivate);
        QFETCH(bool, archived);
        QFETCH(bool, selected);
        QFETCH(int, unread);
        QFETCH(double, background);
        QFETCH(int, border);
        QFETCH(double, borderAlpha);
        QCOMPARE(conversationRowHighlight(isPrivate, archived, selected, unread),
                 (ConversationRowHighlight{background, border, borderAlpha}));
    }

    void badgeText()
    {
        QCOMPARE(unreadBadgeText(0), QString());
        QCOMPARE(unreadBadgeText(11), QStringLiteral("11"));
        QCOMPARE(unreadBadgeText(99), QStringLiteral("99"));
        QCOMPARE(unreadBadgeText(100), QStringLiteral("99+"));
    }
};

QTEST_GUILESS_MAIN(TestSidebarModel)
#include "tst_sidebar_model.moc"
