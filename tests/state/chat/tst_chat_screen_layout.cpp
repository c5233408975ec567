// The chat screen's arrangement: column widths, body and chat area states, badge, title, scale.
#include "state/chat/chat_screen_layout.h"

#include <QTest>

namespace {

// Every character 7 wide, badges 5.
double fixedMeasure(const QString &text, WidthStyle style)
{
    // Fixed widths replace font metrics, so expected sizes can be worked out by hand on any
    // machine: "ana" is 21 wide as a name and "PRIV" is 20 as a badge.
    return text.size() * (style == WidthStyle::badge ? 5.0 : 7.0);
}

} // namespace

class TestChatScreenLayout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void clampNeverFails()
    {
        // The bounds are crossed here, lower 210 above upper 200, and the upper one wins.
        // std::clamp has undefined behaviour in that case, so it cannot simply take this
        // function's place.
        QCOMPARE(clampWidth(300, 210, 200), 200.0);
        QCOMPARE(clampWidth(100, 150, 400), 150.0);
        QCOMPARE(clampWidth(500, 150, 400), 400.0);
    }

    void initialWidths_data()
    {
        QTest::addColumn<double>("window");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("right");
        // The first two rows sit on either side of a step: 599 still gets the smallest pair, while
        // 600 itself already belongs to the next one.
        QTest::newRow("599") << 599.0 << 180.0 << 280.0;
        QTest::newRow("600") << 600.0 << 200.0 << 300.0;
        QTest::newRow("900") << 900.0 << 220.0 << 330.0;
        QTest::newRow("1200") << 1200.0 << 250.0 << 360.0;
    }
    void initialWidths()
    {
        QFETCH(double, window);
        QFETCH(double, left);
        QFETCH(double, right);
        QCOMPARE(initialPanelWidths(window), (PanelWidths{left, right}));
    }

    // The wanted width is the text plus fixed allowances, held between 210 and an upper bound u
    // that depends on the screen. For 640 a share of 0.28 would be 179.2, yet the bound expected
    // there is 200.
    void sidebarWidth()
    {
        // "#parlanet" alone: name + "Canal Oficial" badge + 16 + 12 + 26 + 152, within 210..u.
        const ColumnWidth only = sidebarColumnWidth(1920, false, 0, {"#parlanet"}, fixedMeasure);
        QVERIFY(only.computed);
        // This adds up to 63 + 65 + 16 + 12 + 26 + 152 = 334. It lies inside the bounds, as 0.28
        // of 1920 is 537.6 and the cap of 380 applies, so the sum comes back unchanged.
        QCOMPARE(only.width, 9 * 7.0 + 13 * 5.0 + 16 + 12 + 26 + 152);
        // A private name carries the "PRIV" badge allowance.
        QCOMPARE(sidebarColumnWidth(1920, false, 0, {"ana"}, fixedMeasure).width,
                 std::max(210.0, 3 * 7.0 + 4 * 5.0 + 4 + 12 + 26 + 152));
        // Long names stop at 0.28 of the screen, at most 380.
        const QStringList longName{QString(60, u'x').prepend(u'#')};
        // The name has 61 characters, 427 wide before any allowance, so it exceeds both caps: 0.28
        // of 1000 gives 280, and 0.28 of 3000 would give 840, which 380 cuts.
        QCOMPARE(sidebarColumnWidth(1000, false, 0, longName, fixedMeasure).width, 280.0);
        QCOMPARE(sidebarColumnWidth(3000, false, 0, longName, fixedMeasure).width, 380.0);
        // A narrow window: the upper bound (200) wins over the lower one (210).
        QCOMPARE(sidebarColumnWidth(640, false, 0, {"#a"}, fixedMeasure).width, 200.0);
        // By hand: kept within 150..u, and nothing is computed.
        const ColumnWidth hand = sidebarColumnWidth(1920, true, 400, {"#a"}, fixedMeasure);
        QVERIFY(!hand.computed);
        QCOMPARE(hand.width, 380.0);
        // Dragging has its own range of 150 to 400: 220 + 500 is cut to 400 and 220 - 500 is
        // raised to 150. A dragged 400 can still be shown as 380, as the hand-set case above does.
        QCOMPARE(sidebarWidthAfterDrag(220, 500), 400.0);
        QCOMPARE(sidebarWidthAfterDrag(220, -500), 150.0);
    }

    void userListWidth()
    {
        const QList<std::pair<QString, QString>> members{{"ana", "@"}, {"beto", ""}};
        // The widest row decides, and that is not the longest name: the sign adds 5 + 8 to "ana",
        // for 243 in all, while the extra letter of "beto" adds just 7.
        QCOMPARE(userListColumnWidth(1920, false, 0, members, fixedMeasure).width,
                 3 * 7.0 + 5 + 8 + 209);
        // One letter without a sign needs 7 + 209 = 216, below the minimum of 230. The 700-wide
        // screen shows the opposite case, an upper bound of 220 that wins over that minimum.
        QCOMPARE(userListColumnWidth(1920, false, 0, {{"a", ""}}, fixedMeasure).width, 230.0);
        QCOMPARE(userListColumnWidth(700, false, 0, members, fixedMeasure).width, 220.0);
        QCOMPARE(userListColumnWidth(1920, true, 520, members, fixedMeasure).width, 420.0);
        // Dragging left widens the member column.
        QCOMPARE(userListWidthAfterDrag(290, -40), 330.0);
        QCOMPARE(userListWidthAfterDrag(290, -1000), 520.0);
    }

    // Switching conversations or nicks does not move a computed column; a new window width or
    // a width set by hand does.
    void steadyColumnWidths()
    {
        // The calls share this one object, so their order matters: the outcome of a step depends
        // on the width and window kept from the step before. The flag in the braces says whether
        // the width was computed or set by hand.
        SteadyColumnWidth steady;
        QCOMPARE(steady.settle({300, true}, 1280), 300.0);
        QCOMPARE(steady.settle({260, true}, 1280), 300.0);  // narrower content: stays
        QCOMPARE(steady.settle({320, true}, 1280), 320.0);  // wider content: grows once
        QCOMPARE(steady.settle({260, true}, 1000), 260.0);  // another window width
        QCOMPARE(steady.settle({200, false}, 1000), 200.0); // by hand
    }

    // On a narrow window the side columns give way first, down to their floor.
    void sideColumnsYield_data()
    {
        QTest::addColumn<double>("screen");
        QTest::addColumn<double>("sidebar");      // 0: hidden
        QTest::addColumn<double>("members");      // 0: hidden
        QTest::addColumn<double>("sidebarFloor"); // 0: the default one
        QTest::addColumn<double>("sidebarShown");
        QTest::addColumn<double>("membersShown");
        // The side columns may take what is left after 440 for the chat and 12 for the separators:
        // 1280 - 452 = 828, more than the 567 asked for, so nothing shrinks.
        QTest::newRow("room enough") << 1280.0 << 267.0 << 300.0 << 0.0 << 267.0 << 300.0;
        // 900 - 440 - 12 = 448 for both: 48 over the two floors of 200, shared 24:40.
        QTest::newRow("900 wide") << 900.0 << 224.0 << 240.0 << 0.0 << 200.0 + 24 * 48.0 / 64
                                  << 200.0 + 40 * 48.0 / 64;
        // Here 800 - 452 leaves 348, less than the two floors of 200 together. The floors hold and
        // the chat takes the loss, ending with 388 instead of 440.
        QTest::newRow("800 wide: the floors") << 800.0 << 224.0 << 240.0 << 0.0 << 200.0 << 200.0;
        // A hidden column takes no share, so the sidebar alone is cut from 380 to the whole 348.
        QTest::newRow("members hidden") << 800.0 << 380.0 << 0.0 << 0.0 << 348.0 << 0.0;
        // The sidebar's texts need 230: it stops there, the member column gives the rest.
        QTest::newRow("a sidebar floor") << 800.0 << 260.0 << 300.0 << 230.0 << 230.0 << 200.0;
        // A column already below the default floor of 200 is not widened to reach it: the sidebar
        // stays at 120 and the members get 348 - 120 = 228.
        QTest::newRow("a hand-set narrow sidebar")
            << 800.0 << 120.0 << 300.0 << 0.0 << 120.0 << 228.0;
    }
    void sideColumnsYield()
    {
        QFETCH(double, screen);
        QFETCH(double, sidebar);
        QFETCH(double, members);
        QFETCH(double, sidebarFloor);
        QFETCH(double, sidebarShown);
        QFETCH(double, membersShown);
        // Zero in the table turns into nullopt, which means a hidden column for the widths and the
        // default floor for the floors.
        auto given = [](double w) { return w > 0 ? std::optional<double>(w) : std::nullopt; };
        const SideColumnWidths fitted = fitSideColumns(screen, {given(sidebar), given(members)}, 12,
                                                       {given(sidebarFloor), std::nullopt});
        QCOMPARE(fitted.sidebar.value_or(0), sidebarShown);
        QCOMPARE(fitted.members.value_or(0), membersShown);
    }

    void chatArea_data()
    {
        QTest::addColumn<QString>("open"); // "-" for none
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("reconnecting");
        QTest::addColumn<QStringList>("rejoin");
        QTest::addColumn<int>("state");
        const int none = int(ChatAreaState::noConversation);
        const int conv = int(ChatAreaState::conversation);
        const int gone = int(ChatAreaState::notInChannel);
        // Having joined channels does not matter while none is open; the missing open name decides
        // first.
        QTest::newRow("nothing open") << "-" << QStringList{"#a"} << false << QStringList{} << none;
        QTest::newRow("key differs in case")
            << "#Sala" << QStringList{"#sala"} << false << QStringList{} << conv;
        QTest::newRow("removed from the channel")
            << "#sala" << QStringList{"#a"} << false << QStringList{} << gone;
        QTest::newRow("reconnecting, will rejoin")
            << "#sala" << QStringList{} << true << QStringList{"#sala"} << conv;
        // During a reconnection the channel list is empty, so a channel stays on screen just when
        // it is among those to rejoin. A private chat, in the last row, needs no such entry.
        QTest::newRow("reconnecting, not rejoined")
            << "#sala" << QStringList{} << true << QStringList{} << gone;
        QTest::newRow("reconnecting private")
            << "ana" << QStringList{} << true << QStringList{} << conv;
    }
    void chatArea()
    {
        QFETCH(QString, open);
        QFETCH(QStringList, keys);
        QFETCH(bool, reconnecting);
        QFETCH(QStringList, rejoin);
        QFETCH(int, state);
        const std::optional<QString> o =
            open == QLatin1String("-") ? std::nullopt : std::optional(open);
        QCOMPARE(int(chatAreaState(o, keys, reconnecting, rejoin)), state);
    }

    void bodyWhileDisconnected()
    {
        QCOMPARE(chatScreenBody(true, false, false, std::nullopt), ChatScreenBody::normal);
        // With the three flags false, the last argument decides between login screen and
        // connecting view: no target leads to the login, a target name to connecting.
        QCOMPARE(chatScreenBody(false, false, false, std::nullopt), ChatScreenBody::loginScreen);
        QCOMPARE(chatScreenBody(false, false, false, QStringLiteral("#ayuda")),
                 ChatScreenBody::connecting);
        QCOMPARE(connectingLabel(QStringLiteral("#ayuda")), QStringLiteral("#ayuda"));
        QCOMPARE(connectingLabel(std::nullopt), QStringLiteral("Conectando..."));
        // This call and the next differ in the third argument alone; when it is false the
        // connecting view replaces the normal body.
        QCOMPARE(chatScreenBody(false, true, true, QStringLiteral("#ayuda")),
                 ChatScreenBody::normal);
        QCOMPARE(chatScreenBody(false, true, false, QStringLiteral("#ayuda")),
                 ChatScreenBody::connecting);
    }

    void profileBadge()
    {
        QMap<QString, int> unread;
        for (int i = 0; i < 11; ++i)
            unread.insert(QStringLiteral("#c%1").arg(i), 1);
        unread.insert(QStringLiteral("#open"), 4);
        unread.insert(QStringLiteral("#zero"), 0);
        QStringList listed = unread.keys();
        // The badge counts conversations, not messages. Of the 13 entries, "#open" drops out as
        // the open one despite the different case and "#zero" has nothing unread, which leaves the
        // 11 numbered channels.
        QCOMPARE(otherUnreadConversations(unread, QStringLiteral("#OPEN"), listed), 11);
        QCOMPARE(otherUnreadConversations({{"#open", 3}}, QStringLiteral("#open"), {"#open"}), 0);
        QCOMPARE(otherUnreadConversations({{"#open", 3}}, std::nullopt, {"#open"}), 1);
        // A conversation no longer listed (closed, left) counts no more; names match in any case.
        unread.insert(QStringLiteral("bruno"), 2);
        listed.removeOne(QStringLiteral("#c0"));
        listed.append(QStringLiteral("Bruno"));
        // The total stays at 11 because two changes cancel out: "#c0" is no longer listed, and
        // "bruno" now counts through the listed "Bruno".
        QCOMPARE(otherUnreadConversations(unread, QStringLiteral("#open"), listed), 11);
        QCOMPARE(otherUnreadConversations(unread, QStringLiteral("#open"), {}), 0);
    }

    void title()
    {
        QCOMPARE(conversationTitle(std::nullopt), QStringLiteral("Cliente IRC"));
        QVERIFY(!showsPrivateCloseButton(std::nullopt));
        QVERIFY(!showsPrivateCloseButton(QStringLiteral("#sala")));
        QVERIFY(showsPrivateCloseButton(QStringLiteral("ana")));
        // A private chat reserves 48 for its close button, so 300 becomes 252, while a channel
        // keeps it all. With 30 the subtraction would give -18, and the result stops at 0.
        QCOMPARE(titleMaxWidth(300, QStringLiteral("ana")), 252.0);
        QCOMPARE(titleMaxWidth(300, QStringLiteral("#sala")), 300.0);
        QCOMPARE(titleMaxWidth(30, QStringLiteral("ana")), 0.0);
        // A width of 0 is answered with 200 and not taken literally; a positive width passes
        // through.
        QCOMPARE(nickLineMaxWidth(0), 200.0);
        QCOMPARE(nickLineMaxWidth(120), 120.0);
    }

    void textScale()
    {
        QCOMPARE(chatTextScale(2.0, 3), 2.4);
        QCOMPARE(chatTextScale(1.0, 0), 0.85);
        QCOMPARE(chatTextScale(1.0, 1), 1.0);
        // The product 0.5 * 0.85 is 0.425, too small to read, so the result is raised to the lower
        // bound of 0.8. Step 1 is the neutral one and leaves the scale as it is.
        QCOMPARE(chatTextScale(0.5, 0), 0.8);
    }

    void memberColumn()
    {
        // The column needs both an open channel and the flag; a private chat or no conversation
        // hides it even when the flag is set.
        QVERIFY(showsMemberColumn(QStringLiteral("#sala"), true));
        QVERIFY(!showsMemberColumn(QStringLiteral("#sala"), false));
        QVERIFY(!showsMemberColumn(QStringLiteral("ana"), true));
        QVERIFY(!showsMemberColumn(std::nullopt, true));
    }
};

// No GUI application object is needed, because the layout functions take plain numbers and a
// measuring callback instead of widgets and fonts.
QTEST_GUILESS_MAIN(TestChatScreenLayout)
#include "tst_chat_screen_layout.moc"
