// Message rows: laying out 1000 mixed rows (plain, formatted, links, emoji, markdown, code,
// inline pictures and video tiles) at a fixed width, painting one screenful into an image, and
// switching the list to a conversation of 1000 messages (model reset, first layout and paint).
// One item = one row laid out, one screen painted, one switch. The layout and paint runs also
// go with a decoded picture in every row's avatar ("picture").
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/messages/irc_format.h"
#include "state/messages/link_preview_store.h"
#include "ui/message/message_delegate.h"
#include "ui/message/message_list_view.h"
#include "ui/message/message_model.h"
#include "ui/avatar_tile.h"
#include "ui/message/message_row_layout.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QNetworkAccessManager>
#include <QThreadPool>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kRows = 1000;
constexpr int kWidth = 760;
constexpr int kScreenHeight = 1000;
const QString kOwn = QStringLiteral("Nacho");

// A small picture sent inline, as a "[Imagen]" message carries it.
QString dataPicture()
{
    static const QString source = [] {
        QImage image(32, 24, QImage::Format_RGB32);
        image.fill(QColor(0xFF4CAF50));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
    }();
    return source;
}

QList<ChatMessage> mixedConversation(const QString &channel, int count)
{
    const QString b = QString(QChar(IrcFormat::kBold));
    const QString c = QString(QChar(IrcFormat::kColor));
    const QString r = QString(QChar(IrcFormat::kReset));
    const QStringList nicks{QStringLiteral("Marta"),   QStringLiteral("Luis"),
                            QStringLiteral("Ana"),     QStringLiteral("Pablo"),
                            QStringLiteral("Irene"),   kOwn,
                            QStringLiteral("RadioBot")};
    // In the radio's channel the bot is "lucero" and its lines are drawn as cards.
    const bool radio = channel == QStringLiteral("#vexariaradio");
    const QStringList botLines{
        QStringLiteral("♪ Ahora sonando: Nacha Pop - Chica de ayer"),
        QStringLiteral("🔴 EN VIVO con DJ Nébula DJ está al aire"),
        QStringLiteral("Nébula dj se desconectó, ahora música automatizada"),
        QStringLiteral("¡Bienvenidos al universo musical de Vexaria Radio! Pedidos con .pedir")};
    const qint64 base = QDateTime::currentMSecsSinceEpoch() - qint64(count) * 45'000;
    QList<ChatMessage> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        QString nick = nicks[(i / 3) % nicks.size()];
        if (radio && nick == QStringLiteral("RadioBot"))
            nick = QStringLiteral("lucero");
        QString text;
        switch (i % 9) {
        case 0:
            text = QStringLiteral("¡Hola a todos! ¿Qué tal va el día? 😀");
            break;
        case 1:
            text =
                QStringLiteral("Os dejo el plan:\n1. Quedamos en la plaza a las ocho.\n2. Cenamos "
                               "algo rápido por el centro antes de entrar, que luego no hay "
                               "tiempo para nada y la cola suele ser larguísima.\n3. ¡A "
                               "disfrutar!");
            break;
        case 2:
            text = b + QStringLiteral("Aviso:") + r + QStringLiteral(" empieza a las ") + c +
                   QStringLiteral("04,01las nueve") + r + QStringLiteral(", no lleguéis tarde.");
            break;
        case 3:
            text = QStringLiteral("se unió al canal");
            break;
        case 4:
            text = QStringLiteral("🎉🎸🔥");
            break;
        case 5:
            text = QStringLiteral("reparte palomitas a todo el mundo");
            break;
        case 6:
            text = QStringLiteral("Perfecto, allí estaré. Llevo la cámara y el trípode por si "
                                  "queréis fotos.");
            break;
        case 7:
            text = QStringLiteral("ya no está conectado");
            break;
        default:
            text = QStringLiteral("%1, ¿te acuerdas de traer el cargador?").arg(kOwn);
            break;
        }
        // Bodies of every kind: links, short names and emoticons, markdown, code.
        if (i % 9 != 3 && i % 9 != 7 && i % 9 != 5) {
            switch (i % 13) {
            case 10:
                text = QStringLiteral("## Lista\n- **uno** y *dos*\n- `tres`\n> una cita");
                break;
            case 11:
                text = QStringLiteral("Mira https://ejemplo.com/articulo?id=42 y ejemplo.org :)");
                break;
            case 12:
                text = QStringLiteral("```cpp\nint main() {\n    return 0; // fin\n}\n```");
                break;
            case 9:
                text = QStringLiteral(":fire: xD <3 :zumbo:");
                break;
            case 8:
                text = i % 26 == 8
                           ? QStringLiteral("el vídeo: https://ejemplo.com/clip.mp4 :)")
                           : QStringLiteral("[Imagen] %1 la foto").arg(dataPicture());
                break;
            default:
                break;
            }
        }
        ChatMessage m(nick, channel, text, Timestamp::fromMillis(base + qint64(i) * 45'000));
        m.messageId = QStringLiteral("%1-%2").arg(channel).arg(i);
        m.isSystem = i % 9 == 3 || i % 9 == 7;
        m.isAction = i % 9 == 5;
        if (radio && nick == QStringLiteral("lucero")) {
            m.message = botLines.at(i % botLines.size());
            m.isSystem = false;
            m.isAction = false;
        }
        if (i % 17 == 0)
            m.reactions = {{QStringLiteral("👍"), 2}};
        list.append(m);
    }
    return list;
}

QApplication &app()
{
    static int argc = 1;
    static char name[] = "bench_message_rows";
    static char *argv[] = {name, nullptr};
    static QApplication *instance = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Preview cards' pages go to loopback (refused), never to a look-up.
        qputenv("TERTULIX_TEST_FETCH_LOOPBACK", "1");
        auto *a = new QApplication(argc, argv);
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        return a;
    }();
    return *instance;
}

