/*
 * Holds two dialogs: one asks for the password of a room, the other creates a voice or stream room
 * through the service. Both feed coroutines: RoomPasswordPrompt::ask() waits for its dialog to
 * finish, and CreateVoiceRoomDialog::create() waits for the service, emits finishedCreating and
 * then closes. While a creation runs, m_creating stops a second one, keeps refreshCreate() away
 * from the button and turns reject() into nothing. A dialog can be destroyed during its wait, so
 * the code after each wait checks for that first.
 */
#include "screens/rooms/room_dialogs.h"

#include "base/owned_wait.h"
#include "ui/motion/spinner.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Bullets however the style draws hidden text.
void hideText(QLineEdit *field)
{
    field->setEchoMode(QLineEdit::Password);
    // 8226 is U+2022, the bullet, in decimal. The rule only shows while the echo mode hides the
    // text, so it can stay in place when the reveal button switches to normal text.
    field->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; }"));
}

} // namespace

RoomPasswordDialog::RoomPasswordDialog(const QString &roomName, bool refused, QWidget *parent)
    : QDialog(parent)
    , m_field(new QLineEdit(this))
{
    setObjectName(QStringLiteral("roomPasswordDialog"));
    setWindowTitle(QStringLiteral("Sala protegida"));
    setAccessibleName(windowTitle());
    auto *v = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Sala protegida"), this);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() + 2);
    title->setFont(tf);
    v->addWidget(title);
    const QString label = QStringLiteral("Contraseña de \"%1\"").arg(roomName);
    auto *caption = new QLabel(label, this);
    caption->setWordWrap(true);
    // Ties the caption to the field for assistive tools; the field already exists, being made in
    // the initialiser list.
    caption->setBuddy(m_field);
    v->addWidget(caption);
    // The only difference between a first and a repeated question; the field starts empty in both.
    if (refused) {
        auto *again = new QLabel(QStringLiteral("Esa contraseña no es correcta. Prueba otra vez."),
                                 this);
        again->setObjectName(QStringLiteral("passwordRefused"));
        again->setWordWrap(true);
        again->setStyleSheet(QStringLiteral("color: #D32F2F;"));
        v->addWidget(again);
    }
    hideText(m_field);
    m_field->setAccessibleName(label);
    m_field->setPlaceholderText(QStringLiteral("Contraseña"));
    v->addWidget(m_field);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    auto *enter = new QPushButton(QStringLiteral("Entrar"), this);
    // Enter in the field submits. Cancel gives up auto-default so that it does not take over this
    // role when it has the focus.
    enter->setDefault(true);
    cancel->setAutoDefault(false);
    buttons->addWidget(cancel);
    buttons->addWidget(enter);
    v->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(enter, &QPushButton::clicked, this, &QDialog::accept);
    setMinimumWidth(320);
    m_field->setFocus();
}

// The text exactly as typed, blanks included. It can be empty, since nothing holds Entrar back.
QString RoomPasswordDialog::password() const
{
    return m_field->text();
}

namespace RoomPasswordPrompt {

// The parameters are taken by value because the coroutine outlives the call that starts it: a
// reference to a caller's temporary would dangle after the first wait.
QCoro::Task<std::optional<QString>> ask(QPointer<QWidget> parent, QString roomName, bool refused)
{
    if (!parent)
        co_return std::nullopt;
    auto *dialog = new RoomPasswordDialog(roomName, refused, parent);
    // The dialog deletes itself after closing, so its field can't be read once the wait is over.
    // That is why the handler below copies the password out while the dialog still exists.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    std::optional<QString> answer;
    // Connected before the wait is set up: slots run in the order they were connected, so answer
    // is filled by the time the coroutine resumes. The reference points into the coroutine's
    // frame, which is kept while it is suspended.
    QObject::connect(dialog, &QDialog::finished, dialog, [&answer, dialog](int result) {
        if (result == QDialog::Accepted)
            answer = dialog->password();
    });
    dialog->open();
    dialog->field()->setFocus();
    auto finished = untilSignal(dialog, &QDialog::finished);
    // A wait that fails gives no answer, just like Cancelar.
    if (!co_await finished)
        co_return std::nullopt;
    co_return answer;
}

} // namespace RoomPasswordPrompt

