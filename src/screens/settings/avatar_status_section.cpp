/*
 * Builds the settings panel where the user picks an avatar image, opens the SVG avatar editor,
 * resets or removes the avatar, and edits the default away message. A picked file passes through
 * reading, preparation, a preview the user must accept, and local storage, then a coroutine
 * uploads it and retries once. The own-GIF notifier and the nick listeners both lead to refresh(),
 * which keeps the preview and buttons in step with the stored GIF and current nick. File picking,
 * link opening, confirmation, preview answers and notices go through replaceable callbacks, so the
 * flow can run without real dialogs.
 */
#include "screens/settings/avatar_status_section.h"

#include "state/settings/default_away.h"

#include "base/log.h"
#include "base/owned_wait.h"
#include "services/irc/irc_service.h"
#include "services/web/avatar_endpoints.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "state/avatars/avatar_image_decoder.h"
#include "state/avatars/avatar_lookup_cache.h"
#include "state/avatars/avatar_state.h"
#include "state/avatars/avatar_upload.h"
#include "state/avatars/avatar_version_notifier.h"
#include "ui/avatar_tile.h"
#include "ui/gif/animated_frame_view.h"
#include "ui/gif/animated_gif_player.h"
#include "ui/question_box.h"
#include "ui/theme.h"
#include "ui/toast_notice.h"

