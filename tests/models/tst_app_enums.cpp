/*
 * Pins the text forms of the app's enums and the values of its default constants. For the enums,
 * formsOf() turns a whole range of members into text and back, and the rows compare the result
 * with names written out by hand, so a renamed, reordered or added member shows up as a difference
 * between two lists. Further tests cover texts that must not parse, the look-up of auras by bare
 * name, and the constants.
 */
#include "models/app_defaults.h"
#include "models/app_enums.h"

#include <QTest>

namespace {

// Every member of E from 0 to last: its text form is prefix + name and parses back.
template<typename E, typename Parser> QStringList formsOf(E last, Parser parse)
{
    // Counts from 0 to int(last), so the members must be numbered without gaps and last must be
    // the highest one. A member added after it goes unnoticed until the caller passes the new
    // last.
    QStringList forms;
    for (int i = 0; i <= int(last); ++i) {
        const E value = E(i);
        const QString text = toText(value);
        // Compared as optionals, so a text that does not parse at all fails in the same way as one
        // that parses to another member. The failure goes into the list as a marker, and the later
        // QCOMPARE shows which member it was.
        if (parse(text) != std::optional<E>(value))
            forms.append(QStringLiteral("<no round trip: ") + text + QLatin1Char('>'));
        else
            forms.append(text);
    }
    return forms;
}

QStringList withPrefix(const QString &prefix, const QStringList &names)
{
    QStringList out;
    for (const QString &name : names)
        out.append(prefix + name);
    return out;
}

QStringList split(const char *names)
{
    // Names are parted by exactly one space; a double space would put an empty name in the list.
    return QString::fromLatin1(names).split(QLatin1Char(' '));
}

} // namespace

class TestAppEnums : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textForms_data();
    void textForms();
    void rejectsOtherTexts_data();
    void rejectsOtherTexts();
    void nickAuras();
    void initialDefaults();
};

void TestAppEnums::textForms_data()
{
    QTest::addColumn<QStringList>("forms");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("UserRole") << formsOf(UserRole::banned, userRoleFromText)
                              << withPrefix(QStringLiteral("UserRole."),
                                            split("user ircop banned"));
    QTest::newRow("NotificationLevel")
        << formsOf(NotificationLevel::muted, notificationLevelFromText)
        << QStringList{QStringLiteral("NotificationLevel.allMessages"),
                       QStringLiteral("NotificationLevel.mentionsOnly"),
                       QStringLiteral("NotificationLevel.muted")};
    QTest::newRow("MentionSound") << formsOf(MentionSound::systemClick, mentionSoundFromText)
                                  << withPrefix(QStringLiteral("MentionSound."),
                                                split("cuack systemAlert systemClick"));
    QTest::newRow("MessageTimestampPosition")
        << formsOf(MessageTimestampPosition::afterMessage, messageTimestampPositionFromText)
        << withPrefix(QStringLiteral("MessageTimestampPosition."),
                      split("afterNick beforeNick afterMessage"));
    QTest::newRow("ChannelAvatarPosition")
        << formsOf(ChannelAvatarPosition::hidden, channelAvatarPositionFromText)
        << withPrefix(QStringLiteral("ChannelAvatarPosition."), split("left right hidden"));
    QTest::newRow("MessageFormat")
        << formsOf(MessageFormat::compact, messageFormatFromText)
        << withPrefix(QStringLiteral("MessageFormat."), split("bubble plain compact"));
    QTest::newRow("TttStatus")
        << formsOf(TttStatus::opponentLeft, tttStatusFromText)
        << withPrefix(QStringLiteral("TttStatus."),
                      split("waiting playing won lost draw declined resigned opponentLeft"));
    QTest::newRow("ChannelSortType")
        << formsOf(ChannelSortType::topic, channelSortTypeFromText)
        << withPrefix(QStringLiteral("ChannelSortType."), split("users name topic"));
    // The leading underscore is part of the text form; rejectsOtherTexts() checks that the form
    // without it is refused.
    QTest::newRow("SystemCategory")
        << formsOf(SystemCategory::other, systemCategoryFromText)
        << withPrefix(QStringLiteral("_SystemCategory."), split("join offline other"));
    // The expected names cover positions 0, 1 and the last; nickAuras() goes through the whole
    // range by name.
    const QStringList auras = formsOf(NickAura::paella, nickAuraFromText);
    QTest::newRow("NickAura ends")
        << QStringList{auras.first(), auras[1], auras.last()}
        << withPrefix(QStringLiteral("NickAura."), split("none heart paella"));
}

