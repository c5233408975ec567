/*
 * Builds four small self-deleting dialogs: joining a channel, explaining a refused join, answering
 * an invitation and listing the keyboard shortcuts. None of them talks to the server: the first
 * three report the user's choice through signals, and whoever opened the dialog acts on it. Typed
 * keys are trimmed, and a blank one is never passed on as an empty string. Since each dialog is
 * deleted once closed, its signals are the place to get what was typed.
 */
#include "chat_screen_dialogs.h"

#include "services/irc/irc_service.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

// Builds the form and sends the accept button to submit() instead of accept(), so a bad name can
// keep the dialog open.
JoinChannelDialog::JoinChannelDialog(QWidget *parent)
    : QDialog(parent)
    , m_name(new QLineEdit(this))
    , m_key(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Unirse a canal"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *v = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Unirse a canal"), this);
    QFont tf = title->font();
    tf.setPointSizeF(12);
    tf.setBold(true);
    title->setFont(tf);
    v->addWidget(title);
    auto *form = new QFormLayout;
    m_name->setPlaceholderText(QStringLiteral("#canal"));
    m_key->setPlaceholderText(QStringLiteral("Opcional"));
    m_key->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Nombre del canal"), m_name);
    form->addRow(QStringLiteral("Contraseña (si el canal la requiere)"), m_key);
    v->addLayout(form);
    // Stays hidden until submit() finds a bad name, so the empty form shows no error.
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("joinNameProblem"));
    m_problem->setStyleSheet(QStringLiteral("color: #c62828;"));
    m_problem->hide();
    v->addWidget(m_problem);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    QPushButton *join = buttons->addButton(QStringLiteral("Unirse"), QDialogButtonBox::AcceptRole);
    join->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, this, &JoinChannelDialog::submit);
    v->addWidget(buttons);
    m_name->setFocus();
}

// Checks the name, reports it with its optional key and closes. An empty name is ignored without a
// message.
void JoinChannelDialog::submit()
{
    QString name = m_name->text().trimmed();
    if (name.isEmpty())
        return;
    // The "#" may be left out: "musica" becomes "#musica", while "#musica" stays as typed.
    if (!name.startsWith(u'#'))
        name.prepend(u'#');
    // The dialog stays with what was typed, so it can be put right.
    if (!IrcCodec::isChannelName(IRCService::normalizeChannel(name))) {
        m_problem->setText(kBadChannelNameText);
        m_problem->show();
        m_name->setFocus();
        return;
    }
    // A key of nothing but spaces counts as none, so listeners get nullopt and need not test for
    // an empty string.
    const QString key = m_key->text().trimmed();
    // Listeners run while the dialog is still open, because accept() comes after the signal.
    Q_EMIT joinRequested(name, key.isEmpty() ? std::nullopt : std::optional<QString>(key));
    accept();
}

// Static, so the title for a refusal can be had without building the dialog.
QString JoinRefusedDialog::titleFor(const QString &numeric)
{
    return IRCService::joinErrorText(numeric);
}

