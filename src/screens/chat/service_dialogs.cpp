/*
 * Builds modal dialogs that gather a choice or some fields and report by signal, leaving the
 * request itself to whoever opened them. A form's submit() runs its texts through ServiceRequests,
 * and showRules() puts the results on the fields and tells whether to go on. The vhost and channel
 * forms also turn busy before they emit, which blocks a second submit until the opener calls
 * setBusy(false) or setSubmitting(false). The services choice and the "not registered" answer
 * close first and emit afterwards, so the opener can show its next dialog straight away.
 */
#include "screens/chat/service_dialogs.h"

#include "screens/login/form_field.h"
#include "screens/login/login_widgets.h"
#include "state/account/service_requests.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The filled action of a form; while busy it shows a small spinner instead of its label.
class BusyButton : public QPushButton
{
public:
    // The spinner is a child of the button, so it is drawn over it and destroyed with it. It
    // starts hidden; setBusy() alone shows it.
    BusyButton(const QString &label, QWidget *parent)
        : QPushButton(label, parent)
        , m_label(label)
        , m_spinner(new BusySpinner(18, this))
    {
        UiTheme::setButtonRole(this, "primary");
        // Set apart from the text, because the text is empty while busy and a screen reader would
        // have no name to read.
        setAccessibleName(label);
        // Fixes a lower limit from the label, so the button doesn't shrink when the label is taken
        // away: a label 120 wide gives at least 168.
        setMinimumWidth(fontMetrics().horizontalAdvance(label) + 48);
        m_spinner->hide();
    }
    void setBusy(bool busy)
    {
        setEnabled(!busy);
        setText(busy ? QString() : m_label);
        m_spinner->setVisible(busy);
        // Centred on each call from the current size, which the layout has not yet settled in the
        // constructor. In a button 168 wide the spinner of 18 goes to x = 75.
        m_spinner->move((width() - 18) / 2, (height() - 18) / 2);
    }

private:
    // Kept so that the label can be put back after the busy state has cleared it.
    QString m_label;
    BusySpinner *m_spinner;
};

// The row comes back without a parent and belongs to the layout it is added to. The stretch in
// front pushes both buttons to the right. Only the cancel button gets its look here; the
// confirming one is styled by its maker.
QHBoxLayout *actionRow(QPushButton *cancel, QPushButton *confirm)
{
    UiTheme::setButtonRole(cancel, "flat");
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(cancel);
    row->addWidget(confirm);
    return row;
}

// Shows each rule's message under its field; true when none failed.
bool showRules(const QList<std::pair<FormField *, std::optional<QString>>> &rules)
{
    bool ok = true;
    FormField *first = nullptr;
    // Goes on after a failure so that all failing fields show their message at once. Rules that
    // passed are handed to setError() as well, with no message, so the field hears that an earlier
    // error is over.
    for (const auto &[field, message] : rules) {
        field->setError(message);
        // An optional that holds a value means the rule failed; the first such field in list order
        // is remembered for the focus. Callers therefore list the rules from top to bottom of the
        // form.
        if (message && !first)
            first = field;
        ok = ok && !message;
    }
    if (first) {
        // A field without a line edit is a multi-line one, so the focus goes to its text edit
        // instead.
        if (first->edit())
            first->edit()->setFocus();
        else
            first->textEdit()->setFocus();
    }
    return ok;
}

} // namespace

// ---- ServicesDialog ----