// Any mode other than "stream" becomes "voz", so m_mode only ever holds one of the two. The
// service is kept by reference and must outlive the dialog. The spinner is a child of m_create, so
// that button has to be declared before it.
CreateVoiceRoomDialog::CreateVoiceRoomDialog(VoiceRoomService &service, const QString &mode,
                                             const QString &ownNick, QWidget *parent)
    : QDialog(parent)
    , m_service(service)
    , m_mode(mode == QLatin1String("stream") ? mode : QStringLiteral("voz"))
    , m_nick(ownNick)
    , m_voice(new QPushButton(QStringLiteral("🎙️ Voz"), this))
    , m_stream(new QPushButton(QStringLiteral("📢 Stream"), this))
    , m_name(new QLineEdit(this))
    , m_password(new QLineEdit(this))
    , m_reveal(new QToolButton(this))
    , m_cancel(new QPushButton(QStringLiteral("Cancelar"), this))
    , m_create(new QPushButton(QStringLiteral("✔ Crear"), this))
    , m_spinner(new SpinnerWidget(16, m_create))
{
    setObjectName(QStringLiteral("createVoiceRoomDialog"));
    auto *v = new QVBoxLayout(this);
    auto *choice = new QHBoxLayout;
    choice->setSpacing(0);
    auto *group = new QButtonGroup(this);
    // One of the two stays checked: clicking the checked one again does not release it.
    group->setExclusive(true);
    for (QPushButton *b : {m_voice, m_stream}) {
        b->setCheckable(true);
        // Leaves Enter to the create button even when one of these has the focus.
        b->setAutoDefault(false);
        group->addButton(b);
        choice->addWidget(b);
    }
    m_voice->setAccessibleName(QStringLiteral("Voz"));
    m_stream->setAccessibleName(QStringLiteral("Stream"));
    v->addLayout(choice);
    auto *nameLabel = new QLabel(QStringLiteral("Nombre de la sala"), this);
    nameLabel->setBuddy(m_name);
    v->addWidget(nameLabel);
    m_name->setAccessibleName(QStringLiteral("Nombre de la sala"));
    m_name->setMaxLength(100);
    v->addWidget(m_name);
    auto *passwordLabel = new QLabel(QStringLiteral("Contraseña (opcional)"), this);
    passwordLabel->setBuddy(m_password);
    v->addWidget(passwordLabel);
    auto *passwordRow = new QHBoxLayout;
    hideText(m_password);
    m_password->setAccessibleName(QStringLiteral("Contraseña (opcional)"));
    passwordRow->addWidget(m_password, 1);
    m_reveal->setText(QStringLiteral("👁"));
    m_reveal->setToolTip(QStringLiteral("Mostrar u ocultar"));
    m_reveal->setAccessibleName(m_reveal->toolTip());
    m_reveal->setCheckable(true);
    passwordRow->addWidget(m_reveal);
    v->addLayout(passwordRow);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel->setAutoDefault(false);
    m_create->setDefault(true);
    m_create->setAccessibleName(QStringLiteral("Crear"));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_create);
    v->addLayout(buttons);
    // The spinner is in no layout; create() places and shows it.
    m_spinner->hide();
    setMinimumWidth(340);

    // Uses clicked and not toggled, because applyMode() calls setChecked(), which emits toggled
    // and would lead straight back here.
    connect(m_voice, &QPushButton::clicked, this, [this] { setMode(QStringLiteral("voz")); });
    connect(m_stream, &QPushButton::clicked, this, [this] { setMode(QStringLiteral("stream")); });
    connect(m_reveal, &QToolButton::toggled, this, [this](bool shown) {
        m_password->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The returned task is dropped; QCoro lets the coroutine run to its end all the same.
    connect(m_create, &QPushButton::clicked, this, [this] { create(); });
    connect(m_name, &QLineEdit::textChanged, this, &CreateVoiceRoomDialog::refreshCreate);
    // These two bring title, choice and button in line with the starting values, so they need
    // every widget in place.
    applyMode();
    refreshCreate();
    m_name->setFocus();
}

// Applies the same fallback as the constructor. A switch during a running creation does not affect
// it, since create() works on its own copy.
void CreateVoiceRoomDialog::setMode(const QString &mode)
{
    m_mode = mode == QLatin1String("stream") ? mode : QStringLiteral("voz");
    applyMode();
}

// The one place that carries m_mode over to the title, the accessible name and the two buttons.
void CreateVoiceRoomDialog::applyMode()
{
    const bool stream = m_mode == QLatin1String("stream");
    setWindowTitle(stream ? QStringLiteral("📢 Nuevo stream") : QStringLiteral("🎙️ Nueva sala de voz"));
    setAccessibleName(stream ? QStringLiteral("Nuevo stream") : QStringLiteral("Nueva sala de voz"));
    m_voice->setChecked(!stream);
    m_stream->setChecked(stream);
}

void CreateVoiceRoomDialog::refreshCreate()
{
    // The button is blank and disabled during a creation, and typing in the name field must not
    // enable it again. create() calls this once more after clearing the flag.
    if (m_creating)
        return;
    // Without a name, or before the nick is known, there is nothing to create yet.
    const bool named = !m_name->text().trimmed().isEmpty();
    // A name of blanks alone counts as none. The tooltip names the first thing lacking: the name,
    // then the nick.
    const bool can = named && !m_nick.isEmpty();
    m_create->setEnabled(can);
    m_create->setToolTip(can      ? QString()
                         : named ? QStringLiteral("Disponible al conectar con tu nick")
                                 : QStringLiteral("Escribe un nombre para la sala"));
}

// Cancel, Escape and closing the window all come through here. create() closes with done()
// instead.
void CreateVoiceRoomDialog::reject()
{
    if (!m_creating)
        QDialog::reject();
}

QCoro::Task<> CreateVoiceRoomDialog::create()
{
    if (m_creating)
        co_return;
    const QString name = m_name->text().trimmed();
    const QString password = m_password->text().trimmed();
    if (name.isEmpty() || m_nick.isEmpty())
        co_return;
    // Set before the first wait, so a second press of the button returns at the top.
    m_creating = true;
    m_create->setText(QString());
    m_create->setEnabled(false);
    // Centred by hand: in a button 90 px wide a spinner of 16 px goes to x = 37.
    m_spinner->move((m_create->width() - m_spinner->width()) / 2,
                    (m_create->height() - m_spinner->height()) / 2);
    m_spinner->show();
    // The mode buttons stay usable during the wait, so the mode sent is kept for the signal at the
    // end.
    const QString mode = m_mode;
    QPointer<CreateVoiceRoomDialog> self(this);
    QCoro::Task<std::optional<VoiceRoom>> creating =
        m_service.createRoom(mode, name, m_nick, password);
    const std::optional<VoiceRoom> room = co_await std::move(creating);
    // The owner may have deleted the dialog meanwhile; no member may be touched then.
    if (!self)
        co_return;
    // Cleared before refreshCreate(), which does nothing while it is set, and before the dialog
    // closes.
    m_creating = false;
    m_spinner->hide();
    m_create->setText(QStringLiteral("✔ Crear"));
    refreshCreate();
    // Emitted before done(), while the dialog is surely still there for the receivers. It closes
    // after a failure as well; an empty room is how they learn of it.
    Q_EMIT finishedCreating(room, mode, name);
    done(room ? QDialog::Accepted : QDialog::Rejected);
}
