/*
 * Builds the sheet with one chat's notification level and the general sound and do-not-disturb
 * settings, and a small dialog that asks the network's nick service to recover a nick. The sheet
 * has no save step: a control writes to the settings notifier as soon as it is used. The switches
 * and the sound list leave the sheet open, while a level, the archive row and the navigation rows
 * close it. Follow-up dialogs are not opened here; the sheet accepts itself and then emits a
 * signal for its owner to act on.
 */
#include "screens/settings/chat_notification_sheet.h"

#include "screens/settings/settings_widgets.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "state/settings/notification_settings_notifier.h"
#include "ui/fitting_scroll_area.h"
#include "ui/theme.h"
#include "ui/toast_notice.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

// Takes the stored integer form. A number that matches no enumerator falls out of the switch and
// gives a null string, so callers show no name for it.
QString mentionSoundLabel(int sound)
{
    switch (MentionSound(sound)) {
    case MentionSound::cuack:
        return QStringLiteral("Cuack (pato)");
    case MentionSound::systemAlert:
        return QStringLiteral("Alerta del sistema");
    case MentionSound::systemClick:
        return QStringLiteral("Click del sistema");
    }
    return QString();
}

ChatNotificationSheet::ChatNotificationSheet(AppState &app, ChatScreenState *screen,
                                             const QString &chat, bool isPrivate, QWidget *parent)
    : QDialog(parent)
{
    const QString title = QStringLiteral("Notificaciones para ") + chat;
    setObjectName(QStringLiteral("chatNotificationSheet"));
    setWindowTitle(title);
    setAccessibleName(title);
    // The handlers below keep this reference, so the notifier has to outlive the sheet.
    NotificationSettingsNotifier &n = app.notificationSettings();
    auto *outer = new QVBoxLayout(this);
    // The rows scroll when the window is too short for all of them.
    auto *scroll = new FittingScrollArea(160, this);
    auto *body = new QWidget(scroll);
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    auto *heading = new QLabel(title, this);
    heading->setFont(UiTheme::fontPx(16, QFont::Bold));
    v->addWidget(heading);

    auto *dnd = new SettingsSwitchRow(QStringLiteral("🌙"), QStringLiteral("No molestar"),
                                      QStringLiteral("Desactiva sonidos y notificaciones"), this);
    // Set before the connection is made: the handler inverts the stored value, so an initial
    // setChecked that reached it would change the setting just by opening the sheet.
    dnd->setChecked(n.value().doNotDisturb);
    // Flips what is stored instead of reading the row, which stays right as long as one toggle of
    // the row means one signal.
    connect(dnd, &SettingsSwitchRow::toggled, this,
            [&n] { n.setDoNotDisturb(!n.value().doNotDisturb); });
    v->addWidget(dnd);

    const NotificationLevel current = n.levelFor(chat);
    const QList<QPair<NotificationLevel, QString>> levels{
        {NotificationLevel::allMessages, QStringLiteral("Todas las mensajes")},
        {NotificationLevel::mentionsOnly, QStringLiteral("Solo menciones")},
        {NotificationLevel::muted, QStringLiteral("Silenciado")},
    };
    for (const auto &choice : levels) {
        const NotificationLevel level = choice.first;
        const QString &label = choice.second;
        // Radio buttons with the same parent exclude each other. They are created on the sheet,
        // but adding them to the layout moves them all into the scrolled body, so they still form
        // one group.
        auto *radio = new QRadioButton(label, this);
        radio->setAccessibleName(label);
        // Checking a button from code does not emit clicked, so showing the current level neither
        // stores it again nor closes the sheet.
        radio->setChecked(level == current);
        // Choosing one, even the one already set, stores it and closes the sheet.
        connect(radio, &QRadioButton::clicked, this, [this, &n, chat, level] {
            n.setChannelLevel(chat, level);
            accept();
        });
        v->addWidget(radio);
    }

    auto *privates =
        new SettingsSwitchRow(QStringLiteral("✉"), QStringLiteral("Sonido para privados"),
                              QStringLiteral("Sonido al recibir mensaje privado"), this);
    // The row and the setting must start out equal: the notifier's toggle takes no value, so a row
    // that began out of step would stay inverted.
    privates->setChecked(n.value().soundPrivates);
    connect(privates, &SettingsSwitchRow::toggled, this, [&n] { n.toggleSoundPrivates(); });
    v->addWidget(privates);
    auto *mentions =
        new SettingsSwitchRow(QStringLiteral("@"), QStringLiteral("Sonido para menciones"),
                              QStringLiteral("Sonido al ser mencionado"), this);
    mentions->setChecked(n.value().soundMentions);
    connect(mentions, &SettingsSwitchRow::toggled, this, [&n] { n.toggleSoundMentions(); });
    v->addWidget(mentions);

    auto *soundRow = new QWidget(this);
    auto *h = new QHBoxLayout(soundRow);
    h->setContentsMargins(12, 4, 12, 4);
    auto *soundText = new QLabel(soundRow);
    h->addWidget(soundText, 1);
    auto *sounds = new QComboBox(soundRow);
    sounds->setAccessibleName(QStringLiteral("Sonido de mención"));
    for (MentionSound s :
         {MentionSound::cuack, MentionSound::systemAlert, MentionSound::systemClick})
        sounds->addItem(mentionSoundLabel(int(s)), int(s));
    // Brings the text and the list in line with the stored sound. If the stored number has no
    // entry, findData gives -1 and the list shows no selection.
    auto showSound = [soundText, sounds, &n] {
        const int s = int(n.value().mentionSound);
        soundText->setText(QStringLiteral("Sonido de mención\n") + mentionSoundLabel(s));
        sounds->setCurrentIndex(sounds->findData(s));
    };
    showSound();
    // Follows changes to the setting from anywhere, not just from this list. With soundRow as
    // context the connection ends before its label and list are deleted.
    connect(&n, &StateNotifier::changed, soundRow, showSound);
    // activated is emitted for a user's choice but not for setCurrentIndex, so showSound can
    // update the list without writing the setting back in a loop.
    connect(sounds, &QComboBox::activated, this, [&n, sounds](int index) {
        n.setMentionSound(MentionSound(sounds->itemData(index).toInt()));
    });
    h->addWidget(sounds);
    v->addWidget(soundRow);

    // Channels get the insights and moderation rows; a private chat gets archiving and, for one
    // particular nick, recovery.
    if (!isPrivate) {
        // Each closes the sheet first, then its dialog opens for this channel.
        auto entry = [this, v](const QString &icon, const QString &label, const QString &sub,
                               void (ChatNotificationSheet::*signal)()) {
            auto *row = new SettingsNavRow(icon, label, sub, this);
            connect(row, &QPushButton::clicked, this, [this, signal] {
                accept();
                Q_EMIT(this->*signal)();
            });
            v->addWidget(row);
        };
        entry(QStringLiteral("📊"), QStringLiteral("Ver insights del canal"),
              QStringLiteral("Actividad local, usuarios más activos"),
              &ChatNotificationSheet::insightsRequested);
        entry(QStringLiteral("📣"), QStringLiteral("Plantillas de moderación"),
              QStringLiteral("Insertar mensajes rápidos de aviso"),
              &ChatNotificationSheet::moderationTemplatesRequested);
    } else {
        // The archive is read and written with the lower-case name, so "Ana" and "ana" are one
        // conversation.
        const QString key = chat.toLower();
        const bool archived = screen && screen->archived.value().contains(key);
        auto *archive = new SettingsNavRow(
            QStringLiteral("🗃"),
            archived ? QStringLiteral("Desarchivar conversación privada")
                     : QStringLiteral("Archivar conversación privada"),
            QStringLiteral("Mueve este privado a la sección de “Privados archivados”"), this);
        // Without a screen there is nothing to archive in, so the row is shown disabled; this is
        // also what lets the click handler use the pointer without a check.
        archive->setEnabled(screen != nullptr);
        // Uses the state read when the sheet was built, so a click does what the label says: a row
        // that offers to unarchive sets false.
        connect(archive, &QPushButton::clicked, this, [this, screen, key, archived] {
            screen->setArchived(key, !archived);
            accept();
        });
        v->addWidget(archive);
        // Recovery is offered only in the private chat with the network's nick service, compared
        // without regard to case.
        if (key == app.irc().network().nickServNick.toLower()) {
            auto *recover = new SettingsNavRow(
                QStringLiteral("🔑"), QStringLiteral("Recover nick"),
                QStringLiteral("Recuperar tu nick bloqueado con contraseña"), this);
            connect(recover, &QPushButton::clicked, this, [this] {
                accept();
                Q_EMIT recoverNickRequested();
            });
            v->addWidget(recover);
        }
    }
    scroll->setContent(body);
    outer->addWidget(scroll, 1);
    auto *close = new QPushButton(QStringLiteral("Cerrar"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    outer->addWidget(close, 0, Qt::AlignRight);
    // Opens showing every row, as tall as they take at the sheet's width (the rows' area
    // alone would ask for the height at its first, narrow width); a short window fits it.
    const QSize hint = sizeHint();
    // The width the rows really get is the hint without the side margins: 400 with margins of 11
    // leaves 378. Wrapped text needs its height worked out for that width.
    const QMargins m = outer->contentsMargins();
    const int rowsWidth = hint.width() - m.left() - m.right();
    const int rowsHeight = body->hasHeightForWidth() ? body->heightForWidth(rowsWidth)
                                                     : body->sizeHint().height();
    // Swaps the scroll area's own height for that of the rows: a hint of 400 × 260 with 160 for
    // the scroll area and 420 for the rows opens at 400 × 520.
    resize(hint.width(), hint.height() - scroll->sizeHint().height() + rowsHeight);
}

RecoverNickDialog::RecoverNickDialog(AppState &app, QWidget *parent)
    : QDialog(parent)
    , m_app(app)
    , m_nick(new QLineEdit(this))
    , m_password(new QLineEdit(this))
{
    setObjectName(QStringLiteral("recoverNick"));
    setWindowTitle(QStringLiteral("Recover nick"));
    setAccessibleName(QStringLiteral("Recover nick"));
    auto *form = new QFormLayout(this);
    // Starts from the nick in use now, but stays editable because the one to recover is often a
    // different one.
    m_nick->setText(app.irc().nick());
    m_nick->setAccessibleName(QStringLiteral("Nick a recuperar"));
    form->addRow(QStringLiteral("Nick a recuperar"), m_nick);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setAccessibleName(QStringLiteral("Contraseña"));
    form->addRow(QStringLiteral("Contraseña"), m_password);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    QPushButton *send = buttons->addButton(QStringLiteral("Enviar"), QDialogButtonBox::AcceptRole);
    // Only rejection is wired to the box. The send button calls send(), which closes the dialog
    // itself, so refused input leaves it open.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(send, &QPushButton::clicked, this, &RecoverNickDialog::send);
    form->addRow(buttons);
}

void RecoverNickDialog::send()
{
    // Spaces around the input are dropped, but one inside is refused: " Ana " is sent as "Ana",
    // while "Ana B" returns with nothing sent and the dialog still open.
    const QString nick = m_nick->text().trimmed();
    const QString password = m_password->text().trimmed();
    // One token each: nothing typed here may add a word to the command.
    if (nick.isEmpty() || password.isEmpty() || nick.contains(QRegularExpression("\\s")) ||
        password.contains(QRegularExpression("\\s")))
        return;
    const QString service = m_app.irc().network().nickServNick;
    // Goes out as an ordinary private message, for example "recover Ana clave", to the service
    // nick of the current network.
    m_app.irc().sendPrivateMessage(service, QStringLiteral("recover ") + nick + u' ' + password);
    // The field is emptied as soon as the message is handed over, so the password does not stay in
    // the widget after closing.
    m_password->clear();
    // accept() hides this dialog, and a toast placed on it would be hidden too, so the parent
    // carries it when there is one.
    QWidget *anchor = parentWidget() ? parentWidget() : this;
    accept();
    ToastNotice::show(anchor, QStringLiteral("Enviando comando RECOVER para ") + nick +
                                  QStringLiteral("..."));
}
