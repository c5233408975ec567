// "Imágenes de Fondo por Canal" as a user reaches it: Ctrl+, on the chat screen, the settings
// row, the cards, and the add, edit and remove dialogs; the chat's backdrop follows the store.
#include "screens/channel/channel_backdrop.h"
#include "screens/channel/channel_tools_controller.h"
#include "screens/composer/composer_area.h"
#include "ui/message/message_list_view.h"
#include "screens/chat/chat_screen.h"
#include "screens/chat/sidebar_panel.h"
#include "screens/settings/channel_backgrounds_page.h"
#include "screens/settings/settings_widgets.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "state/channel/channel_backgrounds.h"
#include "state/chat/chat_screen_state.h"
#include "support/temp_home.h"
#include "support/widget_test_kit.h"
#include "ui/toast_notice.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// PNG keeps colours exactly, so a decoded pixel can be compared with the given colour without
// tolerance. The writer needs an open device, hence the buffer around the byte array.
QString pngDataUri(QColor colour)
{
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// Matches the "channel" property exactly, so callers pass the lower-case form under which the
// channel is stored. A null result means there is no such card, which tests also use to wait for
// one to go. Callers look the card up again each time instead of keeping the pointer across
// changes to the store.
QWidget *cardFor(QWidget *page, const QString &channel)
{
    for (QWidget *card : page->findChildren<QWidget *>(QStringLiteral("backgroundCard"))) {
        if (card->property("channel").toString() == channel)
            return card;
    }
    return nullptr;
}

// Takes any widget, so it serves the page's dialogs and the message box alike. The whole text has
// to match, and the first such button wins.
QPushButton *button(QWidget *dialog, const QString &text)
{
    for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

} // namespace

// Each test that builds an AppState names its own preferences file in m_home, so pictures stored
// by one are not found by another.
class TestChannelBackgroundsPage : public QObject
{
    Q_OBJECT

    TempHome m_home;

    // The chat screen shown and in front, then Ctrl+, and the settings home's enabled row:
    // the page once it shows.
    static void openPage(ChatScreen &screen, ChannelBackgroundsPage *&page)
    {
        // QVERIFY leaves the enclosing function on failure and needs it to return void, so the
        // page comes back through the reference. A failure here does not stop the caller; page may
        // still be null then, which is why callers check it.
        screen.resize(1100, 700);
        screen.show();
        QApplication::setActiveWindow(&screen);
        // Key shortcuts go by the active window, so the screen has to be in front before Ctrl+, is
        // sent.
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        screen.rebuildNow();
        screen.sidebar()->list()->setFocus();
        // The keys go to the focused list inside the sidebar, not to the screen itself, so the
        // shortcut must work while a child has the focus.
        QTest::keySequence(screen.sidebar()->list(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
        QDialog *settings = nullptr;
        // The assignment is repeated on each try, so the pointer is filled as soon as a dialog
        // shows; the extra parentheses mark it as intended.
        QTRY_VERIFY((settings = visibleDialog<QDialog>()) != nullptr);
        auto *row = settings->findChild<SettingsNavRow *>(QStringLiteral("home_backgrounds"));
        QVERIFY(row && row->isEnabled());
        row->click();
        page = settings->findChild<ChannelBackgroundsPage *>();
        QVERIFY(page && page->isVisible());
    }

private Q_SLOTS:
    void addEditAndRemoveFromTheChatScreen()
    {
        AppStateOptions o;
        o.preferencesPath = m_home.configPath() + QStringLiteral("/bg.json");
        AppState app(std::move(o));
        // The chat has to exist before setCurrent() selects it below.
        app.irc().ensureChat(QStringLiteral("#foro")).addUser(QStringLiteral("Lola"));
        ChatScreen screen(app);
        screen.screenState().openInitialTarget();
        screen.screenState().setCurrent(QStringLiteral("#foro"));
        ChannelBackgroundsPage *page = nullptr;
        openPage(screen, page);
        QVERIFY(page);
        // The two built-in pictures, each on its card.
        QVERIFY(cardFor(page, QStringLiteral("#parlanet")));
        QVERIFY(cardFor(page, QStringLiteral("#vexariaradio")));

        // Add: both fields are needed; the channel is stored in lower case.
        page->findChild<QPushButton *>(QStringLiteral("addBackground"))->click();
        // click() must return while the dialog is open. If the page ran it with exec(), the test
        // would hang there and never fill in the fields.
        QDialog *add = nullptr;
        QTRY_VERIFY((add = page->findChild<QDialog *>(QStringLiteral("addBackgroundDialog"))));
        QTRY_VERIFY(add->isVisible());
        // A usual address reads whole in the dialogs' field.
        auto readsWhole = [](QDialog *d) {
            // Compares the field's width with the pixel width of a sample address in the field's
            // own font, so it holds for whatever font the platform gives. The add and the edit
            // dialog both go through it.
            auto *field = d->findChild<QLineEdit *>(QStringLiteral("backgroundUrl"));
            return field && field->width() > field->fontMetrics().horizontalAdvance(QStringLiteral(
                                                  "https://ejemplo.com/fondos/canal-grande.jpg"));
        };
        QVERIFY(readsWhole(add));
        typeInto(add->findChild<QLineEdit *>(QStringLiteral("backgroundChannel")),
                 QStringLiteral("#Foro"));
        // Only the channel is filled in at this point, so saving must leave the dialog open.
        button(add, QStringLiteral("Guardar"))->click();
        QVERIFY(add->isVisible()); // no address yet
        const QString red = pngDataUri(Qt::red);
        add->findChild<QLineEdit *>(QStringLiteral("backgroundUrl"))->setText(red);
        button(add, QStringLiteral("Guardar"))->click();
        ChannelBackgroundsNotifier &store = channelBackgrounds(app);
        // Typed as "#Foro", stored under "#foro"; the notice just below still shows the spelling
        // that was typed. The store is read at once, while the card is waited for because the page
        // catches up later.
        QCOMPARE(store.value().value(QStringLiteral("#foro")), red);
        QCOMPARE(ToastNotice::current(page)->text(),
                 QStringLiteral("Imagen de fondo agregada para #Foro"));
        // Compares addresses, not contents: the page and the chat must share one notifier, or a
        // change made here would not reach the backdrop.
        QCOMPARE(&screen.channelTools()->backgrounds(), &store); // what the chat draws
        QTRY_VERIFY(cardFor(page, QStringLiteral("#foro")));
        // Its thumbnail, decoded off the event loop, shows the picture; the address is cut.
        QTRY_VERIFY([&] {
            // Card and label are looked up on each try, and a missing one counts as "not yet".
            // While the pixmap is empty, pixelColor() gives an invalid colour, which is not red,
            // so the wait goes on.
            QWidget *card = cardFor(page, QStringLiteral("#foro"));
            auto *thumb = card ? card->findChild<QLabel *>(QStringLiteral("backgroundThumbnail"))
                               : nullptr;
            if (!thumb)
                return false;
            const QImage shown = thumb->pixmap().toImage();
            return shown.pixelColor(shown.width() / 2, shown.height() / 2) == QColor(Qt::red);
        }());
        // The data address is far longer than 50 characters, so the card shows its first 50 and
        // three dots, 53 in all.
        QCOMPARE(cardFor(page, QStringLiteral("#foro"))
                     ->findChild<QLabel *>(QStringLiteral("backgroundAddress"))
                     ->text(),
                 red.left(50) + QStringLiteral("..."));

        // Edit to an empty address: the entry goes.
        cardFor(page, QStringLiteral("#foro"))
            ->findChild<QPushButton *>(QStringLiteral("editBackground"))
            ->click();
        QDialog *edit = nullptr;
        QTRY_VERIFY((edit = page->findChild<QDialog *>(QStringLiteral("editBackgroundDialog"))));
        QCOMPARE(edit->windowTitle(), QStringLiteral("Editar Imagen de Fondo - #foro"));
        // The edit dialog must offer the whole address, not the cut text of the card; saving the
        // cut one would destroy the picture.
        QCOMPARE(edit->findChild<QLineEdit *>(QStringLiteral("backgroundUrl"))->text(), red);
        QVERIFY(readsWhole(edit));
        // An empty address means removal here, whereas the add dialog does not accept one.
        edit->findChild<QLineEdit *>(QStringLiteral("backgroundUrl"))->clear();
        button(edit, QStringLiteral("Guardar"))->click();
        // contains() makes sure that the entry itself is gone, not just left with an empty
        // address.
        QVERIFY(!store.value().contains(QStringLiteral("#foro")));
        QCOMPARE(ToastNotice::current(page)->text(),
                 QStringLiteral("Imagen de fondo actualizada para #foro"));
        QTRY_VERIFY(!cardFor(page, QStringLiteral("#foro")));

        // Remove asks first; "Cancelar" keeps the picture, "Eliminar" takes it away.
        for (const QString answer : {QStringLiteral("Cancelar"), QStringLiteral("Eliminar")}) {
            // "Cancelar" comes first in the list, because the second round needs the card to be
            // still there.
            cardFor(page, QStringLiteral("#parlanet"))
                ->findChild<QToolButton *>(QStringLiteral("removeBackground"))
                ->click();
            QMessageBox *box = nullptr;
            QTRY_VERIFY((box = page->findChild<QMessageBox *>(
                             QStringLiteral("removeBackgroundQuestion"))));
            QCOMPARE(box->windowTitle(), QStringLiteral("Eliminar Imagen"));
            QCOMPARE(box->text(),
                     QStringLiteral("¿Eliminar la imagen de fondo del canal #parlanet?"));
            button(box, answer)->click();
            // Waits until the box is deleted, not merely hidden; otherwise the next round could
            // find the old box and press its button.
            QTRY_VERIFY(!page->findChild<QMessageBox *>(QStringLiteral("removeBackgroundQuestion")));
            // One comparison covers both rounds: after "Cancelar" both sides are true, after
            // "Eliminar" both are false.
            QCOMPARE(store.value().contains(QStringLiteral("#parlanet")), answer == u"Cancelar");
        }
        QTRY_VERIFY(!cardFor(page, QStringLiteral("#parlanet")));
        // With the last one gone the page says so.
        store.setBackground(QStringLiteral("#vexariaradio"), std::nullopt);
        // "#foro" and "#parlanet" are already gone, so this removal empties the store. It is made
        // on the store directly, so the page has to follow the store and not just its own buttons.
        QTRY_VERIFY(page->findChild<QLabel *>(QStringLiteral("noBackgrounds")));
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("noBackgrounds"))->text(),
                 QStringLiteral("No hay imágenes configuradas"));
        // Closes the settings window around the page while the screen and the app it uses still
        // exist.
        page->window()->close();
    }

    // An address the chat cannot draw is refused in both dialogs with the reason; the dialog
    // keeps what was typed and the stored pictures stay as they were.
    void unusableAddressesAreRefused_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("local file") << QStringLiteral("file:///etc/passwd");
        QTest::newRow("ftp") << QStringLiteral("ftp://ejemplo.com/fondo.jpg");
        QTest::newRow("no scheme") << QStringLiteral("ejemplo.com/fondo.jpg");
        QTest::newRow("script") << QStringLiteral("javascript:alert(1)");
    }
    void unusableAddressesAreRefused()
    {
        QFETCH(QString, address);
        AppStateOptions o;
        // One file per row, for example "bg-bad-local_file.json" for "local file". Each row ends
        // with "#foro" stored, which would spoil the starting state of the next if they shared a
        // file.
        o.preferencesPath = m_home.configPath() + QStringLiteral("/bg-bad-%1.json")
                                                     .arg(QString::fromLatin1(QTest::currentDataTag())
                                                              .replace(u' ', u'_'));
        AppState app(std::move(o));
        ChatScreen screen(app);
        ChannelBackgroundsPage *page = nullptr;
        openPage(screen, page);
        QVERIFY(page);
        ChannelBackgroundsNotifier &store = channelBackgrounds(app);
        // A copy by value, so it keeps the old entries whatever the store does later.
        const QMap<QString, QString> before = store.value();

        page->findChild<QPushButton *>(QStringLiteral("addBackground"))->click();
        // A QPointer turns null when the dialog is deleted, so the later checks can tell an open
        // dialog from a closed one without touching freed memory.
        QPointer<QDialog> add;
        QTRY_VERIFY((add = page->findChild<QDialog *>(QStringLiteral("addBackgroundDialog"))) &&
                    add->isVisible());
        typeInto(add->findChild<QLineEdit *>(QStringLiteral("backgroundChannel")),
                 QStringLiteral("#foro"));
        typeInto(add->findChild<QLineEdit *>(QStringLiteral("backgroundUrl")), address);
        button(add, QStringLiteral("Guardar"))->click();
        QVERIFY(add && add->isVisible());
        auto *problem = add->findChild<QLabel *>(QStringLiteral("backgroundProblem"));
        QVERIFY(problem && problem->isVisible());
        QCOMPARE(problem->text(),
                 QStringLiteral("La dirección debe empezar por http://, https:// o data:image/"));
        QCOMPARE(add->findChild<QLineEdit *>(QStringLiteral("backgroundUrl"))->text(), address);
        // Compares the whole map, so a refused address may neither add "#foro" nor disturb the
        // built-in pictures.
        QCOMPARE(store.value(), before);
        // Put right, it is taken.
        add->findChild<QLineEdit *>(QStringLiteral("backgroundUrl"))
            ->setText(QStringLiteral("https://ejemplo.com/fondo.jpg"));
        button(add, QStringLiteral("Guardar"))->click();
        // Accepts either way of closing: the dialog may be deleted or just hidden.
        QTRY_VERIFY(!add || !add->isVisible());
        QCOMPARE(store.value().value(QStringLiteral("#foro")),
                 QStringLiteral("https://ejemplo.com/fondo.jpg"));

        QTRY_VERIFY(cardFor(page, QStringLiteral("#foro")));
        cardFor(page, QStringLiteral("#foro"))
            ->findChild<QPushButton *>(QStringLiteral("editBackground"))
            ->click();
        QPointer<QDialog> edit;
        QTRY_VERIFY((edit = page->findChild<QDialog *>(QStringLiteral("editBackgroundDialog"))) &&
                    edit->isVisible());
        edit->findChild<QLineEdit *>(QStringLiteral("backgroundUrl"))->setText(address);
        button(edit, QStringLiteral("Guardar"))->click();
        QVERIFY(edit && edit->isVisible());
        QVERIFY(edit->findChild<QLabel *>(QStringLiteral("backgroundProblem"))->isVisible());
        // A bad address must not be taken for an empty one, which would remove the entry: the
        // picture saved before stays.
        QCOMPARE(store.value().value(QStringLiteral("#foro")),
                 QStringLiteral("https://ejemplo.com/fondo.jpg"));
        // Leaves the edit dialog without saving before its parent window is closed.
        edit->reject();
        page->window()->close();
    }

    // The chat behind a conversation without a picture: the theme's pattern; in "#IDLE" the
    // idle layer too.
    void theChatDrawsThePatternAndTheIdleLayer()
    {
        AppStateOptions o;
        o.preferencesPath = m_home.configPath() + QStringLiteral("/idle.json");
        AppState app(std::move(o));
        app.irc().ensureChat(QStringLiteral("#idle")).addUser(QStringLiteral("Lola"));
        app.irc().ensureChat(QStringLiteral("#foro")).addUser(QStringLiteral("Lola"));
        ChatScreen screen(app);
        auto *list = new MessageListView(app);
        screen.setConversationView(list, new ComposerArea(app));
        screen.screenState().openInitialTarget();
        screen.resize(1100, 700);
        screen.show();
        // Being exposed is enough here, since no keys are sent and the window need not be active.
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        ChannelBackdrop *backdrop = &screen.channelTools()->backdrop();
        // The chat was made as "#idle" and is selected as "#IDLE", so both the selection and the
        // idle check must ignore case.
        screen.screenState().setCurrent(QStringLiteral("#IDLE"));
        screen.rebuildNow();
        QTRY_VERIFY(backdrop->idle());
        // The idle layer comes on top of the pattern and does not replace it; leaving the channel
        // takes away the layer alone.
        QVERIFY(backdrop->showsPattern());
        screen.screenState().setCurrent(QStringLiteral("#foro"));
        screen.rebuildNow();
        QTRY_VERIFY(!backdrop->idle());
        QVERIFY(backdrop->showsPattern());
        // Keeps the event loop running a little longer, so paints and timers of the backdrop are
        // handled while the screen is still alive.
        QTest::qWait(100);
    }

    void cutTexts_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("cut");
        // The two rows stand on either side of the limit: 50 characters are shown whole, 51 are
        // the first to be cut.
        QTest::newRow("50") << 50 << false;
        QTest::newRow("51") << 51 << true;
    }
    void cutTexts()
    {
        QFETCH(int, length);
        QFETCH(bool, cut);
        const QString address = QStringLiteral("https://") + QString(length - 8, u'a');
        QCOMPARE(backgroundAddressShown(address),
                 cut ? address.left(50) + QStringLiteral("...") : address);
    }
};

// Defines main(), so this file has to be built as a test program of its own.
QTEST_MAIN(TestChannelBackgroundsPage)
#include "tst_channel_backgrounds_page.moc"