ServicesDialog::ServicesDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("servicesDialog"));
    setWindowTitle(QStringLiteral("Servicios"));
    setAccessibleName(QStringLiteral("Servicios"));
    setModal(true);
    setMinimumWidth(320);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(6);
    auto *title = new QLabel(QStringLiteral("Servicios"), this);
    title->setFont(UiTheme::fontPx(18, QFont::Bold));
    column->addWidget(title);
    const QColor primary = palette().color(QPalette::Highlight);
    // The order must follow ServicesDialog::Choice, since the row's index is cast to it below and
    // row() indexes with it: row 1 is registerChannel. A new choice needs a new row, the loop's
    // limit and the size of m_rows changed together.
    const struct
    {
        const char *glyph;
        const char *label;
        const char *tip;
    } rows[3] = {
        {"🪪", "Registrar Nick", "Registra tu nick con el servicio de nicks"},
        {"📢", "Registrar Canal", "Abre el formulario de registro de canales"},
        {"🔐", "IP Virtual", "Solicita un host virtual (vhost) para tu nick"},
    };
    for (int i = 0; i < 3; ++i) {
        auto *b = new QPushButton(LoginGlyphs::icon(QString::fromUtf8(rows[i].glyph), primary, 22),
                                  QString::fromUtf8(rows[i].label), this);
        b->setObjectName(QStringLiteral("servicesRow%1").arg(i));
        b->setToolTip(QString::fromUtf8(rows[i].tip));
        b->setAccessibleName(QString::fromUtf8(rows[i].label));
        b->setMinimumHeight(44);
        b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 8px 12px; }"));
        UiTheme::setButtonRole(b, "flat");
        m_rows[i] = b;
        column->addWidget(b);
        // The index is captured by value; the loop variable no longer exists when the row is
        // clicked.
        connect(b, &QPushButton::clicked, this, [this, i] {
            // Closes before it emits, so a slot that opens another modal dialog doesn't put it on
            // top of this one.
            accept();
            Q_EMIT chosen(Choice(i));
        });
    }
}

// Valid for the three choices only: the value is used as an array index without a check.
QPushButton *ServicesDialog::row(Choice choice) const
{
    return m_rows[int(choice)];
}

// ---- NickRegisterDialog ----

NickRegisterDialog::NickRegisterDialog(const QString &currentNick, QWidget *parent)
    : QDialog(parent)
    , m_nick(new FormField(QStringLiteral("Nick a registrar"), QStringLiteral("Ej: MiNick"),
                           QStringLiteral("👤"), this))
    , m_password(new FormField(QStringLiteral("Contraseña"),
                               QStringLiteral("Ingresa una contraseña segura"), QStringLiteral("🔒"),
                               this))
    , m_email(new FormField(QStringLiteral("Email"), QStringLiteral("tu@email.com"),
                            QStringLiteral("✉"), this))
    , m_cancel(new QPushButton(QStringLiteral("Cancelar"), this))
    , m_accept(new QPushButton(QStringLiteral("Aceptar"), this))
{
    setObjectName(QStringLiteral("nickRegisterDialog"));
    setWindowTitle(QStringLiteral("Registro de Nick"));
    setAccessibleName(QStringLiteral("Registro de Nick"));
    setModal(true);
    setMinimumWidth(420);
    setMaximumWidth(500);
    // Only a proposal: unlike in the vhost and channel forms, the nick stays editable here.
    m_nick->setText(currentNick);
    m_password->makePassword();
    // This steers on-screen keyboards; what is typed on a real one still depends on
    // validateEmail().
    m_email->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    UiTheme::setButtonRole(m_accept, "primary");
    // Enter in a field then submits the form.
    m_accept->setDefault(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(16);
    column->addWidget(formHeader(QStringLiteral("📝"), QStringLiteral("Registro de Nick"),
                                 QStringLiteral("Registra tu nick en el servidor IRC"), this));
    column->addWidget(m_nick);
    column->addWidget(m_password);
    column->addWidget(m_email);
    column->addLayout(actionRow(m_cancel, m_accept));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_accept, &QPushButton::clicked, this, &NickRegisterDialog::submit);
    // The nick is already filled in, so typing starts at the password.
    m_password->setFocus();
}

