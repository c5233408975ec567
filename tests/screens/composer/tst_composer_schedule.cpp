// Scheduling from the composer like a user: the extras menu, the dialog prefilled one hour
// ahead, repetition, a past time refused, the list with its cards and cancels, and a
// scheduled message reaching the server.
#include "screens/composer/composer_area.h"
#include "screens/composer/composer_test_base.h"
#include "screens/composer/composer_input_field.h"
#include "screens/composer/extras_menu.h"
#include "screens/composer/schedule_message_dialog.h"
#include "screens/composer/scheduled_list_dialog.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/composer/scheduled_messages_service.h"
#include "state/composer/scheduled_messages_store.h"
#include "support/scripted_irc_peer.h"
#include "support/snapshot.h"
#include "support/temp_home.h"
#include "support/test_kit.h"
#include "ui/theme.h"
#include "ui/toast_notice.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QDialog>
#include <QSignalSpy>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

using namespace std::chrono_literals;

// Drives a live composer with key presses, clicks and menu ids, then compares what comes out at
// the other end: the stored entries, the toast, the dialogs' fields and the lines the scripted
// peer receives. The composer, state, peer and window are members inherited from the base, and Qt
// Test runs init before and cleanup after each test function, so no test builds on another's
// entries. Some tests go through the dialogs, others add straight to the scheduling service to
// reach the list or the server sooner. Dialogs that close themselves are held in QPointer, whose
// turning null is the sign that they are gone.
class TestComposerSchedule : public ComposerTestBase
{
    Q_OBJECT


private Q_SLOTS:
    void init()
    {
        startComposer();
    }

    void cleanup() { stopComposer(); }

    void theDialogOpensPrefilledAnHourAhead()
    {
        // The outer spaces reach the dialog's field unchanged, while the stored message is
        // compared without them: the trimming belongs to scheduling, not to opening the dialog.
        QTest::keyClicks(m_composer->input(), QStringLiteral("  no olvideis  "));
        const auto entries = m_composer->extrasMenu()->entries();
        QCOMPARE(entries.size(), 4);
        // Entries are pairs of id and label, and their positions count: index 2 is read here and
        // index 3 at the end of the test.
        QCOMPARE(entries.at(2),
                 (std::pair{QStringLiteral("schedule"), QStringLiteral("Programar mensaje")}));
        QCOMPARE(m_composer->extrasMenu()->toolTip(), QStringLiteral("Adjuntar imagen"));
        m_composer->onExtrasMenuSelected(QStringLiteral("schedule"));
        // A plain pointer would dangle once the dialog is deleted; this one becomes null, which
        // the wait after the click relies on.
        QPointer<ScheduleMessageDialog> dialog = m_composer->findChild<ScheduleMessageDialog *>();
        QVERIFY(dialog);
        QCOMPARE(dialog->messageField()->toPlainText(), QStringLiteral("  no olvideis  "));
        const QDateTime inAnHour = QDateTime::currentDateTime().addSecs(3600);
        // Joining both fields keeps the comparison right across midnight: at 23:30 the hour ahead
        // is 00:30 with tomorrow's date.
        const QDateTime shown(dialog->dateField()->date(), dialog->timeField()->time());
        // The two minutes allow for a field that shows whole minutes and for time passing since
        // the dialog opened: opened at 10:15:40 and showing 11:15, it is already 40 seconds off.
        QVERIFY2(std::abs(shown.secsTo(inAnHour)) < 120, qPrintable(shown.toString()));
        QCOMPARE(dialog->dateField()->displayFormat(), QStringLiteral("dd/MM/yyyy"));
        QCOMPARE(dialog->dateField()->maximumDate(), QDate::currentDate().addDays(365));

        dialog->recurringSwitch()->click();
        QCOMPARE(dialog->intervalButtons().size(), 5);
        QVERIFY(dialog->intervalButtons().first()->isVisible());
        // The first interval is one hour, compared below as 3600 seconds.
        dialog->intervalButtons().first()->click();
        QTest::keyClicks(dialog->maxField(), QStringLiteral("2"));
        saveSnapshot(dialog, QStringLiteral("schedule_message_dialog"));
        dialog->scheduleButton()->click();
        // The retry keeps the event loop turning, so a deletion put off until later can still take
        // place.
        QTRY_VERIFY(!dialog);
        QVERIFY(m_composer->input()->text().isEmpty());
        QVERIFY(toastText().startsWith(QStringLiteral("Mensaje programado para ")));
        QCOMPARE(toastText(), QStringLiteral("Mensaje programado para ") +
                                  shown.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
        const auto stored = m_composer->scheduledMessages().messagesFor(QStringLiteral("#sala"));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().message, QStringLiteral("no olvideis"));
        QVERIFY(stored.first().isRecurring);
        // Both sides are optionals, so an interval that was never set fails the comparison instead
        // of passing for a number.
        QCOMPARE(stored.first().recurrenceInterval, std::optional(std::chrono::seconds(3600)));
        QCOMPARE(stored.first().maxRecurrences, std::optional(2));
        // The last menu entry carries the number of scheduled messages, so its label has to be
        // read again after scheduling.
        QVERIFY(m_composer->extrasMenu()->entries().at(3).second.endsWith(QStringLiteral("(1)")));
    }

