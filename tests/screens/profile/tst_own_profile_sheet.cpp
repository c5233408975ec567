// The own sheet: its rows in order, "Staff" only for staff, "Comandos Werewolf" only in
// #werewolf, rows that lead elsewhere disabled with a reason, every entry closing the sheet.
#include "screens/profile/own_profile_sheet.h"
#include "support/widget_test_kit.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// Builds the sheet straight from a small user record and a palette, with no service behind it, and
// reads back titles and buttons. One data-driven case varies staff flag and channel on a sheet
// held on the stack. The other puts its sheet on the heap, because a clicked entry makes the sheet
// delete itself.
class TestOwnProfileSheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rows_data()
    {
        QTest::addColumn<bool>("staff");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<bool>("werewolf");
        const QStringList base{"Perfil", "Apariencia", "Herramientas"};
        QTest::newRow("plain") << false << "#sala" << base << false;
        QTest::newRow("staff") << true << "" << (base + QStringList{"Staff"}) << false;
        // Staff is off here, so the sections stay the three of base and only the extra row tells
        // this channel from "#sala".
        QTest::newRow("werewolf, any case") << false << "#WereWolf" << base << true;
    }
    void rows()
    {
        QFETCH(bool, staff);
        QFETCH(QString, channel);
        QFETCH(QStringList, sections);
        QFETCH(bool, werewolf);
        ChatColours c;
        c.primary = QColor(0x1E88E5);
        c.text = Qt::black;
        OwnProfileSheet sheet({QStringLiteral("Ana"), staff, true, channel}, c);
        sheet.show();
        QCOMPARE(sheet.sectionTitles(), sections);
        // Only the first ten titles are pinned; rows after them may differ with staff and channel.
        QCOMPARE(sheet.rowTitles().mid(0, 10),
                 (QStringList{"Mi ficha pública", "Cambiar Foto de Perfil", "Cambiar Nick",
                              "Configurar Avatar", "Quitar Avatar", "Configuración de Tema",
                              "Configurar Emoticonos", "Whois", "Borrar historial privados",
                              "Limpiar favoritos"}));
        QCOMPARE(sheet.row(QStringLiteral("werewolf")) != nullptr, werewolf);
        // Asked only for staff, since row() gives null for an absent row and the result is
        // dereferenced.
        if (staff)
            QCOMPARE(sheet.row(QStringLiteral("operLogin"))->accessibleDescription(),
                     QStringLiteral("Ya autenticado"));
        QVERIFY(unnamedControls(&sheet).isEmpty());
        for (QPushButton *b : sheet.findChildren<QPushButton *>()) {
            if (!b->isEnabled())
                QVERIFY2(!b->toolTip().isEmpty(), qPrintable(b->accessibleName()));
        }
    }

    void entryClosesThenActs()
    {
        ChatColours c;
        auto *sheet = new OwnProfileSheet({QStringLiteral("Ana"), false, false, {}}, c);
        // Turns null when the sheet is destroyed; nothing here deletes it.
        QPointer<OwnProfileSheet> guard = sheet;
        sheet->show();
        QSignalSpy chosen(sheet, &OwnProfileSheet::chosen);
        QTest::mouseClick(sheet->row(QStringLiteral("nick")), Qt::LeftButton);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("nick"));
        // Polled, because the deletion may need a turn of the event loop.
        QTRY_VERIFY(!guard);
    }
};

QTEST_MAIN(TestOwnProfileSheet)
#include "tst_own_profile_sheet.moc"