void NickRegisterDialog::submit()
{
    // The three rules run before showRules() is called, on the text as typed. When one fails the
    // dialog stays open with its messages and nothing is emitted.
    if (!showRules({{m_nick, ServiceRequests::validateNick(m_nick->text())},
                    {m_password, ServiceRequests::validatePassword(m_password->text())},
                    {m_email, ServiceRequests::validateEmail(m_email->text())}}))
        return;
    // The dialog neither closes nor turns busy by itself; the opener decides what happens next.
    Q_EMIT submitted(m_nick->text().trimmed(), m_password->text(), m_email->text().trimmed());
}

// ---- ServiceProgressDialog ----

ServiceProgressDialog::ServiceProgressDialog(QWidget *parent)
    : ServiceProgressDialog(ServiceRequests::checkingText(), parent)
{}

ServiceProgressDialog::ServiceProgressDialog(const QString &text, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("serviceProgress"));
    setWindowTitle(text);
    setAccessibleName(text);
    setModal(true);
    // Takes away the title bar's button, while the empty reject() in the header swallows Escape.
    // close() on a visible dialog goes through reject() too and has no effect, so the opener has
    // to end the wait with accept(), done() or hide(), or by deleting the dialog.
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(24, 20, 24, 20);
    row->addWidget(new BusySpinner(28, this));
    row->addSpacing(16);
    row->addWidget(new QLabel(text, this));
}

// ---- NickNotRegisteredDialog ----

NickNotRegisteredDialog::NickNotRegisteredDialog(const QString &text, QWidget *parent)
    : QDialog(parent)
    , m_text(new QLabel(text, this))
    , m_close(new QPushButton(QStringLiteral("Cerrar"), this))
    , m_register(new QPushButton(QStringLiteral("Registrar Nick"), this))
{
    setObjectName(QStringLiteral("nickNotRegistered"));
    setWindowTitle(QStringLiteral("Nick no registrado"));
    setAccessibleName(QStringLiteral("Nick no registrado"));
    setModal(true);
    setMinimumWidth(380);
    setMaximumWidth(520);
    auto *title = new QLabel(QStringLiteral("Nick no registrado"), this);
    title->setFont(UiTheme::fontPx(18, QFont::DemiBold));
    m_text->setWordWrap(true);
    // Lets the user select the status text and copy it.
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    UiTheme::setButtonRole(m_register, "primary");
    m_register->setDefault(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);
    column->addWidget(title);
    column->addWidget(m_text);
    column->addLayout(actionRow(m_close, m_register));
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // Closed first, as in ServicesDialog, so the registration form opens without this dialog
    // beneath it.
    connect(m_register, &QPushButton::clicked, this, [this] {
        accept();
        Q_EMIT registerRequested();
    });
}

// Read back from the label, which holds the only copy of the text.
QString NickNotRegisteredDialog::text() const
{
    return m_text->text();
}

// ---- VirtualHostDialog ----