#include "ui/external_link.h"
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace {


// Both strings are escaped because the label text is markup; a "<" in a title would otherwise be
// read as a tag. The two-argument arg() substitutes in one pass, so a "%2" inside the title stays
// as it is.
QLabel *heading(const QString &title, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(QStringLiteral("<b>%1</b><br>%2").arg(title.toHtmlEscaped(),
                                                                  text.toHtmlEscaped()),
                             parent);
    label->setWordWrap(true);
    return label;
}

// The visible text doubles as the accessible name. The constructor overrides it where the text
// holds a symbol or is too vague by itself.
QPushButton *button(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setAccessibleName(text);
    return b;
}

// Makes at most two attempts and reports the result of the last one made. The endpoints, nick and
// image bytes are taken by value because the coroutine outlives the call that started it; the
// network manager is a reference and must stay alive until the upload ends.
QCoro::Task<AvatarUploadResult> uploadWithRetry(QPointer<QObject> guard,
                                                QNetworkAccessManager &network,
                                                NetworkConfig endpoints, QString nick,
                                                QByteArray gif, int retryDelayMs)
{
    AvatarUploadResult r = co_await AvatarUpload::uploadAvatarGif(network, endpoints, nick, gif);
    // A first failure is also final when the guarded object has gone, since nobody is left to
    // tell.
    if (r.success || !guard)
        co_return r;
    // The timer lives in the coroutine frame, so it survives the suspension. Starting it before
    // the wait is set up loses nothing, even with a delay of 0, because a timeout is delivered
    // only once control returns to the event loop.
    QTimer wait;
    wait.setSingleShot(true);
    wait.start(retryDelayMs);
    auto fired = untilSignal(&wait, &QTimer::timeout);
    co_await fired;
    // The guarded object may have been destroyed during the delay, so it is checked again before
    // the second upload.
    if (!guard)
        co_return r;
    co_return co_await AvatarUpload::uploadAvatarGif(network, endpoints, nick, gif);
}

// Side of the preview in pixels, shared by the view and its fallback picture so that the two
// match.
constexpr int kPreviewSide = 56;

// What the preview shows when its GIF cannot be loaded or decoded.
QImage brokenPicture()
{
    QImage out(kPreviewSide, kPreviewSide, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so the fill has to come before any painting.
    out.fill(UiTheme::withAlpha(UiTheme::textPrimary(), 0.08));
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    AnimatedFrameView::paintBrokenPicture(p, QRectF(out.rect()),
                                          UiTheme::withAlpha(UiTheme::textPrimary(), 0.6));
    return out;
}

} // namespace

// Widgets are created first, then the default callbacks, the layout and the connections; refresh()
// runs last because it touches the buttons and the preview.
AvatarStatusSection::AvatarStatusSection(AppState &app, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_preview(new AnimatedFrameView(kPreviewSide, &app.guardedFetcher(), this))
    , m_upload(button(QStringLiteral("Subir GIF o foto"), this))
    , m_removeGif(button(QStringLiteral("Quitar"), this))
    , m_generator(button(QStringLiteral("✨ Generar Avatar SVG"), this))
    , m_regenerate(button(QStringLiteral("🔄 Regenerar avatar (limpia GIF subido)"), this))
    , m_removeAvatar(button(QStringLiteral("➖ Quitar Avatar"), this))
    , m_away(new QLineEdit(this))
{
    setObjectName(QStringLiteral("avatarStatusSection"));
    setAccessibleName(QStringLiteral("Avatares y Estado"));
    // "Quitar" alone would not tell a screen reader user whether the GIF or the whole avatar goes,
    // and the names below drop the emoji shown on the buttons.
    m_removeGif->setAccessibleName(QStringLiteral("Quitar GIF"));
    m_generator->setAccessibleName(QStringLiteral("Generar Avatar SVG"));
    m_regenerate->setAccessibleName(QStringLiteral("Regenerar avatar (limpia GIF subido)"));
    m_removeAvatar->setAccessibleName(QStringLiteral("Quitar Avatar"));
    m_removeAvatar->setStyleSheet(QStringLiteral("color: #F44336;"));
    m_preview->setAccessibleName(QStringLiteral("Tu avatar GIF"));
    m_preview->setCornerRadius(8);
    m_preview->setFallback(brokenPicture());
    m_picker = [](QWidget *parent) {
        return QFileDialog::getOpenFileName(parent, QStringLiteral("Elegir imagen"), QString(),
                                            QStringLiteral("Imágenes (*.gif *.jpg *.jpeg *.png *.webp *.bmp)"));
    };
    // Full encoding keeps special characters percent-encoded in the string handed on; a space, for
    // example, stays "%20".
    m_opener = [this](const QUrl &url) {
        openExternalLink(url.toString(QUrl::FullyEncoded), this);
    };
    // The answer is written into a local through a reference, so the question has to be finished
    // before this returns. That is why it blocks in exec() instead of just being shown.
    m_confirm = [](QWidget *parent) {
        bool yes = false;
        removalQuestion(parent, [&yes] { yes = true; })->exec();
        return yes;
    };

    auto *v = new QVBoxLayout(this);
    v->addWidget(heading(QStringLiteral("Avatar global (GIF)"),
                         QStringLiteral("Elige un GIF animado o una foto (JPG, PNG o WebP). Las "
                                        "fotos se recortan en cuadrado. Se sube automáticamente y "
                                        "los demás lo verán sin entrar en ninguna web."),
                         this));
    auto *gifRow = new QHBoxLayout;
    gifRow->addWidget(m_preview);
    gifRow->addWidget(m_upload);
    gifRow->addWidget(m_removeGif);
    gifRow->addStretch(1);
    v->addLayout(gifRow);
    v->addWidget(heading(QStringLiteral("Generar Avatar SVG"),
                         QStringLiteral("Crea un avatar personalizado con el generador SVG"), this));
    v->addWidget(m_generator);
    v->addWidget(m_regenerate);
    v->addWidget(m_removeAvatar);
    v->addWidget(heading(QStringLiteral("✈ Mensaje de Ausencia por Defecto"),
                         QStringLiteral("Mensaje que se usará cuando actives away sin especificar uno"),
                         this));
    m_away->setPlaceholderText(QStringLiteral("Ej: Estoy ocupado, volveré pronto"));
    m_away->setAccessibleName(QStringLiteral("Mensaje de Ausencia por Defecto"));
    // The stored text is loaded before textChanged is connected below, so opening the panel does
    // not write the setting back.
    m_away->setText(m_app.preferences().getString(QLatin1String(DefaultAway::kKey)));
    v->addWidget(m_away);
    v->addStretch(1);

    connect(m_upload, &QPushButton::clicked, this, &AvatarStatusSection::pickAvatarGif);
    connect(m_removeGif, &QPushButton::clicked, this, [this] {
        m_app.avatars().ownGif().clear();
        say(QStringLiteral("Avatar GIF eliminado."), 4000);
    });
    // The address is built at click time, so it follows the network and nick in use then.
    connect(m_generator, &QPushButton::clicked, this, [this] {
        m_opener(AvatarEndpoints::avatarEditorUrl(m_app.irc().network(), ownNick()));
    });
    connect(m_regenerate, &QPushButton::clicked, this, &AvatarStatusSection::regenerate);
    connect(m_removeAvatar, &QPushButton::clicked, this, &AvatarStatusSection::removeAvatar);
    // Stores on every edit; there is no save button and no wait for the field to lose focus.
    connect(m_away, &QLineEdit::textChanged, this, [this](const QString &text) {
        DefaultAway::set(m_app.preferences(), m_app.irc(), text);
    });
    connect(&m_app.avatars().ownGif(), &StateNotifier::changed, this, &AvatarStatusSection::refresh);
    m_app.irc().ownNickListeners.add(this, [this](const QString &) { refresh(); });
    // Sets the starting state, as neither connection above has fired yet.
    refresh();
}

// Trimmed, so a nick made only of spaces counts as having none.
QString AvatarStatusSection::ownNick() const
{
    return m_app.irc().nick().trimmed();
}

// Without a nick the generator, regenerate and remove buttons are disabled, with a tooltip giving
// the reason. The upload button stays enabled because useGif() can store an image locally without
// one.
void AvatarStatusSection::refresh()
{
    const bool hasNick = !ownNick().isEmpty();
    const QString why = QStringLiteral("Conéctate para usar tu nick");
    for (QPushButton *b : {m_generator, m_regenerate, m_removeAvatar}) {
        b->setEnabled(hasNick);
        b->setToolTip(hasNick ? QString() : why);
    }
    const std::optional<QString> &gif = m_app.avatars().ownGif().value();
    m_removeGif->setVisible(gif.has_value());
    m_preview->setVisible(gif.has_value());
    // A data address plays its own bytes; any other is fetched.
    m_preview->player().setSource(gif.value_or(QString()));
}

// The text is recorded before it is delivered, so m_lastMessage is right whichever route is taken.
// A sink, when set, replaces the toast.
void AvatarStatusSection::say(const QString &text, int ms)
{
    m_lastMessage = text;
    if (m_noticeSink)
        m_noticeSink(text, ms);
    else
        ToastNotice::show(this, text, ms, ToastNotice::Placement::bottom);
}

// Returns true only when an upload was started. Cancelling, a read or preparation error, a
// declined preview, a refused store and a missing nick all give false, though in the last case the
// image has been saved.
bool AvatarStatusSection::pickAvatarGif()
{
    // An empty path stands for both a cancelled dialog and an unset picker, and ends quietly
    // without a notice.
    const QString path = m_picker ? m_picker(this) : QString();
    if (path.isEmpty())
        return false;
    const AvatarUpload::Picked picked = AvatarUpload::readPickedFile(path);
    if (!picked.error.isEmpty()) {
        say(picked.error, 4000);
        return false;
    }
    const AvatarUpload::Prepared prepared = AvatarUpload::prepare(picked.bytes, false);
    if (!prepared.gif) {
        say(prepared.error, 4000);
        return false;
    }
    // The preview receives the same prepared bytes that are stored and uploaded, not those of the
    // original file.
    if (confirmPreview(*prepared.gif, QFileInfo(path).fileName()))
        return useGif(*prepared.gif);
    return false;
}

// Blocks until the user answers. Only the accept button gives true; closing the window or pressing
// Escape counts as a refusal.
bool AvatarStatusSection::confirmPreview(const QByteArray &gif, const QString &fileName)
{
    // A preset answer skips the dialog entirely.
    if (m_previewAnswer)
        return m_previewAnswer(fileName);
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Usar como avatar"));
    dialog.setAccessibleName(QStringLiteral("Usar como avatar"));
    auto *v = new QVBoxLayout(&dialog);
    auto *title = new QLabel(QStringLiteral("🖼 <b>Usar como avatar</b>"), &dialog);
    v->addWidget(title);
    auto *name = new QLabel(&dialog);
    // A name wider than 280 pixels loses its end to an ellipsis, so a long file name cannot
    // stretch the dialog.
    name->setText(name->fontMetrics().elidedText(fileName, Qt::ElideRight, 280));
    v->addWidget(name);
    auto *tile = new AvatarTileWidget(&dialog);
    AvatarTileInputs in;
    in.nick = ownNick();
    in.size = 120;
    in.rounded = true;
    tile->setInputs(in);
    // The decode asks for 240, twice the tile's 120. If decoding fails the tile gets a null image
    // and the dialog still opens.
    tile->setPicture(AvatarImages::decodeSquare(gif, 240).value_or(QImage()));
    v->addWidget(tile, 0, Qt::AlignHCenter);
    auto *note = new QLabel(
        QStringLiteral("Así se verá tu avatar. Los demás usuarios lo verán en los canales."), &dialog);
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    v->addWidget(note);
    auto *buttons = new QDialogButtonBox(&dialog);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    QPushButton *use = buttons->addButton(QStringLiteral("✔ Usar este GIF"), QDialogButtonBox::AcceptRole);
    cancel->setAccessibleName(QStringLiteral("Cancelar"));
    use->setAccessibleName(QStringLiteral("Usar este GIF"));
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    connect(use, &QPushButton::clicked, &dialog, &QDialog::accept);
    v->addWidget(buttons);
    return dialog.exec() == QDialog::Accepted;
}

// Stores the image locally first and uploads afterwards, so a failed upload leaves the stored copy
// in place. uploadFinished() follows every path except a refused store; without a nick it is
// emitted before this function returns.
bool AvatarStatusSection::useGif(const QByteArray &gif)
{
    // Base64 turns each 3 bytes into 4 characters, so a 300,000-byte GIF becomes 400,000
    // characters plus the prefix. It is this longer string that set() accepts or refuses.
    const QString data = AvatarUpload::kGifDataPrefix + QString::fromLatin1(gif.toBase64());
    if (!m_app.avatars().ownGif().set(data)) {
        say(QStringLiteral("La imagen es demasiado grande (máximo 8 MB)."), 4000);
        return false;
    }
    // Read once and captured below, so the result is applied to the nick that was uploaded even if
    // the user changes it meanwhile.
    const QString nick = ownNick();
    if (nick.isEmpty()) {
        say(QStringLiteral("Avatar guardado. Se subirá cuando te conectes."), 4000);
        Q_EMIT uploadFinished();
        return false;
    }
    QPointer<AvatarStatusSection> self(this);
    AvatarState &avatars = m_app.avatars();
    QCoro::connect(uploadWithRetry(QPointer<QObject>(this), avatars.lookups().network(),
                                   avatars.lookups().endpoints(), nick, gif, m_retryDelayMs),
                   this, [self, nick](const AvatarUploadResult &r) {
                       if (!self)
                           return;
                       if (r.success) {
                           // The cached lookup is dropped before the version is bumped, so
                           // whatever reacts to the bump does not find the old entry.
                           self->m_app.avatars().lookups().invalidate(nick);
                           self->m_app.avatars().versions().bump(nick);
                           self->say(QStringLiteral("Avatar subido. Los demás usuarios lo verán "
                                                    "animado."),
                                     4000);
                       } else {
                           self->say(QStringLiteral("Avatar guardado aquí. No se pudo subir: ") +
                                         r.message.value_or(QStringLiteral("error")) +
                                         QStringLiteral("."),
                                     4000);
                       }
                       // Emitted after the notice on success and failure alike, so a listener can
                       // already read the final message.
                       Q_EMIT self->uploadFinished();
                   });
    return true;
}

// Has no check for an empty nick; it relies on refresh() keeping its button disabled then. The
// bump comes last, once the caches and the stored GIF are cleared.
void AvatarStatusSection::regenerate()
{
    const QString nick = ownNick();
    AvatarState &avatars = m_app.avatars();
    avatars.lookups().invalidate(nick);
    avatars.lookups().invalidateAll();
    avatars.ownGif().clear();
    avatars.versions().bump(nick);
    say(QStringLiteral("Avatar regenerado. Se actualizará en todos los lugares."), 3000);
}

void AvatarStatusSection::removeAvatar()
{
    // An unset confirmation callback counts as a "no", so nothing is removed without an explicit
    // yes.
    if (!m_confirm || !m_confirm(this))
        return;
    const bool removed = m_app.avatars().removeOwnAvatar(ownNick());
    say(removed ? QStringLiteral("Avatar eliminado. Se ha restaurado el avatar por defecto.")
                : QStringLiteral("No se pudo eliminar el avatar. Inténtalo de nuevo."),
        3000);
}

// Hands the box back so that the caller chooses how to run it; the default confirmation calls
// exec() and learns the answer through onConfirm.
QMessageBox *AvatarStatusSection::removalQuestion(QWidget *parent, std::function<void()> onConfirm)
{
    return askToConfirm(
        parent,
        {QMessageBox::Question, QStringLiteral("Quitar Avatar"),
         QStringLiteral("Se eliminará tu avatar personalizado y volverá el avatar por defecto "
                        "(iniciales con tu color). ¿Quieres continuar?"),
         QStringLiteral("Quitar"), QStringLiteral("avatarRemovalQuestion"), {}},
        std::move(onConfirm));
}
