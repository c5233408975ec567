/*
 * Lets the user ask for a song by sending a chat command to a channel over IRC.
 * SongRequestPromoCard is the invitation, whose button runs a callback given by its creator;
 * openSongRequestDialog() creates the dialog, shows it without blocking and links its result to
 * another callback. The dialog's target is fixed when it is built, and targetFor() works out a
 * suitable one. submit() sends the line, closes the dialog and then announces the target through
 * requestSent.
 */
#include "screens/radio/song_request_dialog.h"

#include "screens/radio/radio_icons.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The gradient's middle stop and the disabled text colour in whiteButton(), rgba(91,42,134), spell
// out this same colour, so a change here has to be repeated in both.
const QString kPurple = QStringLiteral("#5B2A86");
const QString kGradient =
    QStringLiteral("qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #2C1A4D, stop:0.5 #5B2A86,"
                   " stop:1 #8E44AD)");

// The small letter-spaced "VEXARIA RADIO" above a bold title.
QWidget *headingBlock(const QString &title, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto *small = new QLabel(QStringLiteral("VEXARIA RADIO"), box);
    small->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.75); font-size: 10px;"
                                        " font-weight: bold; letter-spacing: 2px;"));
    auto *big = new QLabel(title, box);
    big->setStyleSheet(QStringLiteral("color: white; font-size: 18px; font-weight: bold;"));
    v->addWidget(small);
    v->addWidget(big);
    return box;
}

// A 40 px square with a 22 px icon in the middle. A radius of 20, half the side, makes it a full
// circle; 10 gives a square with rounded corners.
QLabel *badge(const QIcon &icon, bool round, QWidget *parent)
{
    auto *b = new QLabel(parent);
    b->setFixedSize(40, 40);
    b->setAlignment(Qt::AlignCenter);
    b->setPixmap(icon.pixmap(22, 22));
    b->setStyleSheet(QStringLiteral("background: rgba(255,255,255,0.16); border-radius: %1px;")
                         .arg(round ? 20 : 10));
    return b;
}

// The arrow is only decoration in the caption; the accessible name leaves it out so that a screen
// reader speaks the words alone.
QPushButton *whiteButton(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(QStringLiteral("➤  ") + text, parent);
    b->setAccessibleName(text);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; font-weight: bold;"
                                    " border: none; border-radius: 18px; padding: 8px 18px; }"
                                    "QPushButton:hover { background: #F3E5F5; }"
                                    "QPushButton:focus { border: 2px solid #F3E5F5; }"
                                    "QPushButton:disabled { background: rgba(255,255,255,0.45);"
                                    " color: rgba(91,42,134,0.55); }")
                         .arg(kPurple));
    return b;
}

} // namespace

// The given channel wins, then the open conversation, then the default. A value of blanks counts
// as missing: a channel of "  " with the conversation "#sala " gives "#sala". The result is
// therefore trimmed unless it is the default, which is returned as defined.
QString SongRequestDialog::targetFor(const std::optional<QString> &channel,
                                     const std::optional<QString> &openConversation)
{
    if (channel && !channel->trimmed().isEmpty())
        return channel->trimmed();
    if (openConversation && !openConversation->trimmed().isEmpty())
        return openConversation->trimmed();
    return QString::fromLatin1(kDefaultChannel);
}