VirtualHostDialog::VirtualHostDialog(const QString &nick, const QString &exampleHost,
                                     QWidget *parent)
    : QDialog(parent)
    , m_host(new FormField(QStringLiteral("Host Virtual (vhost) *"), exampleHost,
                           QStringLiteral("🖥"), this))
    , m_nick(new FormField(QStringLiteral("Nick de IRC *"), QString(), QStringLiteral("👤"), this))
    , m_cancel(new QPushButton(QStringLiteral("Cancelar"), this))
    , m_submit(new BusyButton(QStringLiteral("Solicitar IP Virtual"), this))
{
    setObjectName(QStringLiteral("virtualHostDialog"));
    setWindowTitle(QStringLiteral("Solicitar IP Virtual"));
    setAccessibleName(QStringLiteral("Solicitar IP Virtual"));
    setModal(true);
    setMinimumWidth(420);
    setMaximumWidth(500);
    const QColor primary = palette().color(QPalette::Highlight);
    auto *info = new RoundedPanel(this);
    info->setLook(UiTheme::withAlpha(primary, 0.10), UiTheme::withAlpha(primary, 0.30), 10);
    auto *infoColumn = new QVBoxLayout(info);
    infoColumn->setContentsMargins(12, 10, 12, 10);
    auto *infoTitle = new QLabel(QStringLiteral("ℹ  Información"), info);
    infoTitle->setFont(UiTheme::fontPx(13, QFont::Bold));
    auto *infoText = new QLabel(
        QStringLiteral("Un host virtual (vhost) te permite ocultar tu IP real y mostrar un host "
                       "personalizado. Ejemplo: ") +
            exampleHost,
        info);
    infoText->setWordWrap(true);
    infoText->setFont(UiTheme::fontPx(12));
    infoColumn->addWidget(infoTitle);
    infoColumn->addWidget(infoText);
    m_host->setHelp(QStringLiteral("El vhost debe ser un nombre de host válido"));
    m_nick->setText(nick);
    // Shown for information: submit() neither checks it nor passes it on, as the signal carries
    // only the vhost.
    m_nick->edit()->setReadOnly(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(16);
    column->addWidget(formHeader(QStringLiteral("🌐"), QStringLiteral("Solicitar IP Virtual"),
                                 QStringLiteral("Solicita un host virtual (vhost) para tu nick"),
                                 this));
    column->addWidget(info);
    column->addWidget(m_host);
    column->addWidget(m_nick);
    column->addLayout(actionRow(m_cancel, m_submit));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the field presses it.
    m_submit->setDefault(true);
    connect(m_submit, &QPushButton::clicked, this, &VirtualHostDialog::submit);
    // The nick can't be edited, so the host is the one field to type in.
    m_host->edit()->setFocus();
}

void VirtualHostDialog::submit()
{
    // submit() is public and can be called directly, so the disabled button alone would not stop a
    // second request.
    if (m_busy)
        return;
    if (!showRules({{m_host, ServiceRequests::validateVirtualHost(m_host->text())}}))
        return;
    // Busy before the signal: a directly connected opener that can't send may call setBusy(false)
    // inside its slot, and setting the state afterwards would lock the form again.
    setBusy(true);
    Q_EMIT submitted(m_host->text().trimmed());
}

// Keeps the flag that submit() tests and the two buttons in step; the opener calls it with false
// to allow another try.
void VirtualHostDialog::setBusy(bool busy)
{
    m_busy = busy;
    // The cast holds because the constructor puts a BusyButton in m_submit. The header knows it
    // only as a QPushButton, since the class is local to this source, so another kind of button
    // must not be stored there.
    static_cast<BusyButton *>(m_submit)->setBusy(busy);
    m_cancel->setEnabled(!busy);
}

// ---- ChannelRegistrationDialog ----

ChannelRegistrationDialog::ChannelRegistrationDialog(const QString &nick, QWidget *parent)
    : QDialog(parent)
    , m_name(new FormField(QStringLiteral("Nombre del canal *"), QStringLiteral("#micanal"),
                           QStringLiteral("#"), this))
    , m_logo(new FormField(QStringLiteral("Logo del canal (opcional)"),
                           QStringLiteral("URL del logo"), QStringLiteral("🖼"), this))
    , m_description(new FormField(QStringLiteral("Descripción *"),
                                  QStringLiteral("Describe tu canal"), QStringLiteral("📝"), this,
                                  3))
    , m_email(new FormField(QStringLiteral("Email de contacto *"),
                            QStringLiteral("contacto@ejemplo.com"), QStringLiteral("✉"), this))
    , m_web(new FormField(QStringLiteral("Web (opcional)"), QStringLiteral("https://ejemplo.com"),
                          QStringLiteral("🌐"), this))
    , m_topic(new FormField(QStringLiteral("Topic (opcional)"), QStringLiteral("Tema del canal"),
                            QStringLiteral("💬"), this, 2))
    , m_nick(new FormField(QStringLiteral("Nick de IRC *"), QString(), QStringLiteral("👤"), this))
    , m_password(new FormField(QStringLiteral("Contraseña del nick *"),
                               QStringLiteral("Contraseña de tu nick"), QStringLiteral("🔒"), this))
    , m_answer(new FormField(QStringLiteral("Pregunta antispam: ¿Cuánto es 3 + 4? *"),
                             QStringLiteral("7"), QStringLiteral("🤖"), this))
    , m_cancel(new QPushButton(QStringLiteral("Cancelar"), this))
    , m_submit(new BusyButton(QStringLiteral("Registrar Canal"), this))
{
    setObjectName(QStringLiteral("channelRegistration"));
    setWindowTitle(QStringLiteral("Registro de Canal"));
    setAccessibleName(QStringLiteral("Registro de Canal"));
    setModal(true);
    setMinimumWidth(440);
    setMaximumSize(600, 800);
    m_email->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_web->edit()->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    m_nick->setText(nick);
    // Read-only, which is why submit() has no rule for it.
    m_nick->edit()->setReadOnly(true);
    // The form only checks the password is there: it is never sent nor kept.
    m_password->makePassword();
    m_answer->edit()->setInputMethodHints(Qt::ImhDigitsOnly);

    // Created without a parent: the scroll area takes ownership in setWidget().
    auto *body = new QWidget;
    auto *fields = new QVBoxLayout(body);
    // The 8 on the right keeps the fields clear of the vertical scroll bar.
    fields->setContentsMargins(0, 0, 8, 0);
    fields->setSpacing(16);
    // This list sets the order on screen. The rules in submit() follow the same order, so the
    // focus lands on the topmost failing field.
    for (FormField *f :
         {m_name, m_logo, m_description, m_email, m_web, m_topic, m_nick, m_password, m_answer})
        fields->addWidget(f);
    fields->addStretch(1);
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // With a resizable widget the fields follow the width of the area, so only vertical scrolling
    // is offered.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAccessibleName(QStringLiteral("Campos del registro de canal"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(16);
    column->addWidget(formHeader(QStringLiteral("📢"), QStringLiteral("Registro de Canal"),
                                 QStringLiteral("Registra un nuevo canal en Parlanet"), this));
    // The stretch gives spare height to the fields and makes them scroll when there is too little,
    // while the header and the buttons stay in view.
    column->addWidget(scroll, 1);
    column->addLayout(actionRow(m_cancel, m_submit));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_submit->setDefault(true);
    connect(m_submit, &QPushButton::clicked, this, &ChannelRegistrationDialog::submit);
    resize(560, 720);
    m_name->edit()->setFocus();
}

void ChannelRegistrationDialog::submit()
{
    // Stops a direct call while an earlier submit is still under way.
    if (m_submitting)
        return;
    using namespace ServiceRequests;
    // Five of the nine fields have a rule. Logo, web and topic are optional and go unchecked, and
    // the nick can't be changed by the user.
    if (!showRules({{m_name, validateChannelName(m_name->text())},
                    {m_description, validateDescription(m_description->text())},
                    {m_email, validateChannelEmail(m_email->text())},
                    {m_password, validateRequiredPassword(m_password->text())},
                    {m_answer, validateAntispamAnswer(m_answer->text())}}))
        return;
    // Set before emitting, so that a slot which calls setSubmitting(false) at once has the last
    // word. The signal carries no values; the opener learns only that the form passed.
    setSubmitting(true);
    Q_EMIT submitted();
}

// Works like VirtualHostDialog::setBusy(): flag, spinner and cancel button change together, and
// the cast relies on the constructor having made a BusyButton.
void ChannelRegistrationDialog::setSubmitting(bool on)
{
    m_submitting = on;
    static_cast<BusyButton *>(m_submit)->setBusy(on);
    m_cancel->setEnabled(!on);
}