// With pictures on: every nick has a decoded avatar, as once the store has loaded them.
void usePictures(bool on)
{
    static const QImage picture = [] {
        QImage image(96, 96, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0xFF3F51B5));
        return image;
    }();
    if (on)
        AvatarTile::setPictureSource([](const QString &) { return &picture; });
    else
        AvatarTile::setPictureSource({});
}

QString labelOf(MessageFormat format, bool pictures)
{
    return toText(format) + (pictures ? QStringLiteral(", picture") : QString());
}

MessageRowStyle styleFor(MessageFormat format, bool pictures = false)
{
    usePictures(pictures);
    MessageRowStyle style;
    style.context.ownNick = kOwn;
    style.context.settings.channelFormat = format;
    static QNetworkAccessManager network;
    static GuardedFetcher fetcher(network);
    static LinkPreviewStore previews(fetcher);
    style.context.previews = &previews;
    style.baseFont = QApplication::font();
    style.format = format;
    return style;
}

// Paints every row once, as a running client has: glyphs drawn once stay in the font
// engine's cache (colour emoji otherwise decode their bitmaps for every measurement).
void warmGlyphs(const MessageModel &model, const MessageRowStyle &style)
{
    QImage image(kWidth, 400, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    for (int row = 0; row < model.rowCount(); ++row)
        MessageRowLayout::build(*model.item(row), style, kWidth)->paint(&painter, QPointF(0, 0));
    // Inline pictures are decoded by then, as in a list that has been shown a moment.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

// Laying out every row of a 1000-message conversation, as the first layout of the list does.
void BM_LayoutRows(benchmark::State &state)
{
    app();
    const MessageFormat format = MessageFormat(state.range(0));
    const bool pictures = state.range(1) != 0;
    const MessageRowStyle style = styleFor(format, pictures);
    MessageModel model;
    model.setContext(style.context);
    const bool radio = state.range(2) != 0;
    model.resetMessages(
        mixedConversation(radio ? QStringLiteral("#vexariaradio") : QStringLiteral("#bench"), kRows));
    warmGlyphs(model, style);
    for (auto _ : state) {
        int total = 0;
        for (int row = 0; row < model.rowCount(); ++row)
            total += MessageRowLayout::build(*model.item(row), style, kWidth)->height();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.SetLabel(qPrintable(labelOf(format, pictures)
                              + (radio ? QStringLiteral(", #vexariaradio") : QString())));
}
BENCHMARK(BM_LayoutRows)
    ->ArgsProduct({{int(MessageFormat::compact), int(MessageFormat::plain),
                    int(MessageFormat::bubble)},
                   {0, 1},
                   {0, 1}})
    ->Unit(benchmark::kMillisecond);

// One screenful (the newest rows that fill 1000 px) painted into an image.
void BM_PaintScreen(benchmark::State &state)
{
    app();
    const MessageFormat format = MessageFormat(state.range(0));
    const bool pictures = state.range(1) != 0;
    const MessageRowStyle style = styleFor(format, pictures);
    MessageModel model;
    model.setContext(style.context);
    model.resetMessages(mixedConversation(QStringLiteral("#bench"), kRows));
    std::vector<std::shared_ptr<const MessageRowLayout>> screen;
    int height = 0;
    for (int row = model.rowCount() - 1; row >= 0 && height < kScreenHeight; --row) {
        auto layout = MessageRowLayout::build(*model.item(row), style, kWidth);
        height += layout->height();
        screen.insert(screen.begin(), layout);
    }
    QImage image(kWidth, kScreenHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(QColor::fromRgba(style.context.theme.background));
        QPainter painter(&image);
        qreal y = kScreenHeight - height;
        for (const auto &layout : screen) {
            layout->paint(&painter, QPointF(0, y));
            y += layout->height();
        }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(qPrintable(
        QStringLiteral("%1, %2 rows").arg(labelOf(format, pictures)).arg(screen.size())));
}
BENCHMARK(BM_PaintScreen)
    ->ArgsProduct({{int(MessageFormat::compact), int(MessageFormat::plain),
                    int(MessageFormat::bubble)},
                   {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The widget switching between two conversations of 1000 messages: model reset, the list's
// first layout of every row and one paint of the screen. The rows of the conversation left
// are freed when the event loop is next idle, outside the measured time.
void BM_SwitchConversation(benchmark::State &state)
{
    app();
    QTemporaryDir dir;
    AppState::Options options;
    options.preferencesPath = dir.path() + QStringLiteral("/prefs.json");
    options.history.chatHistoryDirectory = dir.path() + QStringLiteral("/chat_history");
    AppState appState(std::move(options));
    usePictures(false);
    const MessageFormat format = MessageFormat(state.range(0));
    appState.preferences().setString(QStringLiteral("message_format_channel"),
                                     QString(memberName(format)));
    IRCService &irc = appState.irc();
    for (const QString &name : {QStringLiteral("#uno"), QStringLiteral("#dos")}) {
        ChatChannel &chat = irc.ensureChat(name);
        for (const ChatMessage &m : mixedConversation(name, kRows))
            chat.addMessage(m);
    }
    MessageListView list(appState);
    list.resize(kWidth, kScreenHeight);
    list.show();
    QCoreApplication::processEvents();
    QImage image(list.size(), QImage::Format_ARGB32_Premultiplied);
    bool first = true;
    for (auto _ : state) {
        list.setConversation(first ? QStringLiteral("#uno") : QStringLiteral("#dos"));
        first = !first;
        list.rowsView()->doItemsLayout();
        list.render(&image);
        benchmark::DoNotOptimize(image.constBits());
        // The event loop goes idle between two switches, as it does between a user's clicks.
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(qPrintable(toText(format)));
}
BENCHMARK(BM_SwitchConversation)
    ->Arg(int(MessageFormat::compact))
    ->Arg(int(MessageFormat::plain))
    ->Arg(int(MessageFormat::bubble))
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
