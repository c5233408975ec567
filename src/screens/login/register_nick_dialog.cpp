/*
 * Shows the nick registration dialog and mirrors the state of a NickRegistrationForm, which does
 * the registering. Pressing the register button hands the three field texts to submit(); the form
 * answers with its changed signal, and sync() then redraws the button, the spinner and the message
 * box from what the form reports. Its other two signals pass the success on to the dialog's owner
 * and close the dialog.
 */
#include "screens/login/register_nick_dialog.h"

#include "screens/login/form_field.h"
#include "screens/login/login_widgets.h"
#include "ui/dialog_fit.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Members are initialised in the order the class declares them, not in the order written here.
// m_box has to be declared before m_message, and m_register before m_spinner, because each is the
// other's parent.
RegisterNickDialog::RegisterNickDialog(QNetworkAccessManager &network, QString base,
                                       NickRegistrationTimings timings, QWidget *parent)
    : QDialog(parent)
    , m_form(new NickRegistrationForm(network, std::move(base), timings, this))
    , m_nick(new FormField(QStringLiteral("Nickname *"), QString(), QStringLiteral("👤"), this))
    , m_password(
          new FormField(QStringLiteral("Contraseña *"), QString(), QStringLiteral("🔒"), this))
    , m_email(
          new FormField(QStringLiteral("Email (opcional)"), QString(), QStringLiteral("✉"), this))
    , m_box(new RoundedPanel(this))
    , m_message(new QLabel(m_box))
    , m_cancel(new QPushButton(QStringLiteral("Cancelar"), this))
    , m_register(new QPushButton(this))
    , m_spinner(new BusySpinner(16, m_register))
{
    setObjectName(QStringLiteral("registerNick"));
    setWindowTitle(QStringLiteral("Registrar Nick"));
    setAccessibleName(QStringLiteral("Registrar Nick"));
    setModal(true);
    setMinimumWidth(420);
    setMaximumWidth(520);

    auto *text = new QLabel(
        QStringLiteral("Crea tu cuenta en Parlanet. El nick quedará registrado para ti."), this);
    text->setFont(UiTheme::fontPx(13));
    text->setForegroundRole(QPalette::PlaceholderText);
    text->setWordWrap(true);
    m_nick->edit()->setObjectName(QStringLiteral("registerNickName"));
    m_password->makePassword();
    m_email->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);

    auto *boxRow = new QHBoxLayout(m_box);
    boxRow->setContentsMargins(12, 10, 12, 10);
    m_message->setWordWrap(true);
    m_message->setFont(UiTheme::fontPx(13));
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    boxRow->addWidget(m_message);
    m_box->hide();

    UiTheme::setButtonRole(m_cancel, "flat");
    UiTheme::setButtonRole(m_register, "primary");
    // Enter in a field presses this button. While sync() has it disabled, Enter submits nothing a
    // second time.
    m_register->setDefault(true);
    m_register->setMinimumWidth(150);
    // The spinner is a child of the button, outside any layout, so it is placed by hand. It covers
    // x = 12 to 28, and the spaces that lead the busy text leave room for it.
    m_spinner->move(12, 10);
    m_spinner->hide();
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(m_cancel);
    actions->addWidget(m_register);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(16);
    column->addWidget(
        formHeader(QStringLiteral("👤"), QStringLiteral("Registrar Nick"), QString(), this));
    column->addWidget(text);
    column->addWidget(m_nick);
    column->addWidget(m_password);
    column->addWidget(m_email);
    column->addWidget(m_box);
    column->addLayout(actions);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The texts are read at the click, so submit() gets what the fields hold at that moment.
    connect(m_register, &QPushButton::clicked, this,
            [this] { m_form->submit(m_nick->text(), m_password->text(), m_email->text()); });
    connect(m_form, &NickRegistrationForm::changed, this, &RegisterNickDialog::sync);
    connect(m_form, &NickRegistrationForm::registered, this, &RegisterNickDialog::registered);
    connect(m_form, &NickRegistrationForm::closeRequested, this, &QDialog::accept);
    // The button was made without a text; this first pass gives it one and sets the idle state.
    sync();
}

QString RegisterNickDialog::messageText() const
{
    // isVisible() is also false while the dialog itself is not on screen, so the result is empty
    // before it is shown, even with a message set.
    return m_box->isVisible() ? m_message->text() : QString();
}

// Keeps no state of its own and takes everything from the form, so it can run any number of times.
void RegisterNickDialog::sync()
{
    const bool busy = m_form->loading();
    m_register->setEnabled(!busy);
    m_register->setText(busy ? QStringLiteral("      Registrando...")
                             : QStringLiteral("➕  Registrar"));
    // Without the padding and the plus sign of the visible text, which a screen reader might read
    // out.
    m_register->setAccessibleName(busy ? QStringLiteral("Registrando")
                                       : QStringLiteral("Registrar"));
    m_spinner->setVisible(busy);
    const std::optional<QString> error = m_form->error();
    const std::optional<QString> success = m_form->success();
    // An error wins over a success if the form reports both; the colour below follows the same
    // choice.
    const std::optional<QString> shown = error ? error : success;
    m_box->setVisible(shown.has_value());
    // With nothing to show, the label keeps its old text inside the hidden box, which is why
    // messageText() checks the box first.
    if (shown) {
        const QColor tint = error ? QColor(0xF4, 0x43, 0x36) : QColor(0x4C, 0xAF, 0x50);
        m_box->setLook(UiTheme::withAlpha(tint, 0.15), UiTheme::withAlpha(tint, 0.30), 8);
        // Readable on the tinted box over the dialog's background.
        const QColor ink = UiTheme::readableOn(tint, palette().color(QPalette::Window));
        m_message->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(ink.name()));
        m_message->setText(*shown);
        m_message->setAccessibleName(*shown);
    }
    // The message can add or remove lines, so the size is worked out again before it is fitted.
    adjustSize();
    // Grown by the box, it stays inside its window.
    DialogFit::fit(this);
}
