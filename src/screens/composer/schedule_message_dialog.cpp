/*
 * Collects a message, a local date and time, and an optional repetition, then hands them to
 * ScheduledMessagesService. The constructor builds the form and wires it: the text decides whether
 * "Programar" is enabled, and the recurring box shows or clears the repetition part. submit()
 * checks the input, adds the message, closes the dialog and then emits scheduled(). Whenever a
 * part appears or disappears, refit() must run so that the window takes its new size. The clock is
 * a function passed in, read at opening for the defaults and again at submission for the check.
 */
#include "screens/composer/schedule_message_dialog.h"

#include "state/composer/schedule_format.h"
#include "state/composer/scheduled_messages_service.h"
#include "ui/dialog_fit.h"
#include "ui/fitting_scroll_area.h"
#include "ui/theme.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// Upper end of the date picker's range, counted in days from today.
constexpr int kDaysAhead = 365;

} // namespace

// The clock function is moved into m_now, so the body calls m_now() and not the emptied parameter;
// it must be callable, as it is used right here. The service is kept by reference and has to
// outlive the dialog, while the theme is read during construction alone.
ScheduleMessageDialog::ScheduleMessageDialog(ScheduledMessagesService &service,
                                             const QString &target, const QString &text,
                                             const ColorTheme &theme,
                                             std::function<Timestamp()> now, QWidget *parent)
    : QDialog(parent)
    , m_service(service)
    , m_target(target)
    , m_now(std::move(now))
{
    setWindowTitle(QStringLiteral("Programar mensaje"));
    setAccessibleName(windowTitle());
    // Drawn on the system palette: the theme's colours made readable on it.
    const QColor back = palette().color(QPalette::Window);
    const QColor accent = UiTheme::readableOn(UiTheme::color(theme.accent), back);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(windowTitle(), this);
    QFont tf = title->font();
    tf.setPixelSize(18);
    tf.setWeight(QFont::DemiBold);
    title->setFont(tf);
    layout->addWidget(title);

    // The fields scroll in a short window; the title and the buttons stay in view.
    auto *body = new QWidget(this);
    auto *form = new QVBoxLayout(body);
    form->setContentsMargins(0, 0, 0, 0);
    form->addWidget(new QLabel(QStringLiteral("Mensaje"), this));
    m_message = new QPlainTextEdit(this);
    m_message->setPlaceholderText(QStringLiteral("Escribe el mensaje a programar..."));
    m_message->setAccessibleName(QStringLiteral("Mensaje"));
    m_message->setPlainText(text);
    // Tab moves on to the date field instead of being typed into the message.
    m_message->setTabChangesFocus(true);
    m_message->setFixedHeight(QFontMetrics(m_message->font()).lineSpacing() * 5 + 12);
    form->addWidget(m_message);

    form->addSpacing(8);
    auto *when = new QLabel(QStringLiteral("Fecha y hora:"), this);
    QFont bf = when->font();
    bf.setBold(true);
    when->setFont(bf);
    form->addWidget(when);
    // One hour ahead, taken once as the dialog opens.
    const QDateTime start =
        QDateTime::fromMSecsSinceEpoch(m_now().millis() + 3'600'000).toLocalTime();
    const QDate today = QDateTime::fromMSecsSinceEpoch(m_now().millis()).toLocalTime().date();
    auto *pickers = new QHBoxLayout;
    m_date = new QDateEdit(start.date(), this);
    m_date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_date->setCalendarPopup(true);
    // Starts at today, not at the proposed date: opened at 23:30 the proposal is 00:30 tomorrow,
    // but today must stay selectable.
    m_date->setDateRange(today, today.addDays(kDaysAhead));
    m_date->setAccessibleName(QStringLiteral("Fecha"));
    // Seconds are dropped to match the HH:mm display. Opened at 10:20:45, the proposal is
    // 11:20:00, still well ahead of now.
    m_time = new QTimeEdit(QTime(start.time().hour(), start.time().minute()), this);
    m_time->setDisplayFormat(QStringLiteral("HH:mm"));
    m_time->setAccessibleName(QStringLiteral("Hora"));
    pickers->addWidget(m_date, 1);
    pickers->addWidget(m_time, 1);
    form->addLayout(pickers);

    form->addSpacing(8);
    m_recurring = new QCheckBox(QStringLiteral("Mensaje recurrente"), this);
    m_recurring->setAccessibleName(QStringLiteral("Mensaje recurrente"));
    form->addWidget(m_recurring);
    m_recurrence = new QWidget(this);
    auto *rec = new QVBoxLayout(m_recurrence);
    rec->setContentsMargins(0, 0, 0, 0);
    auto *intervalTitle = new QLabel(QStringLiteral("Intervalo de recurrencia:"), m_recurrence);
    QFont sf = intervalTitle->font();
    sf.setPixelSize(12);
    intervalTitle->setFont(sf);
    rec->addWidget(intervalTitle);
    auto *choices = new QHBoxLayout;
    choices->setSpacing(8);
    m_intervalGroup = new QButtonGroup(this);
    m_intervalGroup->setExclusive(true);
    const QString selectedCss =
        QStringLiteral("QPushButton:checked { background: %1; color: %2; }")
            .arg(UiTheme::css(UiTheme::color(theme.accent, 0.3)), UiTheme::css(accent));
    for (const auto interval : ScheduleFormat::offeredIntervals()) {
        auto *b = new QPushButton(ScheduleFormat::formatInterval(interval), m_recurrence);
        b->setCheckable(true);
        b->setAccessibleName(QStringLiteral("Cada ") + b->text());
        b->setStyleSheet(selectedCss);
        // The id is the button's position in offeredIntervals(), taken before the append so that
        // it starts at 0. submit() uses it as an index into that list, so the order here must not
        // differ from it.
        m_intervalGroup->addButton(b, int(m_intervals.size()));
        m_intervals.append(b);
        choices->addWidget(b);
    }
    choices->addStretch(1);
    rec->addLayout(choices);
    rec->addWidget(new QLabel(QStringLiteral("Máximo de repeticiones (opcional)"), m_recurrence));
    m_max = new QLineEdit(m_recurrence);
    m_max->setPlaceholderText(QStringLiteral("Dejar vacío para infinito"));
    m_max->setAccessibleName(QStringLiteral("Máximo de repeticiones (opcional)"));
    // Limits typing to whole numbers from 0 to 1,000,000; an empty field is still possible and
    // stands for no limit.
    m_max->setValidator(new QIntValidator(0, 1'000'000, m_max));
    rec->addWidget(m_max);
    m_recurrence->hide();
    form->addWidget(m_recurrence);

    m_scroll = new FittingScrollArea(120, this);
    m_scroll->setContent(body);
    layout->addWidget(m_scroll, 1);

    m_problem = new QLabel(this);
    QPalette pal = m_problem->palette();
    pal.setColor(QPalette::WindowText, UiTheme::readableOn(UiTheme::color(theme.error), back));
    m_problem->setPalette(pal);
    m_problem->hide();
    layout->addWidget(m_problem);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setAccessibleName(QStringLiteral("Cancelar"));
    m_schedule = new QPushButton(QStringLiteral("Programar"), this);
    m_schedule->setAccessibleName(QStringLiteral("Programar"));
    QFont pf = m_schedule->font();
    pf.setBold(true);
    m_schedule->setFont(pf);
    buttons->addWidget(cancel);
    buttons->addWidget(m_schedule);
    layout->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_schedule, &QPushButton::clicked, this, &ScheduleMessageDialog::submit);
    // Nothing to send yet: "Programar" waits, and says why.
    auto refresh = [this] {
        // Text made of spaces or line breaks counts as empty, by the same trimmed test that
        // submit() applies.
        const bool ready = !m_message->toPlainText().trimmed().isEmpty();
        m_schedule->setEnabled(ready);
        m_schedule->setToolTip(ready ? QString()
                                     : QStringLiteral("Escribe el mensaje que quieres programar"));
    };
    connect(m_message, &QPlainTextEdit::textChanged, this, refresh);
    refresh();
    connect(m_recurring, &QCheckBox::toggled, this, [this](bool on) {
        m_recurrence->setVisible(on);
        if (!on) {
            // Off clears the interval and the limit.
            m_intervalGroup->setExclusive(false);
            // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted
            // around the loop. Afterwards checkedId() is -1 again, and turning the box back on
            // starts with no interval picked.
            for (QPushButton *b : std::as_const(m_intervals))
                b->setChecked(false);
            m_intervalGroup->setExclusive(true);
            m_max->clear();
        }
        refit();
    });
    m_message->setFocus();
}

