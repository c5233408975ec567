/*
 * Builds three modal dialogs: identifying a nick, switching server and confirming exit. The
 * identify dialog keeps no phase of its own: submit() hands the password to the shared
 * NickIdentifyFlow, the flow signals a change, and sync() redraws the window from the phase it
 * finds. Closing runs the other way, as the dialog's finished signal closes the flow. The other
 * two act on a LoginSession only from their confirming button, and they close themselves before
 * calling it. The session is held by reference and must outlive its dialogs, while the flow is
 * also watched through a guarded pointer.
 */
#include "session_dialogs.h"

#include "screens/login/login_widgets.h"
#include "state/login/login_session.h"
#include "ui/theme.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

// ---- NickIdentifyDialog ----

NickIdentifyDialog *NickIdentifyDialog::open(NickIdentifyFlow &flow, QWidget *parent)
{
    // The flow decides whether a window may appear: when its open() returns false nothing is
    // built, so callers must be ready for null.
    if (!flow.open())
        return nullptr;
    auto *dialog = new NickIdentifyDialog(flow, parent);
    // The dialog deletes itself once closed, so the returned pointer must not be used after that
    // unless it is kept in a QPointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The qualified name is needed because this class's static open() hides the one of QDialog.
    // The call shows the window and returns at once, without waiting for the user's answer.
    dialog->QDialog::open();
    return dialog;
}

