/*
 * Builds the error report form and carries it from input to the posted report. Choice buttons
 * write into m_fields as they are clicked, the device facts arrive there from a zero timer, and
 * submit() copies the text fields in just before checking them. If both checks pass, submit()
 * locks the form and starts the send() coroutine, which posts the report and then either closes
 * the dialog or shows the error and unlocks it. The dialog may be destroyed while the request is
 * under way, so send() touches no member after the wait until it has checked for that.
 */
#include "screens/help/error_report_dialog.h"

#include "screens/help/help_widgets.h"
#include "state/app/app_start.h"
#include "ui/theme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// One button of a choice row. The label and icon are for display; the value is what goes into the
// report field and also names the button. A colour of 0 means "use the theme's primary colour", so
// black cannot be asked for this way.
struct Choice
{
    const char *label;
    const char *value;
    QRgb colour;
    const char *icon;
};

// The position in the array is the button's id, and the click handler uses that id to look the
// value up again. The constructor passes the length 4 by hand, so it must change along with the
// entries here and in kReproducible.
constexpr Choice kSeverities[] = {
    {"Crítico", "critico", 0xF44336, "⛔"},
    {"Alto", "alto", 0xFF9800, "⚠️"},
    {"Medio", "medio", 0xFFC107, "ℹ️"},
    {"Bajo", "bajo", 0x4CAF50, "⬇️"},
};
constexpr Choice kReproducible[] = {
    {"Siempre", "siempre", 0, ""},
    {"A veces", "a_veces", 0, ""},
    {"Primera vez", "primera_vez", 0, ""},
    {"No se puede", "no_se_puede", 0, ""},
};

constexpr int kDescriptionMax = 2000;
constexpr int kStepsMax = 1500;

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setFont(UiTheme::fontPx(14, QFont::DemiBold));
    return l;
}

// Starts hidden and empty; submit() fills and shows it when its field fails the check.
QLabel *problemLabel(QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setWordWrap(true);
    l->setFont(UiTheme::fontPx(12));
    l->setStyleSheet(
        QStringLiteral("color: %1;").arg(UiTheme::css(UiTheme::errorText(UiTheme::current()))));
    l->hide();
    return l;
}

// A field that keeps at most `max` characters, `minLines` to `maxLines` lines high.
QPlainTextEdit *textArea(const QString &name, const QString &hint, int max, int minLines,
                         int maxLines, QWidget *parent)
{
    auto *f = new QPlainTextEdit(parent);
    f->setAccessibleName(name);
    f->setPlaceholderText(hint);
    // Tab moves on to the next field instead of being typed into the text, so the form can be
    // walked through by keyboard.
    f->setTabChangesFocus(true);
    const int line = f->fontMetrics().lineSpacing();
    // The 16 px are added to the height of the text lines. With a line spacing of 17 px, 3 to 6
    // lines give a height between 67 and 118 px.
    f->setMinimumHeight(line * minLines + 16);
    f->setMaximumHeight(line * maxLines + 16);
    QObject::connect(f, &QPlainTextEdit::textChanged, f, [f, max] {
        const QString text = f->toPlainText();
        if (text.size() <= max)
            return;
        // setPlainText() emits textChanged again. With max 2000, a paste that makes 2300
        // characters is cut to 2000, and the nested call sees 2000 and returns, which ends the
        // recursion.
        f->setPlainText(text.left(max));
        // setPlainText() puts the cursor at the start; without this, further typing would land
        // before the existing text.
        f->moveCursor(QTextCursor::End);
    });
    return f;
}