void TestAppEnums::textForms()
{
    QFETCH(QStringList, forms);
    QFETCH(QStringList, expected);
    QCOMPARE(forms, expected);
}

void TestAppEnums::rejectsOtherTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("parsed");
    // The parsers have different result types, so parsing is done here and the rows carry just
    // whether it succeeded. The text column serves to show what was tried.
    const auto level = [](const QString &t) { return notificationLevelFromText(t).has_value(); };
    QTest::newRow("empty") << QString() << level(QString());
    // In turn: no prefix, no name, wrong letter case, a trailing space, and a valid member name
    // behind the prefix of another enum.
    const QStringList levelTexts{
        QStringLiteral("mentionsOnly"), QStringLiteral("NotificationLevel."),
        QStringLiteral("NotificationLevel.mentionsonly"),
        QStringLiteral("NotificationLevel.muted "), QStringLiteral("MessageFormat.muted")};
    for (const QString &t : levelTexts)
        QTest::addRow("NotificationLevel from \"%s\"", qPrintable(t)) << t << level(t);
    const QString noUnderscore = QStringLiteral("SystemCategory.join");
    QTest::newRow("SystemCategory without underscore")
        << noUnderscore << systemCategoryFromText(noUnderscore).has_value();
    const QString capital = QStringLiteral("NickAura.Heart");
    QTest::newRow("NickAura in other case") << capital << nickAuraFromText(capital).has_value();
}

void TestAppEnums::rejectsOtherTexts()
{
    QFETCH(bool, parsed);
    QVERIFY(!parsed);
}

void TestAppEnums::nickAuras()
{
    QCOMPARE(nickAuraByName(u"heart"), NickAura::heart);
    QCOMPARE(nickAuraByName(u"yinYang"), NickAura::yinYang);
    // Unlike nickAuraFromText(), this look-up takes the bare name and has no way to report
    // failure: wrong case, unknown and empty names all give none.
    QCOMPARE(nickAuraByName(u"Heart"), NickAura::none);
    QCOMPARE(nickAuraByName(u"unknown"), NickAura::none);
    QCOMPARE(nickAuraByName(u""), NickAura::none);
    QCOMPARE(memberName(NickAura::christmasTree), QLatin1String("christmasTree"));

    const QList<NickAura> all = allNickAuras();
    // The count has to be changed by hand along with the enum. The loop then requires position and
    // numeric value to agree, and every name to lead back to its own member, which also rules out
    // two members sharing a name.
    QCOMPARE(all.size(), 135);
    for (qsizetype i = 0; i < all.size(); ++i) {
        QCOMPARE(int(all[i]), int(i));
        QCOMPARE(nickAuraByName(QString(memberName(all[i]))), all[i]);
    }
}

void TestAppEnums::initialDefaults()
{
    // The expected version comes from a macro given by the build, so the constant cannot drift
    // from it.
    QCOMPARE(kAppVersion.toString(), QStringLiteral(TERTULIX_VERSION));
    QCOMPARE(kAppVersionLabel.toString(), u'v' + kAppVersion.toString());
    QCOMPARE(kLoginDefaultPort.toString(), QStringLiteral("6697"));
    QCOMPARE(kSystemNotifierChannel.toString(), QStringLiteral("macos_notifications"));
    QCOMPARE(kInitialBadgeCount, 0);
    QStringList badges;
    for (QStringView badge : kRoleBadgeTexts)
        badges.append(badge.toString());
    QCOMPARE(badges, (QStringList{QStringLiteral("👑"), QStringLiteral("🛡️"),
                                  QStringLiteral("⚡"), QStringLiteral("🎵"), QStringLiteral("⭐"),
                                  QStringLiteral("👤"), QStringLiteral("🤖")}));
    // The shield is two code points, the sign and the variation selector U+FE0F. The selector is
    // invisible in an editor and easily lost, so it is checked by number as well.
    QCOMPARE(kRoleBadgeTexts[1].toString(), QString::fromUcs4(U"\U0001F6E1\uFE0F"));
    QCOMPARE(kVoiceAssistantModel.toString(), QStringLiteral("openai/gpt-oss-120b"));
    QCOMPARE(kVoiceAssistantApiPath.toString(), QStringLiteral("/openai/v1"));
    QCOMPARE(kReportFormInitialSeverity.toString(), QStringLiteral("medio"));
    QCOMPARE(kReportFormInitialReproducible.toString(), QStringLiteral("a_veces"));
}

QTEST_GUILESS_MAIN(TestAppEnums)
#include "tst_app_enums.moc"
