// Qt's own texts in the app's language: the file picker of "Seleccionar imagen o video" and the
// context menu of a text field read Spanish once the app has loaded Qt's catalogue.
#include "ui/qt_texts.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <memory>

class TestQtTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void spanishAfterStart()
    {
        QVERIFY(QtTexts::installSpanish(*qApp));

        QFileDialog picker(nullptr, QStringLiteral("Seleccionar imagen o video"));
        picker.setOption(QFileDialog::DontUseNativeDialog);
        picker.setFileMode(QFileDialog::ExistingFile);
        auto *buttons = picker.findChild<QDialogButtonBox *>();
        QVERIFY(buttons);
        QStringList texts;
        for (QAbstractButton *b : buttons->buttons())
            texts.append(b->text());
        texts.sort();
        QCOMPARE(texts, (QStringList{QStringLiteral("&Abrir"), QStringLiteral("Cancelar")}));

        QLineEdit field;
        std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        QStringList entries;
        for (QAction *a : menu->actions()) {
            if (!a->isSeparator())
                entries.append(a->text().section(u'\t', 0, 0));
        }
        QCOMPARE(entries, (QStringList{QStringLiteral("&Deshacer"), QStringLiteral("&Rehacer"),
                                       QStringLiteral("Cor&tar"), QStringLiteral("&Copiar"),
                                       QStringLiteral("&Pegar"), QStringLiteral("Borrar"),
                                       QStringLiteral("Seleccionar todo")}));
    }
};

QTEST_MAIN(TestQtTexts)
#include "tst_qt_texts.moc"