// Works from the inside out: the form's layout first, then the scroll area's minimum width, then
// the dialog's own layout and size. Resizing before the inner steps would use the sizes from
// before the change.
void ScheduleMessageDialog::refit()
{
    // The hints asked for now, not the ones cached before the part changed.
    if (QLayout *l = m_scroll->widget()->layout())
        l->activate();
    // Wide enough for the fields beside a scroll bar, which a short window adds.
    m_scroll->setMinimumWidth(m_scroll->widget()->sizeHint().width() +
                              m_scroll->verticalScrollBar()->sizeHint().width());
    // Tells the dialog's layout that the scroll area's hint has changed, so that the activation
    // below asks for it again.
    m_scroll->updateGeometry();
    layout()->activate();
    adjustSize();
    // Grown downwards, it is moved back inside the window it was opened over.
    DialogFit::fit(this);
}

// Reads the pickers as local time and converts to milliseconds since the epoch. Seconds are always
// zero, so picking the current minute, say 10:20 at 10:20:30, gives a moment already past.
Timestamp ScheduleMessageDialog::chosen() const
{
    const QDateTime local(m_date->date(), QTime(m_time->time().hour(), m_time->time().minute()));
    return Timestamp::fromMillis(local.toMSecsSinceEpoch());
}

// Stops without closing on blank text or a time that is not in the future; otherwise the message
// is added exactly once and the dialog accepts.
void ScheduleMessageDialog::submit()
{
    // The trimmed text is what gets scheduled: "  hola " goes out as "hola".
    const QString text = m_message->toPlainText().trimmed();
    if (text.isEmpty())
        return;
    const Timestamp when = chosen();
    // A past time would only be listed, never sent.
    if (!(when > m_now())) {
        // The clock was read again for this test, so a time that was valid at opening can be
        // refused if the dialog stayed open too long. A time equal to now is refused too.
        m_problem->setText(QStringLiteral("Elige una fecha y hora futuras"));
        m_problem->show();
        refit();
        return;
    }
    const bool recurring = m_recurring->isChecked();
    // Stays empty when the message does not repeat, and also when it repeats but no interval
    // button was pressed; the service receives that as it is.
    std::optional<std::chrono::seconds> interval;
    const int picked = m_intervalGroup->checkedId();
    if (recurring && picked >= 0)
        interval = ScheduleFormat::offeredIntervals().at(picked);
    const std::optional<int> max =
        recurring ? ScheduleFormat::parseMaxRecurrences(m_max->text()) : std::nullopt;
    // The service has the message before the dialog closes, and scheduled() comes last, so its
    // listeners run with the message added and the dialog accepted.
    m_service.add(m_target, text, when, recurring, interval, max);
    accept();
    Q_EMIT scheduled(when);
}