    // The two refusals differ. Blank text keeps the dialog open without a word, a past time keeps
    // it open with a message, and neither may leave an entry in the store.
    void emptyOrPastIsNotScheduled()
    {
        // A clock of our own: noon, so earlier the same day is a past time.
        const QDateTime noon(QDate::currentDate(), QTime(12, 0));
        const Timestamp now = Timestamp::fromMillis(noon.toMSecsSinceEpoch());
        // The clock is passed in as a function that captures the instant by value, so each reading
        // gives the same noon however long the test takes.
        ScheduleMessageDialog dialog(m_composer->scheduledMessages(), QStringLiteral("#sala"),
                                     QStringLiteral("   "), m_state->theme().value(),
                                     [now] { return now; });
        dialog.show();
        // Noon plus one hour, which shows that the prefilled time comes from the clock passed in.
        QCOMPARE(dialog.timeField()->time(), QTime(13, 0));
        dialog.scheduleButton()->click();
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.problem()->isHidden());
        dialog.messageField()->setPlainText(QStringLiteral("tarde"));
        // Only the time changes. The date is still today, so the chosen moment lies one minute
        // before the dialog's noon.
        dialog.timeField()->setTime(QTime(11, 59));
        dialog.scheduleButton()->click();
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.problem()->text(), QStringLiteral("Elige una fecha y hora futuras"));
        QVERIFY(m_composer->scheduledMessages().messagesFor(QStringLiteral("#sala")).isEmpty());
        // Repetition off again clears what was chosen.
        dialog.recurringSwitch()->click();
        // An interval and a maximum are both set first; otherwise the checks after the second
        // click on the switch would pass on fields that were empty anyway.
        dialog.intervalButtons().at(1)->click();
        dialog.maxField()->setText(QStringLiteral("3"));
        dialog.recurringSwitch()->click();
        QVERIFY(!dialog.intervalButtons().at(1)->isChecked());
        QVERIFY(dialog.maxField()->text().isEmpty());
    }

    void theListShowsCardsAndCancels()
    {
        ScheduledMessagesService &s = m_composer->scheduledMessages();
        // 7'200'000 ms is two hours, far enough ahead that none of these entries falls due during
        // the test.
        const Timestamp later =
            Timestamp::fromMillis(QDateTime::currentMSecsSinceEpoch() + 7'200'000);
        // At most two repetitions and none sent yet, hence "0/2" on the card.
        s.add(QStringLiteral("#sala"), QStringLiteral("cada hora"), later, true, 1h, 2);
        s.add(QStringLiteral("#sala"), QStringLiteral("una vez"), later, false, std::nullopt,
              std::nullopt);
        // The name differs from "#sala" only in case, yet it gets no card below: the list goes by
        // the exact spelling.
        s.add(QStringLiteral("#Sala"), QStringLiteral("otra sala"), later, false, std::nullopt,
              std::nullopt);
        QPointer<ScheduledListDialog> list = m_composer->showScheduledMessages();
        QVERIFY(list);
        QCOMPARE(list->cards().size(), 2);
        const QString date =
            QStringLiteral("Fecha: ") + QDateTime::fromMSecsSinceEpoch(later.millis())
                                            .toString(QStringLiteral("dd/MM/yyyy HH:mm"));
        QCOMPARE(list->cards().first(), (QStringList{QStringLiteral("cada hora"), date,
                                                     QStringLiteral("Recurrente: 1 hora"),
                                                     QStringLiteral("Repeticiones: 0/2")}));
        // Without repetition the card ends after the date; the interval and count lines are left
        // out, not shown empty.
        QCOMPARE(list->cards().last(), (QStringList{QStringLiteral("una vez"), date}));
        QCOMPARE(list->deleteButtons().first()->toolTip(), QStringLiteral("Eliminar"));
        saveSnapshot(list, QStringLiteral("scheduled_list_dialog"));

        list->deleteButtons().first()->click();
        QTRY_VERIFY(!list);
        QCOMPARE(toastText(), QStringLiteral("Mensaje programado cancelado"));
        // Cancelling one entry closes the list and opens a fresh one, so the new dialog has to be
        // looked up again.
        list = m_composer->findChild<ScheduledListDialog *>();
        QVERIFY(list);
        QCOMPARE(list->cards().size(), 1);
        list->cancelAllButton()->click();
        QTRY_VERIFY(!list);
        QCOMPARE(toastText(), QStringLiteral("Todos los mensajes programados han sido cancelados"));
        // Three were added, one was cancelled and one was on show, yet nothing is left: cancelling
        // all also removes the "#Sala" entry that had no card.
        QVERIFY(m_state->scheduledMessages().messages().isEmpty());

        QPointer<ScheduledListDialog> empty = m_composer->showScheduledMessages();
        // With nothing scheduled the list still opens, but its button accessor returns null, so
        // callers must check it before use.
        QVERIFY(!empty->cancelAllButton());
        QVERIFY(empty->cards().isEmpty());
    }

    void aScheduledMessageReachesTheServer()
    {
        m_composer->scheduledMessages().add(
            QStringLiteral("#sala"), QStringLiteral("a su hora"),
            Timestamp::fromMillis(QDateTime::currentMSecsSinceEpoch() + 300), false, std::nullopt,
            std::nullopt);
        // A timeout gives no value; turning that into an empty string makes it an ordinary failed
        // comparison that prints both texts.
        QCOMPARE(m_peer->waitForLine(QStringLiteral("PRIVMSG #sala :a su hora"), 5000)
                     .value_or(QString()),
                 QStringLiteral("PRIVMSG #sala :a su hora"));
        // The peer may see the line before the entry is removed, so this check is retried.
        QTRY_VERIFY(m_state->scheduledMessages().messages().isEmpty());
    }

    // "Seleccionar imagen o video" asks the chat screen to pick a file for the open
    // conversation; the composer itself shows nothing.
    void pickAsksForAFile()
    {
        // The spy has to be connected before the menu choice, since it records only signals
        // emitted after its creation.
        QSignalSpy asked(m_composer, &ComposerArea::mediaPickRequested);
        m_composer->onExtrasMenuSelected(QStringLiteral("pick"));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().first().toString(), m_composer->conversation());
        QCOMPARE(toastText(), QString());
    }

    void chatStyleOpensItsSheet()
    {
        m_composer->onExtrasMenuSelected(QStringLiteral("chat_style"));
        auto *sheet = m_composer->findChild<QDialog *>(QStringLiteral("chatStyleSheet"));
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->isVisible());
        sheet->close();
    }

    void aQuietWhileBringsTheReminder()
    {
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_composer->idleReminder().setIdle(300ms);
        QTest::keyClicks(m_composer->input(), QStringLiteral("hola"));
        QTest::keyClick(m_composer->input(), Qt::Key_Return);
        QVERIFY(m_composer->idleReminder().isRunning());
        QTRY_COMPARE_WITH_TIMEOUT(toastText(), IdleReminder::text(), 3000);
        // The wait above compares the toast with the reminder's own text and would accept any
        // wording; this line pins the words.
        QCOMPARE(IdleReminder::text(),
                 QStringLiteral("Llevas un rato sin escribir. ¿Seguimos ahí?"));
    }

    // The modifier travels as an int, a type QFETCH handles without registration, and becomes
    // Qt::KeyboardModifiers again at the key press.
    void ctrlNStartsAPrivateChat_data()
    {
        QTest::addColumn<int>("modifier");
        QTest::newRow("Ctrl") << int(Qt::ControlModifier);
        QTest::newRow("Cmd") << int(Qt::MetaModifier);
    }

    void ctrlNStartsAPrivateChat()
    {
        QFETCH(int, modifier);
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QTest::keyClicks(m_composer->input(), QStringLiteral("hola"));
        QTest::keyClick(m_composer->input(), Qt::Key_N, Qt::KeyboardModifiers(modifier));
        QCOMPARE(m_composer->input()->text(), QStringLiteral("/query hola"));
        // The cursor is left between the command and the old text, so typing "Ana " makes "/query
        // Ana hola": a nick followed by its first message.
        QTest::keyClicks(m_composer->input(), QStringLiteral("Ana "));
        QTest::keyClick(m_composer->input(), Qt::Key_Return);
        QCOMPARE(m_peer->waitForLine(QStringLiteral("PRIVMSG Ana :hola"), 5000).value_or(QString()),
                 QStringLiteral("PRIVMSG Ana :hola"));
        // The server gets the nick as typed, "Ana", while the conversation is known by its
        // lower-case form.
        QCOMPARE(m_composer->conversation(), QStringLiteral("ana"));
    }
};

// Creates the QApplication that widgets need and runs the private slots. The .moc include after it
// is required because the Q_OBJECT class lives in a .cpp file.
QTEST_MAIN(TestComposerSchedule)
#include "tst_composer_schedule.moc"
