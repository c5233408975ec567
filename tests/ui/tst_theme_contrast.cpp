// Every preset theme keeps its texts readable: the application palette, links, errors, the
// text on primary buttons, and the message rows' system lines and timestamps.
#include "models/chat_message.h"
#include "state/messages/message_row_values.h"
#include "ui/message/message_model.h"
#include "ui/message/message_row_layout.h"
#include "ui/theme.h"

#include <QApplication>
#include <QPalette>
#include <QTest>

namespace {

double ratio(const QColor &fg, const QColor &bg)
{
    // Translucent text is measured as it shows over its background.
    const quint32 back = bg.rgb() | 0xFF000000u;
    return MessageRows::contrastRatio(MessageRows::over(fg.rgba(), 1.0, back), back);
}

QString describe(const char *what, double r, double needed)
{
    return QStringLiteral("%1: %2 < %3")
        .arg(QString::fromUtf8(what), QString::number(r, 'f', 2), QString::number(needed));
}

} // namespace

class TestThemeContrast : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void themes_data()
    {
        QTest::addColumn<QString>("name");
        for (const UiTheme::CatalogueTheme &t : UiTheme::catalogue())
            QTest::newRow(t.colors.name.toUtf8().constData()) << t.colors.name;
    }

    void themes()
    {
        QFETCH(QString, name);
        const ColorTheme theme = *UiTheme::themeNamed(name);
        UiTheme::apply(theme);
        const QPalette p = QApplication::palette();
        const double normal = MessageRows::kTextContrast;
        const double large = MessageRows::kLargeTextContrast;
        struct Pair
        {
            const char *what;
            QColor fg, bg;
            double needed;
        };
        const QColor window = p.color(QPalette::Window);
        const QColor primary = UiTheme::color(theme.primary);
        const QList<Pair> pairs{
            {"text on window", p.color(QPalette::WindowText), window, normal},
            {"text on fields", p.color(QPalette::Text), p.color(QPalette::Base), normal},
            {"placeholder", p.color(QPalette::PlaceholderText), p.color(QPalette::Base), normal},
            {"button text", p.color(QPalette::ButtonText), p.color(QPalette::Button), normal},
            {"selected text", p.color(QPalette::HighlightedText), p.color(QPalette::Highlight),
             normal},
            {"link", p.color(QPalette::Link), window, normal},
            {"error", p.color(QPalette::BrightText), window, normal},
            {"secondary text on window", UiTheme::color(theme.textSecondary), window, normal},
            {"secondary text on surface", UiTheme::color(theme.textSecondary),
             UiTheme::color(theme.surface), normal},
            // Primary buttons write in bold.
            {"primary button", UiTheme::contrastOn(primary), primary, large},
        };
        for (const Pair &pair : pairs) {
            const double r = ratio(pair.fg, pair.bg);
            QVERIFY2(r >= pair.needed, qPrintable(describe(pair.what, r, pair.needed)));
        }

        // Message rows lie on the window background.
        const MessageRowTheme rows = MessageRowTheme::from(theme);
        const quint32 back = UiTheme::color(theme.background).rgb();
        const double time = MessageRows::contrastRatio(MessageRows::timeColour(rows), back);
        QVERIFY2(time >= normal, qPrintable(describe("timestamp", time, normal)));
        for (const char *text : {"Ana se unió al canal", "Ana ya no está conectado",
                                 "Ana ha sido expulsado", "Conectando..."}) {
            ChatMessage m(QStringLiteral("system"), QStringLiteral("#sala"),
                          QString::fromUtf8(text), Timestamp::now());
            const SystemLineStyle s = MessageRows::systemLineStyle(m, back);
            for (quint32 end :
                 {MessageRows::over(s.base, MessageRows::kPillBaseOpacity, back),
                  MessageRows::over(s.second, MessageRows::kPillSecondOpacity, back)}) {
                const double t = MessageRows::contrastRatio(s.shade600, end);
                const double n = MessageRows::contrastRatio(s.shade700, end);
                QVERIFY2(t >= normal, qPrintable(describe(text, t, normal)));
                QVERIFY2(n >= normal, qPrintable(describe(text, n, normal)));
            }
        }

        // In bubbles the time is dimmed over the bubble's own colour: the own bubble is the
        // primary colour, another's the surface. Both positions that draw it inside.
        for (const auto position :
             {MessageTimestampPosition::afterNick, MessageTimestampPosition::afterMessage}) {
            for (const bool own : {true, false}) {
                MessageRowStyle style;
                style.format = MessageFormat::bubble;
                style.context.theme = rows;
                style.context.ownNick = QStringLiteral("Lola");
                style.context.settings.showTimestamp = true;
                style.context.settings.timePosition = position;
                ChatMessage m(own ? QStringLiteral("Lola") : QStringLiteral("Ana"),
                              QStringLiteral("#sala"), QStringLiteral("hola a todos"),
                              Timestamp::now());
                MessageRowItem item(m, {}, QStringLiteral("k"));
                item.values = MessageRows::computeValues(m, style.context);
                const auto layout = MessageRowLayout::build(item, style, 600);
                QVERIFY(layout);
                const QColor time = layout->colorOfText(item.values.timeText);
                QVERIFY2(time.isValid(), qPrintable(layout->texts().join(u'|')));
                QColor under = own ? primary : UiTheme::color(theme.surface);
                if (position == MessageTimestampPosition::afterNick) {
                    // There it sits on a pill of the bubble's ink at low strength.
                    QColor ink = own ? UiTheme::contrastOn(primary) : QColor::fromRgba(rows.text);
                    ink.setAlphaF(own ? 0.20f : 0.08f);
                    under = QColor::fromRgba(MessageRows::over(ink.rgba(), 1.0, under.rgba()));
                }
                const double r = ratio(time, under);
                QVERIFY2(r >= normal, qPrintable(describe(own ? "own bubble time"
                                                              : "bubble time",
                                                          r, normal)));
            }
        }
    }
};

QTEST_MAIN(TestThemeContrast)
#include "tst_theme_contrast.moc"
