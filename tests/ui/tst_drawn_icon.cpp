/*
 * Checks that icons drawn on demand look the same as icons that hold their pixmaps from the start,
 * and that drawnIcon() calls its drawing function once per device pixel ratio. The data slot pairs
 * each icon with a reference, a ratio and a mode, and the test slot compares the two as a pixmap
 * and as painted on an image. A separate test counts the drawing calls directly. Since an icon
 * remembers what it has drawn, the rows depend on starting with icons that nothing has asked yet.
 */
#include "screens/composer/composer_icons.h"
#include "screens/radio/radio_icons.h"
#include "ui/drawn_icon.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

namespace {

// Brings both sides to one pixel format, so that a comparison fails on different pixels and not on
// different storage.
QImage image(const QPixmap &pm)
{
    return pm.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

class TestDrawnIcon : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Drawn when first asked for, each ratio shows what an icon holding every pixmap from the
    // start showed: the same pixmap picked, scaled and greyed by Qt.
    void sameAsAllDrawnAtOnce_data()
    {
        QTest::addColumn<QIcon>("icon");
        QTest::addColumn<QIcon>("reference");
        QTest::addColumn<int>("size");
        QTest::addColumn<qreal>("dpr");
        QTest::addColumn<int>("mode");
        const QColor ink(0x1e, 0x88, 0xe5);
        const QColor faded(0x1e, 0x88, 0xe5, 90);
        using ComposerIcons::Glyph;
        auto draw = [](Glyph g, const QColor &c, int size, qreal dpr) {
            return ComposerIcons::pixmap(g, c, size, dpr);
        };
        QIcon composer;
        composer.addPixmap(draw(Glyph::send, ink, 20, 1.0));
        composer.addPixmap(draw(Glyph::send, ink, 20, 2.0));
        // As the radio's icons: a faded look of their own when disabled, at one ratio only.
        QIcon withDisabled;
        withDisabled.addPixmap(draw(Glyph::bell, ink, 24, 1.0));
        withDisabled.addPixmap(draw(Glyph::bell, ink, 24, 2.0));
        withDisabled.addPixmap(draw(Glyph::bell, faded, 24, 1.0), QIcon::Disabled);
        // Captures by value, because the icon is kept in the data table and draws only after this
        // function has returned.
        const QIcon lazyDisabled = drawnIcon(24, [=](QIcon &into, qreal dpr) {
            into.addPixmap(draw(Glyph::bell, ink, 24, dpr));
            if (dpr == 1.0)
                into.addPixmap(draw(Glyph::bell, faded, 24, 1.0), QIcon::Disabled);
        });
        // No pixmap exists for 1.5 in the eager icons, so Qt has to choose one of the two and
        // scale it. The lazy icon must lead to the same result.
        for (qreal dpr : {1.0, 2.0, 1.5}) {
            for (int mode : {int(QIcon::Normal), int(QIcon::Disabled), int(QIcon::Active)}) {
                const QByteArray row = " at " + QByteArray::number(dpr) + ", mode " +
                                       QByteArray::number(mode);
                // A fresh icon per row: nothing drawn before the row asks.
                QTest::newRow("composer" + row)
                    << ComposerIcons::icon(Glyph::send, ink, 20) << composer << 20 << dpr << mode;
                QIcon fresh = lazyDisabled;
                // Copies of a QIcon share their data. Detaching gives the row its own, so what one
                // row draws is not already there for the next.
                fresh.detach();
                QTest::newRow("own disabled look" + row)
                    << fresh << withDisabled << 24 << dpr << mode;
            }
        }
        QTest::newRow("radio, drawn at 2 first")
            << RadioIcons::icon(RadioIcons::Glyph::play, ink, 24)
            << RadioIcons::icon(RadioIcons::Glyph::play, ink, 24) << 24 << 2.0
            << int(QIcon::Disabled);
    }

    void sameAsAllDrawnAtOnce()
    {
        QFETCH(QIcon, icon);
        QFETCH(QIcon, reference);
        QFETCH(int, size);
        QFETCH(qreal, dpr);
        QFETCH(int, mode);
        const auto m = QIcon::Mode(mode);
        QCOMPARE(image(icon.pixmap(QSize(size, size), dpr, m)),
                 image(reference.pixmap(QSize(size, size), dpr, m)));
        // Painted into a device of that ratio, as a button paints it.
        auto painted = [&](const QIcon &i) {
            // The image is sized in device pixels: 20 at ratio 1.5 gives 30 by 30.
            QImage out(QSize(size, size) * dpr, QImage::Format_ARGB32_Premultiplied);
            out.setDevicePixelRatio(dpr);
            // A new QImage has undefined contents, so without the fill the two images could differ
            // where the icon paints nothing.
            out.fill(Qt::transparent);
            QPainter p(&out);
            i.paint(&p, QRect(0, 0, size, size), Qt::AlignCenter, m);
            return out;
        };
        QCOMPARE(painted(icon), painted(reference));
    }

    void eachRatioDrawnWhenFirstAsked()
    {
        QList<qreal> drawn;
        const QIcon icon = drawnIcon(16, [&](QIcon &into, qreal dpr) {
            drawn.append(dpr);
            QPixmap pm(QSize(16, 16) * dpr);
            pm.setDevicePixelRatio(dpr);
            pm.fill(Qt::red);
            into.addPixmap(pm);
        });
        QVERIFY(!icon.isNull());
        // Asking isNull() must not cause any drawing either.
        QVERIFY(drawn.isEmpty());
        QCOMPARE(icon.pixmap(QSize(16, 16), 1.0).size(), QSize(16, 16));
        QCOMPARE(icon.pixmap(QSize(16, 16), 1.0, QIcon::Disabled).size(), QSize(16, 16));
        // The disabled pixmap is made from the normal one already drawn, so the second request
        // adds no call.
        QCOMPARE(drawn, QList<qreal>{1.0});
        QCOMPARE(icon.pixmap(QSize(16, 16), 2.0).size(), QSize(32, 32));
        QCOMPARE(drawn, (QList<qreal>{1.0, 2.0}));
        QIcon copy = icon;
        copy.detach();
        QCOMPARE(copy.pixmap(QSize(16, 16), 2.0).size(), QSize(32, 32));
        QCOMPARE(drawn.size(), 2); // a copy keeps what was drawn
        // The sizes are in device pixels, so the pixmap for ratio 2 is listed as 32 by 32.
        QCOMPARE(icon.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32)}));
    }
};

QTEST_MAIN(TestDrawnIcon)
#include "tst_drawn_icon.moc"