// A row of exclusive choice buttons; the checked one in its colour.
QButtonGroup *choiceRow(const Choice *choices, int n, const QString &current, bool withIcons,
                        QVBoxLayout *into, QWidget *parent)
{
    // The group only tracks the buttons and their exclusive state; the widgets belong to the
    // parent and their places to the row layout.
    auto *group = new QButtonGroup(parent);
    group->setExclusive(true);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    const QColor muted = UiTheme::withAlpha(UiTheme::textSecondary(), 0.30);
    for (int i = 0; i < n; ++i) {
        const Choice &c = choices[i];
        // QColor ignores the alpha byte of a QRgb, so 0xF44336 comes out opaque although that byte
        // is zero.
        const QColor colour = c.colour ? QColor(c.colour) : UiTheme::primary();
        const QColor ink = UiTheme::readableOn(colour, UiTheme::surface());
        const QString label = QString::fromUtf8(c.label);
        auto *b = new QPushButton(
            withIcons ? QString::fromUtf8(c.icon) + QStringLiteral("  ") + label : label, parent);
        b->setAccessibleName(label);
        // buttonIn() finds a button by this name, so it must stay equal to the report value.
        b->setObjectName(QString::fromLatin1(c.value));
        b->setCheckable(true);
        // If the current value matches no choice, the row starts with nothing checked. Setting the
        // state here does not emit idClicked, so the field keeps its value until the user clicks.
        b->setChecked(current == QLatin1String(c.value));
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(36);
        // Room for the bold label of the chosen one.
        b->setMinimumWidth(
            QFontMetrics(UiTheme::fontPx(14, QFont::Bold)).horizontalAdvance(b->text()) + 32);
        b->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid "
                           "%3; border-radius: 10px; padding: 0 12px; }"
                           " QPushButton:checked { background: %4; color: %5;"
                           " border: 2px solid %5; font-weight: bold; }")
                .arg(UiTheme::css(UiTheme::surface()), UiTheme::css(UiTheme::textSecondary()),
                     UiTheme::css(muted),
                     UiTheme::css(UiTheme::withAlpha(colour, c.colour ? 0.20 : 0.15)),
                     UiTheme::css(ink)));
        // The explicit id is the index into the choices array, which the idClicked handlers rely
        // on.
        group->addButton(b, i);
        row->addWidget(b);
    }
    row->addStretch(1);
    into->addLayout(row);
    return group;
}

} // namespace

