// The festive overlay: a stable arrangement per glyph list, the fall and sway formula, and
// its showing with the festive theme, gone with the festive switch or fewer animations.
#include "state/app/app_state.h"
#include "state/settings/appearance_state.h"
#include "state/settings/festive_glyphs.h"
#include "state/settings/festive_themes.h"
#include "state/settings/reduce_motion_notifier.h"
#include "support/temp_home.h"
#include "ui/festive_overlay.h"
#include "ui/theme.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <cmath>

namespace {

// Paints one frame straight into a transparent image, without showing the widget, and counts the
// pixels that are not fully transparent. Zero therefore means that nothing was drawn.
int paintedPixels(FestiveOverlay &overlay)
{
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    overlay.paintFrame(p, image.size());
    p.end();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 0;
    return n;
}

} // namespace

class TestFestiveOverlay : public QObject
{
    Q_OBJECT
    TempHome m_home;

private Q_SLOTS:
    // Two calls with the same glyphs must agree, so the arrangement cannot come from a generator
    // seeded anew each time. An empty glyph list gives an empty arrangement.
    void generation()
    {
        const QStringList navidad = FestiveThemes::find("navidad", {})->decorations;
        const QList<FallingGlyph> a = FestiveGlyphs::generate(navidad);
        QCOMPARE(a.size(), 16);
        const QList<FallingGlyph> b = FestiveGlyphs::generate(navidad);
        for (int i = 0; i < a.size(); ++i) {
            QCOMPARE(a.at(i).glyph, b.at(i).glyph);
            QCOMPARE(a.at(i).x, b.at(i).x);
            QVERIFY(navidad.contains(a.at(i).glyph));
            QVERIFY(a.at(i).speed >= 1 && a.at(i).speed <= 3);
            QVERIFY(a.at(i).size >= 16 && a.at(i).size <= 28);
            QVERIFY(a.at(i).sway >= 8 && a.at(i).sway <= 30);
        }
        QVERIFY(FestiveGlyphs::generate({}).isEmpty());
    }

    void position_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("phase");
        QTest::addColumn<double>("y");
        // p = frac(speed * t + phase); y = p * (H + 80) - 40, H = 200.
        QTest::newRow("start above the top") << 0.0 << 0.0 << -40.0;
        QTest::newRow("half way") << 0.25 << 0.0 << 100.0; // speed 2: p = 0.5
        QTest::newRow("wraps") << 0.75 << 0.25 << 0.0; // frac(1.75) = 0.75
    }

    void position()
    {
        QFETCH(double, t);
        QFETCH(double, phase);
        QFETCH(double, y);
        FallingGlyph g;
        g.x = 0.5;
        g.speed = 2;
        g.phase = phase;
        g.sway = 10;
        const QPointF at = FestiveGlyphs::position(g, t, 300, 200);
        const double raw = g.speed * t + phase;
        const double p = raw - std::floor(raw);
        // 280 is the height of 200 plus the 80 by which the path is longer than the area. In the
        // wrapping row raw is 1.75, p is 0.75 and y is 170.
        QCOMPARE(at.y(), p * 280 - 40);
        if (phase == 0.0)
            QCOMPARE(at.y(), y);
        // 150 is the glyph's x of 0.5 across a width of 300, and it swings at most 10 to either
        // side. At the start the sine is 0 and x is 150; in the wrapping row it is sin(3.25 pi),
        // about -0.71, and x is about 142.9.
        QCOMPARE(at.x(), 150 + std::sin((p * 4 + phase) * M_PI) * 10);
    }

    void showsWithTheFestiveThemeOnly()
    {
        AppStateOptions o;
        // The preferences go to the temporary home, so the test neither reads nor changes the
        // user's own.
        o.preferencesPath = m_home.configPath() + QStringLiteral("/o.json");
        o.themes = UiTheme::themeList();
        AppState app(std::move(o));
        QWidget area;
        area.resize(400, 300);
        FestiveOverlay *overlay = FestiveOverlay::attach(app, &area);
        area.show();
        QVERIFY(!overlay->isActive());
        QVERIFY(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));

        AppearanceState &appearance = AppearanceState::of(app);
        // Capitals and outer blanks in the value must not matter: this has to find the theme
        // "navidad".
        appearance.applyFestiveValue(QStringLiteral(" Navidad "));
        // The theme may take some turns of the event loop to appear, so this check waits. The
        // switch further down is expected to act at once.
        QTRY_VERIFY(overlay->isActive());
        QCOMPARE(overlay->geometry(), area.rect());
        QCOMPARE(overlay->glyphs().size(), 16);
        // Sets a fixed point of the fall, so the painted frame does not depend on how much time
        // has passed.
        overlay->setProgress(0.3);
        QVERIFY(paintedPixels(*overlay) > 0);

        // The festive switch removes it.
        appearance.festiveEnabled().setEnabled(false);
        QVERIFY(!overlay->isActive());
        appearance.festiveEnabled().setEnabled(true);
        // The theme's value survives the switch being off: it returns without being applied again.
        QVERIFY(overlay->isActive());

        // Fewer animations: still there, drawing nothing.
        app.reduceMotion().setReduceMotion(true);
        QVERIFY(overlay->drawsNothing());
        // paintFrame() itself must draw nothing, since the helper calls it directly and bypasses
        // any check made in a paint event.
        QCOMPARE(paintedPixels(*overlay), 0);
        app.reduceMotion().setReduceMotion(false);
        QVERIFY(paintedPixels(*overlay) > 0);

        area.resize(640, 480);
        QCOMPARE(overlay->geometry(), area.rect());
        // No value at all ends the overlay, even though the switch is still on.
        appearance.applyFestiveValue(std::nullopt);
        QVERIFY(!overlay->isActive());
    }
};

QTEST_MAIN(TestFestiveOverlay)
#include "tst_festive_overlay.moc"
