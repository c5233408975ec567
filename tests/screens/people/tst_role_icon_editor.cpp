// "Configurar Emoticonos" against a local HTTP peer for the images: a typed code and a grid
// choice apply at once, the admin icon stays, an image shows or "?" when it cannot be had.
#include "screens/people/role_icon_editor.h"
#include "screens/people/role_image_cache.h"
#include "state/people/role_icons.h"
#include "support/local_http_peer.h"
#include "support/snapshot.h"
#include "support/widget_test_kit.h"

#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class TestRoleIconEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void choicesApplyAtOnce()
    {
        LocalHttpPeer peer;
        QVERIFY(peer.listen());
        QImage crown(32, 32, QImage::Format_ARGB32);
        crown.fill(Qt::yellow);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        crown.save(&buffer, "PNG");
        LocalHttpPeer::Response image;
        image.body = png;
        image.contentType = "image/png";
        const QString dir = QStringLiteral("/joypixels/assets/9.0/png/unicode/64/");
        peer.setResponse(dir + QStringLiteral("1f451.png"), image);

        ChatColours colours;
        colours.primary = QColor(0x7C4DFF);
        colours.surface = Qt::white;
        colours.text = Qt::black;
        colours.textSecondary = Qt::gray;
        RoleIconNotifier icons(RoleBadges{});
        RoleIconEditor editor(icons, peer.baseUrl().toString(), colours);
        editor.show();
        QVERIFY(unnamedControls(&editor).isEmpty());
        QCOMPARE(editor.preview(RoleIcons::Role::owner)->text(), RoleBadges{}.owner);

        // A typed code with "U+" in capitals: the bare code's address, shown as the image.
        RoleChoiceSheet *sheet = editor.openChoices(RoleIcons::Role::op);
        QCOMPARE(sheet->windowTitle(), QStringLiteral("Seleccionar Emoji para Operador"));
        QCOMPARE(sheet->choiceButtons().size(), 12);
        QVERIFY(unnamedControls(sheet).isEmpty());
        QTest::keyClick(sheet->codeField(), Qt::Key_Return); // empty: nothing
        QCOMPARE(icons.value(), RoleBadges{});
        sheet->codeField()->setText(QStringLiteral("U+1F451"));
        QTest::keyClick(sheet->codeField(), Qt::Key_Return);
        const QString crownUrl = peer.baseUrl().toString() + dir + QStringLiteral("1f451.png");
        QCOMPARE(icons.value().op, crownUrl);
        QCOMPARE(icons.value().admin, RoleBadges{}.admin);
        QPushButton *op = editor.preview(RoleIcons::Role::op);
        QTRY_VERIFY(op->property("iconLoaded").toBool());
        QVERIFY(!op->icon().isNull());

        // The cells: picture and name; the role's pending choice tinted; a picture the server
        // does not have shows the error sign.
        sheet = editor.openChoices(RoleIcons::Role::op);
        QPushButton *crownCell = nullptr;
        for (QPushButton *b : sheet->choiceButtons()) {
            if (b->accessibleName() == QLatin1String("Corona"))
                crownCell = b;
            else
                QVERIFY(!b->isChecked());
        }
        QVERIFY(crownCell && crownCell->isChecked());
        QVERIFY(crownCell->styleSheet().contains(QLatin1String("border: 2px solid")));
        QTRY_COMPARE(RoleChoiceSheet::pictureState(crownCell), QStringLiteral("loaded"));
        QTRY_COMPARE(RoleChoiceSheet::pictureState(sheet->choiceButtons().at(7)),
                     QStringLiteral("failed"));
        saveSnapshot(sheet, QStringLiteral("role_choice_sheet"));
        sheet->reject();

        // A grid choice whose image the server does not have: "?".
        sheet = editor.openChoices(RoleIcons::Role::voice);
        sheet->choiceButtons().at(7)->click(); // "Trofeo"
        QCOMPARE(icons.value().voice,
                 peer.baseUrl().toString() + dir + QStringLiteral("1f3c6.png"));
        QPushButton *voice = editor.preview(RoleIcons::Role::voice);
        QTRY_VERIFY(voice->property("iconFailed").toBool());
        QCOMPARE(voice->text(), QStringLiteral("?"));
        saveSnapshot(&editor, QStringLiteral("role_icon_editor"));

        QSignalSpy notices(&editor, &RoleIconEditor::notice);
        editor.saveButton()->click();
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.at(0).at(0).toString(),
                 QStringLiteral("Emoticonos guardados correctamente"));
        // A new editor starts from the current set.
        RoleIconEditor again(icons, peer.baseUrl().toString(), colours);
        QCOMPARE(again.preview(RoleIcons::Role::op)->property("iconValue").toString(), crownUrl);
    }

    // The rows' cache: one request per address, the picture once it came, a failure kept.
    void rowImages()
    {
        LocalHttpPeer peer;
        QVERIFY(peer.listen());
        QImage dot(8, 8, QImage::Format_ARGB32);
        dot.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        dot.save(&buffer, "PNG");
        LocalHttpPeer::Response r;
        r.body = png;
        r.contentType = "image/png";
        peer.setResponse(QStringLiteral("/a.png"), r);
        RoleImageCache cache;
        QSignalSpy updated(&cache, &RoleImageCache::updated);
        const QString good = peer.url(QStringLiteral("/a.png")).toString();
        const QString bad = peer.url(QStringLiteral("/b.png")).toString();
        QVERIFY(!cache.image(good));
        QVERIFY(!cache.image(good));
        QVERIFY(!cache.image(bad));
        QVERIFY(!cache.image(QStringLiteral("👑")));
        QTRY_COMPARE(updated.size(), 2);
        QCOMPARE(cache.image(good)->size(), QSize(8, 8));
        QVERIFY(!cache.image(bad));
        QVERIFY(cache.failed(bad));
        QCOMPARE(peer.requests().size(), 2);
    }
};

QTEST_MAIN(TestRoleIconEditor)
#include "tst_role_icon_editor.moc"