// Shows why the join failed and, for numeric 475 alone, offers a key field with a retry button.
// For other refusals m_key stays null, so code outside that branch must not use it.
JoinRefusedDialog::JoinRefusedDialog(const QString &channel, const QString &serverText,
                                     const QString &numeric, QWidget *parent)
    : QDialog(parent)
    , m_channel(channel)
{
    const QString title = titleFor(numeric);
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);
    auto *v = new QVBoxLayout(this);
    auto *heading = new QLabel(title, this);
    QFont tf = heading->font();
    tf.setPointSizeF(12);
    tf.setBold(true);
    heading->setFont(tf);
    v->addWidget(heading);
    // Both values go into one arg() call, which fills the places in a single pass, so a "%1"
    // inside the channel name or the server's text is shown as it is. Without a server text the
    // title is repeated as the reason.
    auto *body = new QLabel(
        QStringLiteral(
            "No puedes entrar en %1.\n\n%2\n\nSolo afecta a este canal: puedes seguir en "
            "otros canales y hablar por privado con otros usuarios.")
            .arg(channel, serverText.isEmpty() ? title : serverText),
        this);
    body->setWordWrap(true);
    v->addWidget(body);
    auto *buttons = new QDialogButtonBox(this);
    if (numeric == QLatin1String("475")) {
        m_key = new QLineEdit(this);
        m_key->setPlaceholderText(QStringLiteral("Introduce la clave para entrar"));
        m_key->setEchoMode(QLineEdit::Password);
        auto *form = new QFormLayout;
        form->addRow(QStringLiteral("Contraseña del canal"), m_key);
        v->addLayout(form);
        // ActionRole keeps this button out of the box's accepted signal, so its own handler has to
        // close the dialog.
        QPushButton *retry = buttons->addButton(QStringLiteral("Reintentar con clave"),
                                                QDialogButtonBox::ActionRole);
        connect(retry, &QPushButton::clicked, this, [this] {
            // The key is read first, then the dialog closes. Deletion on close is deferred to the
            // event loop, so m_channel can still be read for the signal after accept().
            const QString key = m_key->text().trimmed();
            accept();
            if (!key.isEmpty())
                Q_EMIT retryWithKey(m_channel, key);
        });
        connect(m_key, &QLineEdit::returnPressed, this, [this] {
            const QString key = m_key->text().trimmed();
            if (key.isEmpty())
                return;
            accept();
            Q_EMIT retryWithKey(m_channel, key);
        });
    }
    // This button and a retry both end in accept(), so the dialog's result does not tell them
    // apart; only retryWithKey says that another try is wanted.
    buttons->addButton(QStringLiteral("Entendido"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    v->addWidget(buttons);
}

// Shows who invites to which channel and takes an optional key. Declining gives only QDialog's own
// rejected signal, while joining also emits this class's accepted with the channel and key.
InvitationDialog::InvitationDialog(const QString &nick, const QString &channel, QWidget *parent)
    : QDialog(parent)
    , m_key(new QLineEdit(this))
{
    setObjectName(QStringLiteral("invitationDialog"));
    // Over the chat's patterned background it paints its own.
    setAutoFillBackground(true);
    setWindowTitle(channel);
    setAttribute(Qt::WA_DeleteOnClose);
    auto *v = new QVBoxLayout(this);
    auto *icon = new QLabel(QStringLiteral("👥"), this);
    icon->setAlignment(Qt::AlignCenter);
    // The radius of 28px is half the minimum side of 56px, which makes the background a circle at
    // that size.
    icon->setStyleSheet(QStringLiteral("QLabel { font-size: 26px; background: rgba(33,150,243,40);"
                                       " border-radius: 28px; min-width: 56px; min-height: 56px; }"));
    icon->setAccessibleName(QStringLiteral("Multisala"));
    v->addWidget(icon, 0, Qt::AlignHCenter);
    auto *title = new QLabel(channel, this);
    QFont tf = title->font();
    tf.setPointSizeF(13);
    tf.setBold(true);
    title->setFont(tf);
    title->setAlignment(Qt::AlignCenter);
    v->addWidget(title);
    auto *text =
        new QLabel(QStringLiteral("%1 te ha invitado a unirte a esta multisala").arg(nick), this);
    text->setObjectName(QStringLiteral("invitationText"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    v->addWidget(text);
    auto *keyRow = new QHBoxLayout;
    keyRow->addWidget(new QLabel(QStringLiteral("🔒"), this));
    m_key->setObjectName(QStringLiteral("invitationKey"));
    m_key->setPlaceholderText(QStringLiteral("Solo si es privada"));
    m_key->setAccessibleName(QStringLiteral("Contraseña de la sala"));
    m_key->setToolTip(QStringLiteral("Contraseña de la sala"));
    m_key->setEchoMode(QLineEdit::Password);
    keyRow->addWidget(m_key, 1);
    auto *eye = new QToolButton(this);
    eye->setText(QStringLiteral("👁"));
    eye->setToolTip(QStringLiteral("Mostrar u ocultar"));
    eye->setAccessibleName(QStringLiteral("Mostrar u ocultar"));
    // Each click flips between hidden and plain text by looking at the field's current mode, so no
    // separate flag has to be kept in step.
    connect(eye, &QToolButton::clicked, this, [this] {
        m_key->setEchoMode(m_key->echoMode() == QLineEdit::Password ? QLineEdit::Normal
                                                                     : QLineEdit::Password);
    });
    keyRow->addWidget(eye);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Contraseña de la sala"), keyRow);
    v->addLayout(form);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Ahora no"), QDialogButtonBox::RejectRole);
    QPushButton *join =
        buttons->addButton(QStringLiteral("Unirse a la multisala"), QDialogButtonBox::AcceptRole);
    join->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The channel is captured by value because the constructor's reference is gone by the time the
    // button is clicked.
    connect(buttons, &QDialogButtonBox::accepted, this, [this, channel] {
        const QString key = m_key->text().trimmed();
        accept();
        // This is the class's own two-argument signal. QDialog's accepted without arguments has
        // already gone out from accept(), so a listener that needs the key must connect to this
        // one.
        Q_EMIT accepted(channel, key.isEmpty() ? std::nullopt : std::optional<QString>(key));
    });
    v->addWidget(buttons);
}

// The help text in display order, one entry for each label. It only describes the shortcuts;
// adding an entry here binds no key.
QStringList ShortcutsHelpDialog::lines()
{
    return {QStringLiteral("⌘F / Ctrl+F — Buscar"),
            QStringLiteral("⌘G / Ctrl+G — Siguiente resultado"),
            QStringLiteral("⌘⇧N / Ctrl+Shift+N — Nuevo canal"),
            QStringLiteral("⌘W / Ctrl+W — Cerrar pestaña"),
            QStringLiteral("⌘, / Ctrl+, — Preferencias"),
            QStringLiteral("⌘E / Ctrl+E — Exportar logs"),
            QStringLiteral("⌘L / Ctrl+L — Lista de canales"),
            QStringLiteral("⌘J / Ctrl+J (o Ctrl+Shift+K) — Saltar a canal o privado"),
            QStringLiteral("⌘N / Ctrl+N — Mensaje privado"),
            QStringLiteral("⌘⇧A — Libreta de contactos"),
            QStringLiteral("⌘⇧R — Ranking de temporada"),
            QStringLiteral("⌘/ — Esta ayuda")};
}

// Makes one label per entry of lines(), so a new entry shows up without a change here, and ends
// with a hint on the slash commands.
ShortcutsHelpDialog::ShortcutsHelpDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Atajos de teclado"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *v = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Atajos de teclado"), this);
    QFont tf = title->font();
    tf.setPointSizeF(12);
    tf.setBold(true);
    title->setFont(tf);
    v->addWidget(title);
    for (const QString &line : lines())
        v->addWidget(new QLabel(line, this));
    v->addSpacing(8);
    auto *commands = new QLabel(QStringLiteral("Comandos: escribe / para ver la lista"), this);
    QFont cf = commands->font();
    cf.setBold(true);
    commands->setFont(cf);
    v->addWidget(commands);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Cerrar"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    v->addWidget(buttons);
}