SongRequestDialog::SongRequestDialog(AppState &app, QString target, QWidget *parent)
    : QDialog(parent)
    , m_app(app)
    , m_target(std::move(target))
{
    setWindowTitle(QStringLiteral("Pide tu canción"));
    setAccessibleName(windowTitle());
    setModal(true);
    setObjectName(QStringLiteral("songRequestDialog"));
    setMaximumWidth(460);
    setMinimumWidth(380);
    // The selector limits the gradient to the dialog itself; a bare background rule would be
    // inherited by the labels and buttons inside.
    setStyleSheet(QStringLiteral("QDialog#songRequestDialog { background: %1; }").arg(kGradient));

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(22, 20, 22, 18);
    v->setSpacing(14);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(badge(RadioIcons::icon(RadioIcons::Glyph::radio, Qt::white, 22), true, this));
    header->addWidget(headingBlock(QStringLiteral("Pide tu canción"), this), 1);
    m_close = new QToolButton(this);
    m_close->setIcon(RadioIcons::icon(RadioIcons::Glyph::close, Qt::white, 20));
    m_close->setToolTip(QStringLiteral("Cerrar"));
    m_close->setAccessibleName(QStringLiteral("Cerrar"));
    m_close->setAutoRaise(true);
    m_close->setCursor(Qt::PointingHandCursor);
    header->addWidget(m_close, 0, Qt::AlignTop);
    v->addLayout(header);

    auto *intro = new QLabel(
        QStringLiteral("Escribe el título y/o artista. Lucero la añadirá a la lista del DJ."), this);
    intro->setWordWrap(true);
    intro->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.9);"));
    v->addWidget(intro);

    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(QStringLiteral("Ej: Nacha Pop - Chica de ayer"));
    m_field->setAccessibleName(QStringLiteral("Canción pedida"));
    m_field->setStyleSheet(
        QStringLiteral("QLineEdit { color: white; background: rgba(255,255,255,0.12);"
                       " border: 1px solid rgba(255,255,255,0.35); border-radius: 12px;"
                       " padding: 8px; }"
                       "QLineEdit:focus { border: 2px solid rgba(255,255,255,0.85); }"));
    auto *fieldRow = new QHBoxLayout;
    fieldRow->setSpacing(8);
    auto *note = new QLabel(QStringLiteral("🎵"), this);
    note->setStyleSheet(QStringLiteral("color: white; font-size: 18px;"));
    fieldRow->addWidget(note);
    fieldRow->addWidget(m_field, 1);
    v->addLayout(fieldRow);

    auto *info = new QLabel(
        QStringLiteral(">_  .pedir <texto> — Añade tu petición a la lista del DJ"), this);
    // Keeps "<texto>" literal. Under the label's default automatic detection, text in angle
    // brackets can be taken for a rich text tag and vanish.
    info->setTextFormat(Qt::PlainText);
    info->setWordWrap(true);
    QFont mono = info->font();
    mono.setFamily(QStringLiteral("monospace"));
    // Tells Qt to pick some other fixed-width font where no family goes by the name "monospace".
    mono.setStyleHint(QFont::Monospace);
    info->setFont(mono);
    info->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.85); background: rgba(0,0,0,0.35);"
                                       " border-radius: 8px; padding: 8px;"));
    v->addWidget(info);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancel->setAccessibleName(QStringLiteral("Cancelar"));
    m_cancel->setFlat(true);
    m_cancel->setCursor(Qt::PointingHandCursor);
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { color: white; border: none; background: transparent;"
                                           " padding: 8px 14px; }"
                                           "QPushButton:focus { text-decoration: underline; }"));
    m_send = whiteButton(QStringLiteral("Enviar petición"), this);
    // With auto-default on, Enter in the field would both emit returnPressed and click a button of
    // the dialog, so one key press could run submit() twice or press cancel. The cancel button is
    // switched off for the same reason.
    m_send->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_send);
    v->addLayout(buttons);

    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_send, &QPushButton::clicked, this, &SongRequestDialog::submit);
    connect(m_field, &QLineEdit::returnPressed, this, &SongRequestDialog::submit);
    // A blank entry has nothing to ask for: the button says so rather than doing nothing.
    auto refreshSend = [this] {
        // Trims just as submit() does, so the button is enabled exactly when submit() would send
        // something.
        const bool blank = m_field->text().trimmed().isEmpty();
        m_send->setEnabled(!blank);
        m_send->setToolTip(blank ? QStringLiteral("Escribe el título o el artista de la canción")
                                 : QString());
    };
    // textChanged also reports changes made by code, so the button stays right however the text
    // gets there.
    connect(m_field, &QLineEdit::textChanged, this, refreshSend);
    // The field starts empty and has sent no change yet, so without this first run the button
    // would begin enabled.
    refreshSend();
    m_field->setFocus();
}

void SongRequestDialog::submit()
{
    // Enter in the field gets here even while the send button is disabled, so the blank test has
    // to be made again. The trimmed text is joined directly to kCommand, with nothing put between
    // them.
    const QString text = m_field->text().trimmed();
    if (text.isEmpty())
        return;
    // Offline the service queues the line, and it joins the channel first when needed.
    m_app.irc().sendMessage(m_target, QString::fromLatin1(kCommand) + text);
    // The dialog is closed before the signal goes out, so whoever handles requestSent finds it
    // already hidden. When it is set to delete itself on close, Qt defers the deletion to the
    // event loop, so emitting on the next line still uses a live object.
    accept();
    Q_EMIT requestSent(m_target);
}

// A card with one action: it does not open the request dialog itself but leaves that to the
// callback, so it needs neither the app state nor a target.
SongRequestPromoCard::SongRequestPromoCard(std::function<void()> onRequest, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("songRequestPromo"));
    setAccessibleName(QStringLiteral("Petición de canciones"));
    setStyleSheet(QStringLiteral("QFrame#songRequestPromo { background: %1; border-radius: 16px; }")
                      .arg(kGradient));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(16, 14, 16, 14);
    v->setSpacing(10);
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(badge(RadioIcons::icon(RadioIcons::Glyph::list, Qt::white, 22), false, this));
    header->addWidget(headingBlock(QStringLiteral("Petición de canciones"), this), 1);
    v->addLayout(header);
    auto *text =
        new QLabel(QStringLiteral("Pide tu tema favorito al DJ Lucero en #VexariaRadio."), this);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.9);"));
    v->addWidget(text);
    m_button = whiteButton(QStringLiteral("Pedir canción"), this);
    v->addWidget(m_button);
    // The callback moves into the lambda and lives as long as the connection does. It may be
    // empty, and calling an empty std::function throws, hence the test before the call.
    connect(m_button, &QPushButton::clicked, this, [onRequest = std::move(onRequest)] {
        if (onRequest)
            onRequest();
    });
}

// Returns at once with the dialog on screen; the outcome arrives later through onSent, which may
// be empty and is not called when the user cancels. The parent must not be null, because it is
// also the context of the connection: once it is destroyed, onSent is no longer called.
SongRequestDialog *openSongRequestDialog(AppState &app, QWidget *parent, const QString &target,
                                         std::function<void()> onSent)
{
    auto *dialog = new SongRequestDialog(app, target, parent);
    // The dialog frees itself when it closes, whether sent or cancelled, so the returned pointer
    // is good only until then and the caller must not delete it afterwards.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &SongRequestDialog::requestSent, parent,
                     [onSent = std::move(onSent)] {
                         if (onSent)
                             onSent();
                     });
    // Unlike exec(), open() runs no nested event loop, so the connection above has to be in place
    // beforehand and the caller carries on while the user types.
    dialog->open();
    return dialog;
}
