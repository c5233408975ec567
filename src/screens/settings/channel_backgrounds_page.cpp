/*
 * Shows the stored channel-to-address pairs as a column of cards and lets the user add, change or
 * remove them. The notifier is the single store: the dialogs write to it through setBackground,
 * and its changed signal brings a rebuild of the whole column, so no dialog touches a card itself.
 * A thumbnail starts as a null image; a download or an inline decode fills the cache later and
 * causes another rebuild. Functions given to setAnswers take the place of the real dialogs but go
 * through the same address check.
 */
#include "screens/settings/channel_backgrounds_page.h"

#include "screens/channel/channel_background_loader.h"
#include "screens/settings/settings_widgets.h"
#include "services/web/web_request.h"
#include "state/app/app_state.h"
#include "state/avatars/avatar_image_decoder.h"
#include "state/channel/channel_backgrounds.h"
#include "ui/question_box.h"
#include "ui/theme.h"
#include "ui/toast_notice.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace {

// Wide enough that a usual picture address reads whole in its field.
constexpr int kAddressDialogWidth = 520;

// How long a thumbnail download may take, in milliseconds, as handed to webGet.
constexpr int kTimeoutMs = 15000;

// Keeps the alpha in the text: 0x80FF0000 becomes "#80ff0000", the alpha-first form that Qt style
// sheets read.
QString css(quint32 argb)
{
    return QColor::fromRgba(argb).name(QColor::HexArgb);
}

// The 50 × 50 tile: the picture cropped to cover, else an image icon on a tinted square.
QPixmap thumbnailPixmap(const QImage &picture, quint32 primary, qreal dpr)
{
    const int side = ChannelBackgroundsPage::kThumbnail;
    // The pixmap is sized in device pixels but painted in logical ones: at a ratio of 2 it holds
    // 100 × 100 pixels while the drawing below still works in 50 × 50.
    QPixmap out(QSize(side, side) * dpr);
    out.setDevicePixelRatio(dpr);
    // A new pixmap's contents are undefined, and the corners outside the rounded shape are never
    // painted, so they must be cleared first.
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, side, side), 8, 8);
    if (!picture.isNull()) {
        p.setClipPath(shape);
        // The whole picture is stretched to the square, so its proportions hold only when it is
        // already square, which is why the cache is filled by decodeSquareAsync.
        p.drawImage(QRectF(0, 0, side, side), picture);
        return out;
    }
    QColor tint = QColor::fromRgba(primary);
    // The square takes the theme's primary colour at a tenth of full opacity, replacing whatever
    // alpha it had; the icon is then drawn in the unchanged colour.
    tint.setAlphaF(0.10f);
    p.fillPath(shape, tint);
    QFont f = p.font();
    f.setPixelSize(24);
    p.setFont(f);
    p.setPen(QColor::fromRgba(primary));
    p.drawText(QRectF(0, 0, side, side), Qt::AlignCenter, QStringLiteral("🖼"));
    return out;
}

} // namespace

