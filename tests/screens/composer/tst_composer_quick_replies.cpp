// Quick replies and drafts in the composer: the phrases page and its dialog, the composer's
// button appearing with the first phrase, a phrase going in at the caret, and the unsent text
// each conversation keeps.
#include "screens/composer/composer_area.h"
#include "screens/composer/composer_test_base.h"
#include "screens/composer/composer_input_field.h"
#include "screens/composer/quick_reply_button.h"
#include "screens/composer/quick_reply_settings_page.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/composer/quick_reply_store.h"
#include "support/scripted_irc_peer.h"
#include "support/snapshot.h"
#include "support/temp_home.h"
#include "support/test_kit.h"
#include "ui/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

// Exercises saved phrases and per-conversation drafts through the widgets a user touches. The
// settings page and its dialog write to the quick reply store, and the composer's button follows
// that store: hidden while it is empty, shown with a menu of phrases otherwise. Triggering a menu
// entry puts the phrase into the input at the caret. The draft test switches conversations back
// and forth and checks which unsent text returns.
class TestComposerQuickReplies : public ComposerTestBase
{
    Q_OBJECT

    static QStringList labels(const QWidget *page)
    {
        QStringList out;
        // The search goes through all depths and includes hidden labels, so a text counts as
        // absent when no label holds it any more, not when it is merely out of sight.
        for (const QLabel *l : page->findChildren<QLabel *>())
            out << l->text();
        return out;
    }

private Q_SLOTS:
    void init()
    {
        startComposer();
    }

    void cleanup() { stopComposer(); }

    void aPhraseAddedShowsTheButtonAndGoesInAtTheCaret()
    {
        QuickReplyButton *button = m_composer->quickReplyButton();
        // isHidden looks at the button's own state, while the isVisible used later also needs its
        // parents to be on screen.
        QVERIFY(button->isHidden());
        QuickReplySettingsPage page(m_state->quickReplies(), m_state->theme().value());
        page.show();
        QVERIFY(labels(&page).contains(QStringLiteral("Añade frases para usar como plantillas")));
        QTest::keyClicks(page.newPhraseField(), QStringLiteral("  que tal "));
        QTest::keyClick(page.newPhraseField(), Qt::Key_Return);
        // The field keeps its text after Enter.
        QCOMPARE(page.newPhraseField()->text(), QStringLiteral("  que tal "));
        // The store gets the phrase without the surrounding spaces, although the field above still
        // shows them.
        QCOMPARE(m_state->quickReplies().value(), QStringList{QStringLiteral("que tal")});
        QVERIFY(!labels(&page).contains(QStringLiteral("Añade frases para usar como plantillas")));
        QVERIFY(button->isVisible());
        QCOMPARE(button->toolTip(), QStringLiteral("Respuestas rápidas"));

        QTest::keyClicks(m_composer->input(), QStringLiteral("hola amigo"));
        QTextCursor c = m_composer->input()->textCursor();
        // Position 5 lies just after "hola ", in front of "amigo", so an insertion at the end or
        // the start would be noticed.
        c.setPosition(5);
        m_composer->input()->setTextCursor(c);
        QCOMPARE(button->menu()->actions().size(), 1);
        button->menu()->actions().first()->trigger();
        // The phrase goes in exactly as stored, with no space added on either side.
        QCOMPARE(m_composer->input()->text(), QStringLiteral("hola que talamigo"));
        // The caret moves behind the phrase: 5 plus the 7 characters of "que tal" is 12.
        QCOMPARE(m_composer->input()->textCursor().position(), 12);
        // Focus has to be in the input after the menu was used, so the user can go on typing or
        // press Enter.
        QVERIFY(m_composer->input()->hasFocus());
        QTest::keyClick(m_composer->input(), Qt::Key_Return);
        QCOMPARE(waitLine(QStringLiteral("PRIVMSG #sala :hola que talamigo")),
                 QStringLiteral("PRIVMSG #sala :hola que talamigo"));
        saveSnapshot(&page, QStringLiteral("quick_replies_page"));

        // Removing the only phrase takes the button away again.
        QCOMPARE(page.removeButtons().size(), 1);
        QCOMPARE(page.removeButtons().first()->toolTip(), QStringLiteral("Quitar"));
        QTest::mouseClick(page.removeButtons().first(), Qt::LeftButton);
        // The page writes the removal to the store straight away; the button and the hint label
        // are then checked against that empty store.
        QVERIFY(m_state->quickReplies().value().isEmpty());
        QVERIFY(button->isHidden());
        QVERIFY(labels(&page).contains(QStringLiteral("Añade frases para usar como plantillas")));
    }

    void theDialogAddsOnlyAPhrase()
    {
        QuickReplySettingsPage page(m_state->quickReplies(), m_state->theme().value());
        page.show();
        QTest::mouseClick(page.addButton(), Qt::LeftButton);
        // A QPointer turns null if the dialog is deleted on closing, so the later checks can look
        // at it without touching freed memory.
        QPointer<NewQuickReplyDialog> dialog = page.findChild<NewQuickReplyDialog *>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Nueva respuesta rápida"));
        QCOMPARE(dialog->field()->placeholderText(), QStringLiteral("Ej: ¡Hola!"));
        QTest::keyClicks(dialog->field(), QStringLiteral("   "));
        // Three spaces trim to nothing: the dialog stays open for another try and the store stays
        // empty.
        QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(m_state->quickReplies().value().isEmpty());
        // setText replaces the blanks typed before, whereas more key clicks would have been
        // appended to them.
        dialog->field()->setText(QStringLiteral(" Ahora vuelvo "));
        QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
        // Either ending counts as closed, deleted or just hidden; the null test has to come first.
        QTRY_VERIFY(!dialog || !dialog->isVisible());
        QCOMPARE(m_state->quickReplies().value(), QStringList{QStringLiteral("Ahora vuelvo")});
    }

    void draftsFollowTheNickAndEndWithASend()
    {
        QTest::keyClicks(m_composer->input(), QStringLiteral("a medias"));
        // Leaving the channel puts "a medias" aside under it, and Ana's chat starts empty because
        // nothing was written there yet.
        m_composer->setConversation(QStringLiteral("Ana"));
        QVERIFY(m_composer->input()->text().isEmpty());
        QTest::keyClicks(m_composer->input(), QStringLiteral("para Ana"));
        m_composer->setConversation(QStringLiteral("#sala"));
        QCOMPARE(m_composer->input()->text(), QStringLiteral("a medias"));
        // The same private chat under another spelling of the nick.
        m_composer->setConversation(QStringLiteral("ana"));
        // Drafts are found regardless of the nick's case, so "Ana" and "ana" share one.
        QCOMPARE(m_composer->input()->text(), QStringLiteral("para Ana"));
        QTest::keyClick(m_composer->input(), Qt::Key_Return);
        // The line is addressed with the spelling set last, "ana", not the one the draft was
        // written under.
        QVERIFY(m_peer->waitForLine(QStringLiteral("PRIVMSG ana :para Ana"), 5000));
        // Going away and back is what tests the draft itself: an input cleared by the send could
        // still be refilled from a copy that was kept.
        m_composer->setConversation(QStringLiteral("#sala"));
        m_composer->setConversation(QStringLiteral("ana"));
        QVERIFY(m_composer->input()->text().isEmpty());
    }
};

QTEST_MAIN(TestComposerQuickReplies)
#include "tst_composer_quick_replies.moc"
