// Every preset theme keeps its texts readable: the application palette, links, errors, the
// text on primary buttons, the message rows' system lines and timestamps, and the chat
// screen's own surfaces: the signs beside members' nicks, the panel and dialog headers with
// their buttons, and the chat style chips of the settings.
#include "models/chat_message.h"
#include "screens/chat/chat_colours.h"
#include "screens/people/channel_list_dialogs.h"
#include "screens/settings/settings_widgets.h"
#include "screens/settings/settings_window.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/member_list.h"
#include "state/messages/message_row_values.h"
#include "state/settings/chat_style_presets.h"
#include "support/temp_home.h"
#include "ui/message/message_model.h"
#include "ui/message/message_row_layout.h"
#include "ui/theme.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

namespace {

// Gives the contrast ratio of fg on bg. bg counts as opaque, while fg keeps its alpha and is
// blended first: white at half strength on black measures about 5.3:1 and not 21:1.
double ratio(const QColor &fg, const QColor &bg)
{
    // Translucent text is measured as it shows over its background.
    const quint32 back = bg.rgb() | 0xFF000000u;
    return MessageRows::contrastRatio(MessageRows::over(fg.rgba(), 1.0, back), back);
}

// Builds a failure message. All three texts go into one arg() call, so a sign such as the "%"
// passed by chatSurfaces() is not searched for markers. r is rounded to two places: 4.496 against
// 4.5 reads "4.50 < 4.5".
QString describe(const char *what, double r, double needed)
{
    return QStringLiteral("%1: %2 < %3")
        .arg(QString::fromUtf8(what), QString::number(r, 'f', 2), QString::number(needed));
}

// The text colour a widget's style sheet gives it ("#rrggbb" or "rgba(r,g,b,a)").
QColor sheetColour(const QWidget *w)
{
    // The group in front of "color:" demands the start, a space, a semicolon or a brace, so
    // "background-color: #112233; color: #445566" gives #445566. A colour in another spelling,
    // such as a name, does not match and the result is an invalid QColor.
    static const QRegularExpression re(QStringLiteral(
        "(?:^|[ ;{])color: *(?:(#[0-9a-fA-F]{6,8})|rgba\\((\\d+),(\\d+),(\\d+),([0-9.]+)\\))"));
    const QRegularExpressionMatch m = re.match(w->styleSheet());
    if (!m.hasMatch())
        return {};
    if (!m.captured(1).isEmpty())
        return QColor(m.captured(1));
    QColor c(m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    c.setAlphaF(m.captured(5).toFloat());
    return c;
}

} // namespace

// UiTheme::apply() changes the whole application, so a theme stays in force after its row ends;
// each slot therefore applies its own before it reads a palette or builds a widget. themes() and
// chatSurfaces() run once per catalogue theme, while chatStyleChips() builds one window and walks
// through the themes itself.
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
        // Must come before the palette is read: p is a copy and would keep the previous theme's
        // colours.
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
            // QVERIFY2 returns from the slot on failure, so a row reports the first pair that
            // falls short and skips what follows.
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
            // The pill's two colours have an opacity each, so they are blended over the background
            // before measuring. Both shades must read at both ends, which makes four checks per
            // line of text.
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
                // The values go in before build() gets the item. Their timeText is then what finds
                // the time's colour in the finished layout, so both must come from the same
                // computation.
                item.values = MessageRows::computeValues(m, style.context);
                const auto layout = MessageRowLayout::build(item, style, 600);
                QVERIFY(layout);
                const QColor time = layout->colorOfText(item.values.timeText);
                // No valid colour means the time was not found among the layout's texts; the
                // message lists those it has.
                QVERIFY2(time.isValid(), qPrintable(layout->texts().join(u'|')));
                QColor under = own ? primary : UiTheme::color(theme.surface);
                if (position == MessageTimestampPosition::afterNick) {
                    // There it sits on a pill of the bubble's ink at low strength.
                    QColor ink = own ? UiTheme::contrastOn(primary) : QColor::fromRgba(rows.text);
                    // The pill's strength lies in the ink's alpha, so over() below gets 1.0. An
                    // ink channel of 255 at 0.20 on a primary channel of 100 gives 0.2 * 255 + 0.8
                    // * 100 = 131, and the time is measured against that.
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

    // Same rows as themes(), so chatSurfaces() finds the "name" column it fetches.
    void chatSurfaces_data() { themes_data(); }
    void chatSurfaces()
    {
        QFETCH(QString, name);
        const ColorTheme theme = *UiTheme::themeNamed(name);
        UiTheme::apply(theme);
        const ChatColours c = ChatColours::from(theme);
        const double normal = MessageRows::kTextContrast;

        // The signs beside a member's nick, on the member panel.
        for (const char *sign : {"~", "&", "@", "%", "+"}) {
            const QColor fg = QColor::fromRgba(
                roleSignColour(QString::fromLatin1(sign), c.textSecondary.rgba(), c.panel().rgba()));
            const double r = ratio(fg, c.panel());
            QVERIFY2(r >= normal, qPrintable(describe(sign, r, normal)));
        }

        // Headers are a gradient from primary to secondary: their ink reads at both ends.
        auto acrossHeader = [&](const char *what, const QColor &ink) {
            // A widget whose sheet names no colour gives an invalid QColor, which would be
            // measured as black; it fails here instead. A failed check returns from this lambda
            // only, so the slot goes on.
            QVERIFY2(ink.isValid(), what);
            for (const QColor &end : {c.headerFrom(), c.headerTo()}) {
                const double r = ratio(ink, end);
                QVERIFY2(r >= normal, qPrintable(describe(what, r, normal)));
            }
        };
        acrossHeader("panel header", c.headerText());
        // The channel list's header: title, count and its close button.
        IRCService::Options o;
        IRCService irc(o);
        ChannelListBrowser browser(irc, c);
        // Counts the widgets found. The loops below pass without a check when no text or name
        // matches, so the final count of 2, one title and one close button, shows that both were
        // reached.
        int checked = 0;
        for (QLabel *l : browser.findChildren<QLabel *>()) {
            if (l->text() == QLatin1String("Lista de Canales")) {
                acrossHeader("channel list title", sheetColour(l));
                ++checked;
            }
        }
        for (QToolButton *b : browser.findChildren<QToolButton *>()) {
            if (b->accessibleName() == QLatin1String("Cerrar")) {
                acrossHeader("channel list close button", sheetColour(b));
                // acrossHeader() measured the button's ink against the gradient, which is its
                // ground only while the button has no fill.
                QVERIFY2(b->styleSheet().contains(QLatin1String("background: transparent")),
                         "the close button draws no fill of its own over the header");
                ++checked;
            }
        }
        QCOMPARE(checked, 2);
    }

    // "Estilo del chat": every chip's label reads on the chip in every theme, and fits it.
    void chatStyleChips()
    {
        // Declared first, so it outlives app, whose preferences file lies under it.
        TempHome home;
        AppStateOptions o;
        o.preferencesPath = home.configPath() + QStringLiteral("/chips.json");
        o.themes = UiTheme::themeList();
        AppState app(std::move(o));
        // Carries the app's theme to UiTheme, so that the settle() calls in the loop reach
        // UiTheme::surface(), which is read again after each. The apply() that follows sets the
        // current theme before the window is built.
        UiTheme::follow(app.theme(), &app);
        UiTheme::apply(app.theme().value());
        SettingsWindow w(app);
        w.resize(520, 2400);
        w.show();
        w.findChild<SettingsNavRow *>("home_appearance")->click();
        QWidget *page = w.page(QStringLiteral("appearance"));
        for (const UiTheme::CatalogueTheme &t : UiTheme::catalogue()) {
            app.theme().settle(t.colors);
            const QColor surface = UiTheme::surface();
            for (const ChatStylePreset &preset : ChatStylePresets::all()) {
                // Looked up anew for every theme, so no pointer is kept across a theme change.
                auto *tile = page->findChild<QPushButton *>(QStringLiteral("preset_") + preset.id);
                QVERIFY(tile);
                const double r = ratio(sheetColour(tile), surface);
                QVERIFY2(r >= MessageRows::kTextContrast,
                         qPrintable(t.colors.name + u' ' +
                                    describe(preset.label.toUtf8().constData(), r,
                                             MessageRows::kTextContrast)));
                QFont bold = tile->font();
                bold.setPointSizeF(9);
                bold.setBold(true);
                // Asks for 16 pixels beside the text, measured in 9 point bold: a label 60 pixels
                // wide needs a tile of at least 76.
                QVERIFY2(QFontMetrics(bold).horizontalAdvance(preset.label) + 16 <= tile->width(),
                         qPrintable(preset.label));
            }
        }
    }
};

// Supplies main() and creates the QApplication that palettes and widgets need before a slot runs.
// The moc output is included after the class because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestThemeContrast)
#include "tst_theme_contrast.moc"
