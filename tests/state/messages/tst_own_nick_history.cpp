// The nicks the user went by, kept across starts: lines under an earlier start's guest nick stay
// the user's own, a damaged record costs only its bad entries.
#include "base/clock.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "state/messages/message_row_values.h"
#include "state/messages/own_nick_history.h"
#include "support/temp_home.h"
#include "support/manual_clock.h"

#include <QTest>
#include <memory>

class TestOwnNickHistory : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempHome> m_home;
    ManualClock m_clock{Timestamp::fromDateTime(QDateTime(QDate(2025, 4, 10), QTime(9, 0)))};

    std::unique_ptr<AppState> start()
    {
        AppStateOptions o;
        o.preferencesPath = m_home->configPath() + QStringLiteral("/p.json");
        o.irc.clock = m_clock.clock();
        return std::make_unique<AppState>(std::move(o));
    }

    Timestamp at(int minute) const
    {
        return Timestamp::fromDateTime(QDateTime(QDate(2025, 4, 10), QTime(9, minute)));
    }

    bool own(AppState &app, const QString &nick, int minute, const QString &ownNick)
    {
        MessageRowContext context;
        context.ownNick = ownNick;
        context.formerOwnNicks = app.ownNicks().former();
        const ChatMessage m(nick, QStringLiteral("#sala"), QStringLiteral("hola"), at(minute));
        return MessageRows::isOwnMessage(m, context);
    }

private Q_SLOTS:
    void init() { m_home = std::make_unique<TempHome>(); }

    void earlierStartsStayOwn()
    {
        {
            auto app = start();
            app->irc().ownNickListeners.notify(QStringLiteral("Invitado7"));
            m_clock.set(at(10));
            app->irc().ownNickListeners.notify(QStringLiteral("Ana"));
            m_clock.set(at(20));
            app->preferences().flush();
        }
        // The next start: Ana's period ended when that app did, at the latest by now.
        m_clock.set(at(30));
        auto app = start();
        app->irc().ownNickListeners.notify(QStringLiteral("Rosalba"));
        QVERIFY(own(*app, QStringLiteral("Invitado7"), 5, QStringLiteral("Rosalba")));
        QVERIFY(own(*app, QStringLiteral("Ana"), 15, QStringLiteral("Rosalba")));
        // The same nicks outside their periods are others.
        QVERIFY(!own(*app, QStringLiteral("Invitado7"), 15, QStringLiteral("Rosalba")));
        QVERIFY(!own(*app, QStringLiteral("Rosalba"), 15, QStringLiteral("Rosalba")));
        QVERIFY(own(*app, QStringLiteral("Rosalba"), 35, QStringLiteral("Rosalba")));

        // The same nick again goes on in one period: a reconnection adds nothing.
        const qsizetype periods = app->ownNicks().former().size();
        app->irc().ownNickListeners.notify(QStringLiteral("Rosalba"));
        QCOMPARE(app->ownNicks().former().size(), periods);
    }

    void damagedEntriesAreSkipped()
    {
        {
            auto app = start();
            app->preferences().setString(
                QLatin1String(OwnNickHistory::kKey),
                QStringLiteral(R"([{"nick":"Bea","from":%1,"until":%2},{"nick":7},"x",)"
                               R"({"nick":"Hugo","from":%2,"until":%1}])")
                    .arg(at(0).millis())
                    .arg(at(5).millis()));
            app->preferences().flush();
        }
        auto app = start();
        const QList<FormerOwnNick> former = app->ownNicks().former();
        QCOMPARE(former.size(), 1);
        QCOMPARE(former.first().nick, QStringLiteral("Bea"));
        QVERIFY(own(*app, QStringLiteral("Bea"), 3, QStringLiteral("Lola")));
        // A file that is not a list at all is no record, and no crash.
        app->preferences().setString(QLatin1String(OwnNickHistory::kKey), QStringLiteral("{"));
        app->preferences().flush();
        app.reset();
        app = start();
        QVERIFY(app->ownNicks().former().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestOwnNickHistory)
#include "tst_own_nick_history.moc"