// The network manager is kept by reference and must outlive the dialog. The nick callback may be
// empty; send() then falls back to the nick passed here.
ErrorReportDialog::ErrorReportDialog(QNetworkAccessManager &network, QString webApiBase,
                                     std::function<QString()> currentNick, QString nick,
                                     QWidget *parent)
    : QDialog(parent)
    , m_network(network)
    , m_base(std::move(webApiBase))
    , m_currentNick(std::move(currentNick))
    , m_nick(std::move(nick))
{
    setObjectName(QStringLiteral("errorReport"));
    setWindowTitle(QStringLiteral("Reportar un error"));
    setAccessibleName(windowTitle());
    setModal(true);
    setMaximumWidth(560);
    setMinimumWidth(480);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 16);
    outer->setSpacing(12);

    // The header band in the accent gradient, white text.
    auto *band = new QWidget(this);
    band->setObjectName(QStringLiteral("reportBand"));
    band->setAttribute(Qt::WA_StyledBackground);
    // The selectors name the band, so the gradient is painted on it alone and the white text
    // reaches only the labels and tool buttons inside it.
    band->setStyleSheet(
        QStringLiteral("#reportBand { background: qlineargradient(x1:0, y1:0, "
                       "x2:1, y2:0, stop:0 %1, stop:1 %2); }"
                       " #reportBand QLabel, #reportBand QToolButton { color: white; }")
            .arg(UiTheme::css(UiTheme::primary()), UiTheme::css(UiTheme::secondary())));
    auto *bandRow = new QVBoxLayout(band);
    bandRow->setContentsMargins(20, 16, 16, 16);
    bandRow->addWidget(
        HelpWidgets::header(this, QStringLiteral("🐞"), windowTitle(), QString(), band));
    outer->addWidget(band);

    auto *scroll = m_scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAccessibleName(QStringLiteral("Formulario del reporte"));
    auto *body = new QWidget(scroll);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 0, 20, 0);
    column->setSpacing(10);

    QWidget *facts = HelpWidgets::infoBox(QString(), QString(), UiTheme::primary(), body);
    // infoBox() always creates this label, so the lookup cannot give null. It is hidden because
    // four separate rows take its place.
    facts->findChild<QLabel *>(QStringLiteral("infoText"))->hide();
    auto *factsColumn = new QVBoxLayout;
    factsColumn->setSpacing(4);
    for (int i = 0; i < 4; ++i) {
        auto *row = new QLabel(facts);
        row->setTextFormat(Qt::PlainText);
        row->setFont(UiTheme::fontPx(13, QFont::DemiBold));
        m_info.append(row);
        factsColumn->addWidget(row);
    }
    // The cast holds only while infoBox() lays its content out in a QHBoxLayout; change both
    // together.
    static_cast<QHBoxLayout *>(facts->layout())->addLayout(factsColumn, 1);
    column->addWidget(facts);
    // Needs the four labels in m_info. This first call shows dots for facts that are still empty.
    showInfo();

    column->addWidget(heading(QStringLiteral("Severidad"), body));
    m_severity = choiceRow(kSeverities, 4, m_fields.severity, true, column, body);
    connect(m_severity, &QButtonGroup::idClicked, this,
            [this](int id) { m_fields.severity = QString::fromLatin1(kSeverities[id].value); });

    column->addWidget(heading(QStringLiteral("¿Qué ha fallado?"), body));
    m_description = textArea(QStringLiteral("¿Qué ha fallado?"),
                             QStringLiteral("Describe el problema: qué hacías, qué esperabas y qué "
                                            "pasó..."),
                             kDescriptionMax, 3, 6, body);
    column->addWidget(m_description);
    m_descriptionProblem = problemLabel(body);
    column->addWidget(m_descriptionProblem);

    column->addWidget(heading(QStringLiteral("¿Se reproduce siempre?"), body));
    m_reproducible = choiceRow(kReproducible, 4, m_fields.reproducible, false, column, body);
    connect(m_reproducible, &QButtonGroup::idClicked, this, [this](int id) {
        m_fields.reproducible = QString::fromLatin1(kReproducible[id].value);
    });

    column->addWidget(heading(QStringLiteral("Pasos para reproducir (opcional)"), body));
    m_steps = textArea(QStringLiteral("Pasos para reproducir (opcional)"),
                       QStringLiteral("1. Abro la app\n2. Me conecto a #canal\n3. Pulso enviar\n"
                                      "4. La app se cierra"),
                       kStepsMax, 2, 5, body);
    column->addWidget(m_steps);

    column->addWidget(heading(QStringLiteral("Email de contacto (opcional)"), body));
    m_email = new QLineEdit(body);
    m_email->setAccessibleName(QStringLiteral("Email de contacto (opcional)"));
    m_email->setPlaceholderText(QStringLiteral("Para responderte si necesitamos más datos"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_email->setMinimumHeight(36);
    column->addWidget(m_email);
    m_emailProblem = problemLabel(body);
    column->addWidget(m_emailProblem);

    m_errorBox = HelpWidgets::infoBox(QStringLiteral("❌"), QString(), UiTheme::error(), body);
    m_error = m_errorBox->findChild<QLabel *>(QStringLiteral("infoText"));
    m_errorBox->hide();
    column->addWidget(m_errorBox);
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    // The send button sits outside the scroll area, so it stays in view however long the form
    // gets.
    m_send = HelpWidgets::wideButton(QStringLiteral("➤  Enviar reporte"), true, this);
    m_send->setObjectName(QStringLiteral("sendReport"));
    m_send->setAccessibleName(QStringLiteral("Enviar reporte"));
    auto *sendRow = new QHBoxLayout;
    sendRow->setContentsMargins(20, 0, 20, 0);
    sendRow->addWidget(m_send);
    outer->addLayout(sendRow);
    connect(m_send, &QPushButton::clicked, this, &ErrorReportDialog::submit);
    resize(540, 720);

    // The installation's facts arrive after the first frame; "..." until then.
    QTimer::singleShot(0, this, [this] {
        // The timer is bound to the dialog and does not fire if the dialog is destroyed first. The
        // facts go into m_fields, so the rows and the report draw on the same values.
        const ReportDeviceInfo info = reportDeviceInfo();
        m_fields.platform = info.platform;
        m_fields.version = info.version;
        m_fields.device = info.device;
        m_fields.os = info.os;
        showInfo();
    });
}

// Can be called again whenever the facts change. The visible text is cut to 440 px with an
// ellipsis, while the tooltip and the accessible name keep the whole text.
void ErrorReportDialog::showInfo()
{
    auto dots = [](const QString &v) { return v.isEmpty() ? QStringLiteral("...") : v; };
    const QString texts[] = {
        QStringLiteral("🖥️  Plataforma: ") + m_fields.platform,
        QStringLiteral("🏷️  Versión: ") + dots(m_fields.version),
        QStringLiteral("📱  Dispositivo: ") + dots(m_fields.device),
        QStringLiteral("⚙️  Sistema: ") + dots(m_fields.os),
    };
    for (int i = 0; i < 4; ++i) {
        QLabel *row = m_info.at(i);
        row->setText(row->fontMetrics().elidedText(texts[i], Qt::ElideRight, 440));
        row->setToolTip(texts[i]);
        row->setAccessibleName(texts[i]);
    }
}

// Reads the accessible names because the visible text may be cut short.
QStringList ErrorReportDialog::infoRows() const
{
    QStringList out;
    for (const QLabel *l : m_info)
        out.append(l->accessibleName());
    return out;
}

namespace {

// The cast is valid because choiceRow() puts only QPushButtons into the group. A value that names
// no button gives null.
QPushButton *buttonIn(const QButtonGroup *group, const QString &value)
{
    for (QAbstractButton *b : group->buttons()) {
        if (b->objectName() == value)
            return static_cast<QPushButton *>(b);
    }
    return nullptr;
}

} // namespace

QPushButton *ErrorReportDialog::severityButton(const QString &value) const
{
    return buttonIn(m_severity, value);
}

QPushButton *ErrorReportDialog::reproducibleButton(const QString &value) const
{
    return buttonIn(m_reproducible, value);
}

// isHidden() tells whether the box itself was hidden. isVisible() would also be false while the
// dialog is not on screen, and the message would be missed.
QString ErrorReportDialog::errorText() const
{
    return m_errorBox->isHidden() ? QString() : m_error->text();
}

QString ErrorReportDialog::descriptionProblem() const
{
    return m_descriptionProblem->isHidden() ? QString() : m_descriptionProblem->text();
}

QString ErrorReportDialog::emailProblem() const
{
    return m_emailProblem->isHidden() ? QString() : m_emailProblem->text();
}

// Keeps the flag, the button state and its two texts in step. The flag is what submit() tests; the
// disabled button only stops clicks.
void ErrorReportDialog::setSending(bool on)
{
    m_sending = on;
    m_send->setEnabled(!on);
    m_send->setText(on ? QStringLiteral("⏳  Enviando...") : QStringLiteral("➤  Enviar reporte"));
    m_send->setAccessibleName(on ? QStringLiteral("Enviando...")
                                 : QStringLiteral("Enviar reporte"));
}

// An empty text hides the box. The scroll waits for a zero timer because a box that has just been
// shown gets its place only when the layout next runs.
void ErrorReportDialog::setError(const QString &text)
{
    m_error->setText(text);
    m_errorBox->setVisible(!text.isEmpty());
    // Above the button, in view.
    if (!text.isEmpty())
        QTimer::singleShot(0, this, [this] { m_scroll->ensureWidgetVisible(m_errorBox); });
}

void ErrorReportDialog::submit()
{
    // submit() is public, so a second call can come in although the button is disabled; this keeps
    // it to one request at a time.
    if (m_sending)
        return;
    m_fields.description = m_description->toPlainText();
    m_fields.steps = m_steps->toPlainText();
    m_fields.email = m_email->text();
    // Checked only now, never while typing.
    const std::optional<QString> description = validateErrorDescription(m_fields.description);
    const std::optional<QString> email = validateContactEmail(m_fields.email);
    // Both checks have run by now, so two bad fields are reported together. A field that is now
    // fine gets its old message cleared and hidden.
    m_descriptionProblem->setText(description.value_or(QString()));
    m_descriptionProblem->setVisible(description.has_value());
    m_emailProblem->setText(email.value_or(QString()));
    m_emailProblem->setVisible(email.has_value());
    if (description || email)
        return;
    // The lock comes before send(), because a QCoro task runs at once up to its first wait. If it
    // failed without waiting, its unlock would otherwise come before the lock and leave the form
    // stuck.
    setSending(true);
    setError(QString());
    StartUp::runDetached(send(), QStringLiteral("ErrorReport"));
}

QCoro::Task<> ErrorReportDialog::send()
{
    // The nick is asked for at sending time, as it may have changed since the form opened. A
    // missing callback or a blank answer gives the stored nick.
    QString nick = m_currentNick ? m_currentNick().trimmed() : QString();
    if (nick.isEmpty())
        nick = m_nick;
    // The report carries the size of the window the dialog belongs to; the dialog's own size is
    // used only when it has no parent.
    const QWidget *window = parentWidget() ? parentWidget()->window() : this;
    const QByteArray report = errorReportJson(m_fields, nick, QSizeF(window->size()));
    // Becomes null when the dialog is destroyed. It lives in the coroutine, so it can still be
    // tested after the wait, when the members may be gone.
    const QPointer<ErrorReportDialog> self(this);
    QCoro::Task<ErrorReportOutcome> sending = sendErrorReport(m_network, m_base, report);
    const ErrorReportOutcome outcome = co_await std::move(sending);
    if (!self)
        co_return;
    // The sending flag stays set on success, so this dialog cannot post the same report a second
    // time.
    if (outcome.sent) {
        accept();
        Q_EMIT sent(outcome.message);
        co_return;
    }
    setError(outcome.message);
    setSending(false);
}