ChannelBackgroundsPage::ChannelBackgroundsPage(AppState &app, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_backgrounds(channelBackgrounds(app))
    , m_cards(new QVBoxLayout)
{
    setObjectName(QStringLiteral("backgroundsPage"));
    auto *page = new SettingsPage(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(page);
    auto *intro = settingsCaption(
        QStringLiteral("Configura imágenes de fondo personalizadas para cada canal"), page);
    intro->setFont(UiTheme::fontPx(14));
    page->add(intro);
    page->addGap(16);
    auto *cards = new QWidget(page);
    // m_cards was made without a parent; this call gives it to the container, which owns it from
    // here on. rebuild() needs the layout in place, so it runs last in the constructor.
    cards->setLayout(m_cards);
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(8);
    page->add(cards);
    auto *add = new QPushButton(QStringLiteral("＋  Agregar Imagen de Fondo"), page);
    add->setObjectName(QStringLiteral("addBackground"));
    add->setAccessibleName(QStringLiteral("Agregar Imagen de Fondo"));
    page->add(add);
    page->finish();
    connect(add, &QPushButton::clicked, this, &ChannelBackgroundsPage::showAddBackgroundDialog);
    connect(&m_backgrounds, &StateNotifier::changed, this, [this] {
        // A card's delete button may be the sender: rebuild once it has returned.
        QTimer::singleShot(0, this, &ChannelBackgroundsPage::rebuild);
    });
    // The signal tells of later changes only, so the first set of cards has to be built by hand.
    rebuild();
}

void ChannelBackgroundsPage::setAnswers(AddAnswer add, EditAnswer edit, RemoveAnswer remove)
{
    // An empty function is a valid argument: it puts the real dialog back for that action.
    m_addAnswer = std::move(add);
    m_editAnswer = std::move(edit);
    m_removeAnswer = std::move(remove);
}

void ChannelBackgroundsPage::rebuild()
{
    // takeAt only unlinks the item, and deleting a layout item leaves its widget alive, so both
    // are deleted. The widgets go at once, not through deleteLater, which is why the changed
    // handler must not call this directly from a card's click.
    while (QLayoutItem *item = m_cards->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // QMap iterates in key order, so the cards come out sorted by channel name, not in the order
    // they were added.
    const QMap<QString, QString> &map = m_backgrounds.value();
    if (map.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("No hay imágenes configuradas"));
        none->setObjectName(QStringLiteral("noBackgrounds"));
        QFont f = UiTheme::fontPx(14);
        f.setItalic(true);
        none->setFont(f);
        m_cards->addWidget(none);
        return;
    }
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        m_cards->addWidget(card(it.key(), it.value()));
}

// Builds one card from copies of its channel and address. Nothing updates a card in place; a
// changed address reaches the screen, and the edit dialog's starting text, through the next
// rebuild.
QWidget *ChannelBackgroundsPage::card(const QString &channel, const QString &address)
{
    const ColorTheme &theme = m_app.theme().value();
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("backgroundCard"));
    frame->setProperty("channel", channel);
    // The selector names the frame by its object name, so the labels and buttons inside do not
    // take on its background.
    frame->setStyleSheet(QStringLiteral("QFrame#backgroundCard { background: %1; border-radius: 12px; }")
                             .arg(css(theme.surface)));
    auto *h = new QHBoxLayout(frame);
    h->setContentsMargins(10, 8, 8, 8);
    auto *thumb = new QLabel(frame);
    thumb->setObjectName(QStringLiteral("backgroundThumbnail"));
    thumb->setFixedSize(kThumbnail, kThumbnail);
    // On the first build for an address this draws the placeholder; the rebuild after decoding
    // makes a new card with the picture.
    thumb->setPixmap(thumbnailPixmap(thumbnailFor(address), theme.primary, devicePixelRatioF()));
    thumb->setAccessibleName(QStringLiteral("Miniatura del fondo de ") + channel);
    h->addWidget(thumb);
    // The card's text opens the edit dialog.
    auto *open = new QPushButton(frame);
    open->setObjectName(QStringLiteral("editBackground"));
    open->setFlat(true);
    open->setCursor(Qt::PointingHandCursor);
    open->setAccessibleName(QStringLiteral("Editar Imagen de Fondo - ") + channel);
    auto *texts = new QVBoxLayout(open);
    texts->setContentsMargins(6, 0, 6, 0);
    auto *name = new QLabel(channel, open);
    // Plain text keeps a channel name or address that happens to contain markup from being
    // rendered as rich text.
    name->setTextFormat(Qt::PlainText);
    name->setFont(UiTheme::fontPx(14, QFont::Bold));
    auto *shownAddress = new QLabel(backgroundAddressShown(address), open);
    shownAddress->setObjectName(QStringLiteral("backgroundAddress"));
    shownAddress->setTextFormat(Qt::PlainText);
    shownAddress->setWordWrap(true);
    shownAddress->setFont(UiTheme::fontPx(12));
    // Room for two wrapped lines and 2 spare pixels: with a line spacing of 15 the label stops at
    // 32. A long data: address would otherwise stretch the card.
    shownAddress->setMaximumHeight(QFontMetrics(shownAddress->font()).lineSpacing() * 2 + 2);
    // The labels lie on top of the button, so mouse events must pass through them for the whole
    // text area to act as the button.
    for (QLabel *l : {name, shownAddress})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(name);
    texts->addWidget(shownAddress);
    // A push button's size hint comes from its own text and icon, not from labels laid out inside
    // it, so the height is set here to match the thumbnail.
    open->setMinimumHeight(kThumbnail);
    h->addWidget(open, 1);
    auto *remove = new QToolButton(frame);
    remove->setObjectName(QStringLiteral("removeBackground"));
    remove->setText(QStringLiteral("🗑"));
    remove->setToolTip(QStringLiteral("Eliminar"));
    remove->setAccessibleName(QStringLiteral("Eliminar imagen de fondo de ") + channel);
    remove->setStyleSheet(QStringLiteral("QToolButton { color: #F44336; font-size: 18px; }"));
    h->addWidget(remove);
    connect(open, &QPushButton::clicked, this,
            [this, channel, address] { showEditBackgroundDialog(channel, address); });
    connect(remove, &QToolButton::clicked, this,
            [this, channel] { confirmRemoveBackground(channel); });
    return frame;
}

// Returns what is known now and starts the work for the rest. The null entry goes into the cache
// before any request, so rebuilds during a download find it and do not ask again; a failed address
// therefore keeps its placeholder for the life of the page.
QImage ChannelBackgroundsPage::thumbnailFor(const QString &address)
{
    if (const auto it = m_thumbnails.constFind(address); it != m_thumbnails.cend())
        return *it;
    // Asked once: what cannot be had stays the placeholder.
    m_thumbnails.insert(address, QImage());
    if (!isAllowedBackgroundAddress(address))
        return {};
    AvatarImages::Limits limits;
    limits.maxBytes = ChannelBackgroundLoader::kMaxBytes;
    // The picture is decoded at device resolution: 50 at a ratio of 1, 75 at 1.5. A ratio below 1
    // counts as 1, so the side is never under 50.
    const int side = qRound(kThumbnail * std::max(1.0, devicePixelRatioF()));
    // Decoding and downloading end after this method has returned, when the page may already be
    // gone; the guarded pointer turns null in that case.
    QPointer<ChannelBackgroundsPage> self(this);
    // A failed decode leaves the null entry as it is. On success the picture must be cached before
    // the rebuild, since the new card calls thumbnailFor again and has to hit the cache instead of
    // starting another round.
    auto decoded = [self, address](std::optional<QImage> image) {
        if (!self || !image)
            return;
        self->m_thumbnails.insert(address, *image);
        self->rebuild();
    };
    if (address.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
        const qsizetype comma = address.indexOf(u',');
        // Estimates the decoded size before decoding, as 4 base64 characters give 3 bytes. With
        // the comma at 21 and an address of 4022 characters, 4001 / 4 * 3 gives 3000 bytes. A
        // missing comma gives -1 and is left as the placeholder.
        if (comma > 0 && (address.size() - comma) / 4 * 3 <= limits.maxBytes)
            AvatarImages::decodeSquareAsync(QByteArray::fromBase64(address.mid(comma + 1).toLatin1()),
                                            side, this, decoded, limits);
        return {};
    }
    // The coroutine takes all it needs as parameters, which are copied into its frame. Captures
    // would live in this local lambda, which is destroyed when the method returns while the
    // download is still waiting. The network manager is passed by reference and must outlive the
    // request.
    auto load = [](QPointer<ChannelBackgroundsPage> self, QNetworkAccessManager &network,
                   QString address, int side, AvatarImages::Limits limits,
                   std::function<void(std::optional<QImage>)> done) -> QCoro::Task<> {
        const WebResponse response =
            co_await webGet(network, QNetworkRequest(QUrl(address)), kTimeoutMs);
        // The page is checked first because it may have been destroyed during the wait, and
        // self.data() is used right after. Any status but 200, or a body over the limit, ends here
        // without a decode.
        if (!self || response.status != 200 || response.body.size() > limits.maxBytes)
            co_return;
        AvatarImages::decodeSquareAsync(response.body, side, self.data(), done, limits);
    };
    // The picture is delivered through decoded, so the callback that runs when the task ends has
    // nothing to do.
    QCoro::connect(load(this, m_app.network(), address, side, limits, decoded), this, [] {});
    return {};
}

void ChannelBackgroundsPage::notice(const QString &text)
{
    ToastNotice::show(this, text, 4000, ToastNotice::Placement::bottom);
}

namespace {

// What the chat can draw: anything else would be stored and never shown.
const QString kUnusableAddressText =
    QStringLiteral("La dirección debe empezar por http://, https:// o data:image/");

// Starts hidden; the save handlers show it when an address is refused and hide it again once the
// address passes.
QLabel *addressProblemLabel(QWidget *parent)
{
    auto *problem = new QLabel(kUnusableAddressText, parent);
    problem->setObjectName(QStringLiteral("backgroundProblem"));
    problem->setWordWrap(true);
    problem->setStyleSheet(QStringLiteral("color: #c62828;"));
    problem->hide();
    return problem;
}

} // namespace

void ChannelBackgroundsPage::showAddBackgroundDialog()
{
    // The supplied answer takes the same path as the dialog: trimmed, ignored when a field is
    // empty, and refused with a notice when the address is not allowed.
    if (m_addAnswer) {
        const Answer a = m_addAnswer();
        const QString channel = a.channel.trimmed();
        const QString address = a.address.trimmed();
        if (!a.accepted || channel.isEmpty() || address.isEmpty())
            return;
        if (!isAllowedBackgroundAddress(address)) {
            notice(kUnusableAddressText);
            return;
        }
        m_backgrounds.setBackground(channel, address);
        notice(QStringLiteral("Imagen de fondo agregada para ") + channel);
        return;
    }
    auto *d = new QDialog(this);
    // open() returns at once, so the dialog must delete itself on closing, and the handlers below
    // capture its widgets by value, not references to these local variables.
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setObjectName(QStringLiteral("addBackgroundDialog"));
    d->setWindowTitle(QStringLiteral("Agregar Imagen de Fondo"));
    d->setAccessibleName(QStringLiteral("Agregar Imagen de Fondo"));
    d->setMinimumWidth(kAddressDialogWidth);
    auto *form = new QFormLayout(d);
    form->setVerticalSpacing(16);
    auto *channel = new QLineEdit(d);
    channel->setObjectName(QStringLiteral("backgroundChannel"));
    channel->setAccessibleName(QStringLiteral("Canal"));
    channel->setPlaceholderText(QStringLiteral("#coralia"));
    auto *address = new QLineEdit(d);
    address->setObjectName(QStringLiteral("backgroundUrl"));
    address->setAccessibleName(QStringLiteral("URL de la Imagen"));
    address->setPlaceholderText(QStringLiteral("https://ejemplo.com/fondo.jpg"));
    form->addRow(QStringLiteral("Canal (ej: #coralia)"), channel);
    form->addRow(QStringLiteral("URL de la Imagen"), address);
    QLabel *problem = addressProblemLabel(d);
    form->addRow(problem);
    auto *buttons = new QDialogButtonBox(d);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    QPushButton *save = buttons->addButton(QStringLiteral("Guardar"), QDialogButtonBox::AcceptRole);
    cancel->setAccessibleName(QStringLiteral("Cancelar"));
    save->setAccessibleName(QStringLiteral("Guardar"));
    save->setDefault(true);
    form->addRow(buttons);
    connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    // The button box's accepted signal is left unconnected, so pressing save does not close the
    // dialog by itself; it closes only where this handler calls accept(). With d as context the
    // handler goes away with the fields it reads.
    connect(save, &QPushButton::clicked, d, [this, d, channel, address, problem] {
        const QString c = channel->text().trimmed();
        const QString a = address->text().trimmed();
        if (c.isEmpty() || a.isEmpty())
            return; // both are needed; the dialog stays
        // The dialog stays with what was typed, so it can be put right.
        problem->setVisible(!isAllowedBackgroundAddress(a));
        // The label's visibility doubles as the result of the check, which works because the
        // dialog is on screen while its button is being clicked; inside a hidden dialog
        // isVisible() would be false.
        if (problem->isVisible())
            return;
        m_backgrounds.setBackground(c, a);
        d->accept();
        notice(QStringLiteral("Imagen de fondo agregada para ") + c);
    });
    d->open();
}

void ChannelBackgroundsPage::showEditBackgroundDialog(const QString &channel,
                                                     const QString &current)
{
    if (m_editAnswer) {
        // No value means cancelled and changes nothing, while an empty string is a real answer: it
        // skips the address check and is passed on as the new address.
        if (const std::optional<QString> a = m_editAnswer(channel)) {
            if (!a->trimmed().isEmpty() && !isAllowedBackgroundAddress(a->trimmed())) {
                notice(kUnusableAddressText);
                return;
            }
            m_backgrounds.setBackground(channel, a->trimmed());
            notice(QStringLiteral("Imagen de fondo actualizada para ") + channel);
        }
        return;
    }
    auto *d = new QDialog(this);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setObjectName(QStringLiteral("editBackgroundDialog"));
    const QString title = QStringLiteral("Editar Imagen de Fondo - ") + channel;
    d->setWindowTitle(title);
    d->setAccessibleName(title);
    d->setMinimumWidth(kAddressDialogWidth);
    auto *form = new QFormLayout(d);
    auto *address = new QLineEdit(current, d);
    address->setObjectName(QStringLiteral("backgroundUrl"));
    address->setAccessibleName(QStringLiteral("URL de la Imagen"));
    form->addRow(QStringLiteral("URL de la Imagen"), address);
    QLabel *problem = addressProblemLabel(d);
    form->addRow(problem);
    auto *buttons = new QDialogButtonBox(d);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    QPushButton *save = buttons->addButton(QStringLiteral("Guardar"), QDialogButtonBox::AcceptRole);
    cancel->setAccessibleName(QStringLiteral("Cancelar"));
    save->setAccessibleName(QStringLiteral("Guardar"));
    save->setDefault(true);
    form->addRow(buttons);
    connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    connect(save, &QPushButton::clicked, d, [this, d, channel, address, problem] {
        // An empty address takes the picture away.
        const QString a = address->text().trimmed();
        // Blank input such as three spaces trims to an empty string, which shows no problem and
        // goes on to be stored; in the add dialog the same input is ignored.
        problem->setVisible(!a.isEmpty() && !isAllowedBackgroundAddress(a));
        if (problem->isVisible())
            return;
        m_backgrounds.setBackground(channel, a);
        d->accept();
        notice(QStringLiteral("Imagen de fondo actualizada para ") + channel);
    });
    d->open();
}

// Removal passes nullopt to the notifier, and the card disappears with the rebuild that follows,
// not here.
void ChannelBackgroundsPage::confirmRemoveBackground(const QString &channel)
{
    if (m_removeAnswer) {
        if (m_removeAnswer(channel))
            m_backgrounds.setBackground(channel, std::nullopt);
        return;
    }
    Question q;
    q.icon = QMessageBox::Warning;
    q.title = QStringLiteral("Eliminar Imagen");
    q.text = QStringLiteral("¿Eliminar la imagen de fondo del canal ") + channel + u'?';
    q.confirm = QStringLiteral("Eliminar");
    q.objectName = QStringLiteral("removeBackgroundQuestion");
    q.confirmStyle = QStringLiteral("color: #F44336;");
    QPointer<ChannelBackgroundsPage> self(this);
    // The callback runs after this method has returned, so it holds its own copy of the channel
    // and checks that the page still exists.
    askToConfirm(this, q, [self, channel] {
        if (self)
            self->m_backgrounds.setBackground(channel, std::nullopt);
    })->open();
}