// Builds all the pages up front and leaves it to the final sync() to choose what shows. The flow
// is stored twice: as a reference to work with, and as a QPointer that turns null when the flow is
// destroyed. Labels and the field start as children of the dialog and move to their page's widget
// when its layout takes them in.
NickIdentifyDialog::NickIdentifyDialog(NickIdentifyFlow &flow, QWidget *parent)
    : QDialog(parent)
    , m_flow(flow)
    , m_flowAlive(&flow)
    , m_icon(new QLabel(this))
    , m_pages(new QStackedWidget(this))
    , m_formText(new QLabel(this))
    , m_password(new QLineEdit(this))
    , m_fieldError(new QLabel(this))
    , m_waitingText(new QLabel(NickIdentifyFlow::waitingText(), this))
    , m_identifiedTitle(new QLabel(NickIdentifyFlow::identifiedTitle(), this))
    , m_identifiedText(new QLabel(this))
    , m_failedText(new QLabel(this))
    , m_waitingFoot(new QLabel(NickIdentifyFlow::waitingFootText(), this))
    , m_cancel(new QPushButton(QStringLiteral("Cancelar"), this))
    , m_identify(new QPushButton(QStringLiteral("✓  Identificar"), this))
    , m_continue(new QPushButton(QStringLiteral("✓  Continuar"), this))
{
    setWindowTitle(QStringLiteral("Identificar Nick"));
    setModal(true);
    setMinimumWidth(460);
    setMaximumWidth(500);
    const QColor primary = palette().color(QPalette::Highlight);

    // Header band.
    auto *header = new RoundedPanel(this);
    header->setLook(UiTheme::withAlpha(primary, 0.12), QColor(), 12);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(14, 10, 14, 10);
    m_icon->setFont(UiTheme::fontPx(22));
    auto *title = new QLabel(QStringLiteral("Identificar Nick"), header);
    title->setFont(UiTheme::fontPx(18, QFont::DemiBold));
    headerRow->addWidget(m_icon);
    headerRow->addSpacing(6);
    headerRow->addWidget(title, 1);

    // Phase 0 (and 3's field): the form.
    auto *form = new QWidget(m_pages);
    auto *formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(0, 0, 0, 0);
    formColumn->setSpacing(6);
    m_formText->setWordWrap(true);
    auto *label = new QLabel(QStringLiteral("Contraseña *"), form);
    label->setFont(UiTheme::fontPx(12, QFont::DemiBold));
    label->setForegroundRole(QPalette::PlaceholderText);
    m_password->setObjectName(QStringLiteral("identifyPassword"));
    m_password->setPlaceholderText(QStringLiteral("Ingresa tu contraseña"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMinimumHeight(40);
    m_password->setAccessibleName(QStringLiteral("Contraseña"));
    addFieldGlyph(m_password, QStringLiteral("🔒"), primary, QStringLiteral("Contraseña"));
    QAction *reveal = m_password->addAction(LoginGlyphs::icon(QStringLiteral("👁"), primary),
                                            QLineEdit::TrailingPosition);
    reveal->setText(QStringLiteral("Mostrar u ocultar la contraseña"));
    reveal->setToolTip(QStringLiteral("Mostrar u ocultar"));
    reachableByTab(reveal);
    // "hidden" is the state before the click. From Password it is true, so the text becomes
    // readable and the icon turns to 🙈; the next click finds Normal, which masks the text again
    // and brings back 👁.
    connect(reveal, &QAction::triggered, this, [this, reveal, primary] {
        const bool hidden = m_password->echoMode() == QLineEdit::Password;
        m_password->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
        reveal->setIcon(
            LoginGlyphs::icon(hidden ? QStringLiteral("🙈") : QStringLiteral("👁"), primary));
    });
    m_fieldError->setStyleSheet(QStringLiteral("QLabel { color: #C62828; }"));
    m_fieldError->setFont(UiTheme::fontPx(12));
    m_fieldError->hide();
    formColumn->addWidget(m_formText);
    formColumn->addSpacing(6);
    formColumn->addWidget(label);
    formColumn->addWidget(m_password);
    formColumn->addWidget(m_fieldError);

    // Phase 1.
    auto *waiting = new QWidget(m_pages);
    auto *waitingColumn = new QVBoxLayout(waiting);
    auto *spinnerRow = new QHBoxLayout;
    spinnerRow->addStretch(1);
    spinnerRow->addWidget(new BusySpinner(32, waiting));
    spinnerRow->addStretch(1);
    m_waitingText->setAlignment(Qt::AlignCenter);
    waitingColumn->addLayout(spinnerRow);
    waitingColumn->addSpacing(10);
    waitingColumn->addWidget(m_waitingText);

    // Phase 2.
    auto *done = new QWidget(m_pages);
    auto *doneColumn = new QVBoxLayout(done);
    auto *check = new QLabel(QStringLiteral("✔"), done);
    check->setAlignment(Qt::AlignCenter);
    check->setFixedSize(64, 64);
    check->setFont(UiTheme::fontPx(32, QFont::Bold));
    check->setStyleSheet(QStringLiteral("QLabel { color: white; background: #2E7D32;"
                                        " border-radius: 32px; }"));
    auto *checkRow = new QHBoxLayout;
    checkRow->addStretch(1);
    checkRow->addWidget(check);
    checkRow->addStretch(1);
    m_identifiedTitle->setFont(UiTheme::fontPx(15, QFont::Bold));
    m_identifiedTitle->setAlignment(Qt::AlignCenter);
    m_identifiedTitle->setWordWrap(true);
    m_identifiedText->setAlignment(Qt::AlignCenter);
    m_identifiedText->setWordWrap(true);
    doneColumn->addLayout(checkRow);
    doneColumn->addSpacing(8);
    doneColumn->addWidget(m_identifiedTitle);
    doneColumn->addWidget(m_identifiedText);

    // Phase 3.
    auto *failed = new QWidget(m_pages);
    auto *failedColumn = new QVBoxLayout(failed);
    auto *cross = new QLabel(QStringLiteral("✖"), failed);
    cross->setAlignment(Qt::AlignCenter);
    cross->setFixedSize(64, 64);
    cross->setFont(UiTheme::fontPx(30, QFont::Bold));
    cross->setStyleSheet(QStringLiteral("QLabel { color: white; background: #C62828;"
                                        " border-radius: 32px; }"));
    auto *crossRow = new QHBoxLayout;
    crossRow->addStretch(1);
    crossRow->addWidget(cross);
    crossRow->addStretch(1);
    m_failedText->setAlignment(Qt::AlignCenter);
    m_failedText->setWordWrap(true);
    failedColumn->addLayout(crossRow);
    failedColumn->addSpacing(8);
    failedColumn->addWidget(m_failedText);

    // The order of these four calls gives the pages the indexes 0 to 3, and sync() uses the
    // phase's number as the index. Inserting a page between them, or reordering the phases, would
    // show the wrong page.
    m_pages->addWidget(form);
    m_pages->addWidget(waiting);
    m_pages->addWidget(done);
    m_pages->addWidget(failed);

    UiTheme::setButtonRole(m_identify, "primary");
    // Enter identifies, never cancels.
    m_identify->setDefault(true);
    UiTheme::setButtonRole(m_cancel, "flat");
    m_continue->setStyleSheet(QStringLiteral("QPushButton { background: #2E7D32; color: white;"
                                             " border: none; font-weight: 600;"
                                             " padding: 10px 20px; }"));
    m_waitingFoot->setForegroundRole(QPalette::PlaceholderText);
    auto *actions = new QHBoxLayout;
    actions->addWidget(m_waitingFoot);
    actions->addStretch(1);
    actions->addWidget(m_cancel);
    actions->addWidget(m_identify);
    actions->addWidget(m_continue);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(14);
    column->addWidget(header);
    column->addWidget(m_pages);
    column->addLayout(actions);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_continue, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_identify, &QPushButton::clicked, this, &NickIdentifyDialog::submit);
    connect(m_password, &QLineEdit::returnPressed, this, &NickIdentifyDialog::submit);
    // From here on the flow drives the window: whatever changes its phase or texts must emit
    // changed, or the dialog keeps showing the old ones.
    connect(&m_flow, &NickIdentifyFlow::changed, this, &NickIdentifyDialog::sync);
    connect(&m_flow, &NickIdentifyFlow::closeRequested, this, &QDialog::accept);
    // Both accept() and reject() emit finished, so «Cancelar», «Continuar», Escape and a
    // closeRequested from the flow all lead to this one close(). In the last case the flow's
    // close() is called back while the flow is still emitting closeRequested.
    connect(this, &QDialog::finished, &m_flow, &NickIdentifyFlow::close);
    // open() has opened the flow before this dialog could listen to it, so the present phase is
    // drawn once by hand.
    sync();
}

// Covers a dialog destroyed without being closed, for example together with its parent, where
// finished is not emitted and the flow would stay open. After an ordinary close this is a second
// close() on the same flow, so that method has to accept being repeated. The check skips a flow
// that was destroyed first.
NickIdentifyDialog::~NickIdentifyDialog()
{
    if (m_flowAlive)
        m_flowAlive->close();
}

// Serves both the button and the Enter key in the field. The password reaches the flow only when
// validatePassword() returns no problem; otherwise its message shows under the field and the phase
// stays as it was.
void NickIdentifyDialog::submit()
{
    if (!m_flowAlive)
        return;
    // After a refusal the field keeps what was typed, selected: «Identificar» (or Enter) tries
    // again with it or with what replaces it.
    if (const std::optional<QString> problem =
            NickIdentifyFlow::validatePassword(m_password->text())) {
        m_fieldError->setText(*problem);
        m_fieldError->show();
        return;
    }
    // The old error goes before the flow is called, not after: if the flow signals a refusal from
    // within submit(), sync() runs at once and shows the new error, which a later hide() would
    // remove.
    m_fieldError->hide();
    m_flow.submit(m_password->text());
}

// Reads the labels that sync() last filled, picked by the flow's current phase, so the flow must
// still exist. Identified gives title and text joined by a newline. Failed gives the same text
// that sync() puts in the error under the field. The empty string at the end is for a value
// outside the four phases.
QString NickIdentifyDialog::bodyText() const
{
    switch (m_flow.phase()) {
    case NickIdentifyFlow::Form:
        return m_formText->text();
    case NickIdentifyFlow::Waiting:
        return m_waitingText->text();
    case NickIdentifyFlow::Identified:
        return m_identifiedTitle->text() + u'\n' + m_identifiedText->text();
    case NickIdentifyFlow::Failed:
        return m_failedText->text();
    }
    return QString();
}

// Redraws the window from the flow alone, so it can run any number of times and in any phase. It
// shows the field error after a refusal but does not hide it in other phases; submit() does that
// before the next attempt.
void NickIdentifyDialog::sync()
{
    const NickIdentifyFlow::Phase phase = m_flow.phase();
    // A refusal shows over the field, so another password can be typed at once.
    const bool failed = phase == NickIdentifyFlow::Failed;
    // Phase numbers double as page indexes, except for a refusal: Waiting (1) shows page 1 and
    // Identified (2) page 2, but Failed (3) goes back to page 0.
    m_pages->setCurrentIndex(failed ? 0 : int(phase));
    m_icon->setText(phase == NickIdentifyFlow::Identified ? QStringLiteral("🛡️")
                                                          : QStringLiteral("🔓"));
    m_formText->setText(m_flow.formText());
    m_identifiedText->setText(m_flow.identifiedText());
    m_failedText->setText(m_flow.failedText());
    const bool form = phase == NickIdentifyFlow::Form || phase == NickIdentifyFlow::Failed;
    m_cancel->setVisible(form);
    m_identify->setVisible(form);
    m_continue->setVisible(phase == NickIdentifyFlow::Identified);
    m_waitingFoot->setVisible(phase == NickIdentifyFlow::Waiting);
    if (failed) {
        m_fieldError->setText(m_flow.failedText());
        m_fieldError->show();
        // With the refused password selected, the first key typed replaces it, while Enter sends
        // it again unchanged.
        m_password->selectAll();
    }
    // The field cannot keep the focus while the waiting page covers it, so it is given back
    // whenever the form shows.
    if (phase == NickIdentifyFlow::Form || failed)
        m_password->setFocus();
    // Texts and visible buttons differ between phases, so the window is fitted again, within the
    // width of 460 to 500 set in the constructor.
    adjustSize();
}

// ---- ServerSwitchDialog ----

ServerSwitchDialog::ServerSwitchDialog(LoginSession &session, QWidget *parent)
    : QDialog(parent)
    , m_session(session)
    , m_list(session.serverProfiles())
    , m_profiles(new QComboBox(this))
    , m_switch(new QPushButton(QStringLiteral("Cambiar y reconectar"), this))
    , m_cancel(new QPushButton(QStringLiteral("Cancelar"), this))
{
    setWindowTitle(QStringLiteral("Cambiar de servidor / red"));
    setModal(true);
    setMinimumWidth(420);
    auto *title = new QLabel(QStringLiteral("Cambiar de servidor / red"), this);
    title->setFont(UiTheme::fontPx(18, QFont::DemiBold));
    auto *text = new QLabel(QStringLiteral("Selecciona un servidor de Parlanet.\nSe cerrará la "
                                           "conexión actual y volverás al login."),
                            this);
    text->setFont(UiTheme::fontPx(13));
    text->setWordWrap(true);
    auto *label = new QLabel(QStringLiteral("Servidor / Red"), this);
    label->setFont(UiTheme::fontPx(12, QFont::DemiBold));
    label->setForegroundRole(QPalette::PlaceholderText);

    const std::optional<ServerProfile> inUse = session.profileInUse();
    const QColor muted = palette().color(QPalette::PlaceholderText);
    // Stays -1 when no profile is in use or its id is not in the list. With three profiles and the
    // second in use it ends as 1; if two shared that id, the later one would win, as the loop does
    // not stop at a match.
    int current = -1;
    for (qsizetype i = 0; i < m_list.size(); ++i) {
        const ServerProfile &p = m_list.at(i);
        const QIcon icon = p.ssl ? LoginGlyphs::icon(QStringLiteral("🔒"), QColor(0x69F0AE))
                                 : LoginGlyphs::icon(QStringLiteral("🔓"), muted);
        // Items are added in list order, one per profile, so a combo index is also an index into
        // m_list. selected() depends on this, so the box must not be sorted or given extra items.
        m_profiles->addItem(icon, p.name, p.id);
        if (inUse && inUse->id == p.id)
            current = int(i);
    }
    // Needed for -1 too: a combo box selects its first item by itself when filled, which would
    // offer a server the user never picked.
    m_profiles->setCurrentIndex(current);
    m_profiles->setMinimumHeight(38);
    m_profiles->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Set by hand because the connection that follows the index is made only below, after the
    // first selection.
    m_switch->setEnabled(current >= 0);
    UiTheme::setButtonRole(m_switch, "primary");
    UiTheme::setButtonRole(m_cancel, "flat");
    connect(m_profiles, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_switch->setEnabled(index >= 0); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_switch, &QPushButton::clicked, this, [this] {
        const std::optional<ServerProfile> chosen = selected();
        if (!chosen)
            return;
        // The choice is already copied into "chosen", so the dialog can close first and the switch
        // then runs with this window out of the way.
        accept();
        m_session.switchServer(*chosen);
    });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(10);
    column->addWidget(title);
    column->addWidget(text);
    column->addSpacing(16);
    column->addWidget(label);
    column->addWidget(m_profiles);
    column->addSpacing(8);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(m_cancel);
    actions->addWidget(m_switch);
    column->addLayout(actions);
}

// The combo box reports -1 when nothing is chosen, which gives nullopt, as does an index past the
// list. With three profiles only 0 to 2 return one, as a copy.
std::optional<ServerProfile> ServerSwitchDialog::selected() const
{
    const int i = m_profiles->currentIndex();
    if (i < 0 || i >= m_list.size())
        return std::nullopt;
    return m_list.at(i);
}

// ---- ExitConfirmDialog ----

ExitConfirmDialog::ExitConfirmDialog(LoginSession &session, std::function<void()> quit,
                                     QWidget *parent)
    : QDialog(parent)
    , m_exit(new QPushButton(QStringLiteral("Salir"), this))
    , m_cancel(new QPushButton(QStringLiteral("Cancelar"), this))
    , m_note(new QLabel(QStringLiteral("Tienes un mensaje sin enviar: se perderá al salir."), this))
{
    setWindowTitle(QStringLiteral("¿Salir de la aplicación?"));
    setModal(true);
    setMinimumWidth(380);
    auto *title = new QLabel(QStringLiteral("¿Salir de la aplicación?"), this);
    title->setFont(UiTheme::fontPx(18, QFont::DemiBold));
    auto *text =
        new QLabel(QStringLiteral("¿Estás seguro de que deseas cerrar la aplicación?"), this);
    text->setWordWrap(true);
    m_exit->setStyleSheet(QStringLiteral("QPushButton { background: #D32F2F; color: white;"
                                         " border: none; font-weight: 600; padding: 10px 20px; }"
                                         "QPushButton:hover { background: #C62828; }"));
    UiTheme::setButtonRole(m_cancel, "flat");
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // "quit" is captured by copy because the click comes long after the constructor has returned.
    // The session is captured by reference and is not kept in a member, so this lambda is its only
    // use. An unset "quit" is passed on as it is.
    connect(m_exit, &QPushButton::clicked, this, [this, &session, quit] {
        accept();
        session.exitApplication(quit);
    });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);
    column->addWidget(title);
    column->addWidget(text);
    m_note->setWordWrap(true);
    m_note->setFont(UiTheme::fontPx(13, QFont::DemiBold));
    m_note->hide();
    column->addWidget(m_note);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(m_cancel);
    actions->addWidget(m_exit);
    column->addLayout(actions);
}

// The note is built hidden and takes no room in the layout until now, hence the new fit. Nothing
// here hides it again, so it stays for the life of the dialog.
void ExitConfirmDialog::showUnsentNote()
{
    m_note->show();
    adjustSize();
}
