/*
 * Collects the options and duration of a song poll and hands them to the song's social notifier.
 * launch() is the single way out with a result, reached from the launch button or from Enter in
 * the last field. The notifier decides whether the poll is valid: an empty answer closes the
 * dialog, and other text is shown inside it so the user can correct the entries and try again.
 */
#include "screens/radio/song_poll_dialog.h"

#include "state/radio/radio_notifiers.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

SongPollDialog::SongPollDialog(SongSocialNotifier &social, const QString &firstOption,
                               QWidget *parent)
    : QDialog(parent)
    , m_social(social)
{
    // The style sheet's gradient selects on this name, so the two must change together.
    setObjectName(QStringLiteral("songPollDialog"));
    const QString title = QStringLiteral("Votar la siguiente canción");
    setWindowTitle(title);
    setAccessibleName(title);
    setMaximumWidth(440);
    setStyleSheet(QStringLiteral(
        "QDialog#songPollDialog { background: qlineargradient(x1:0, y1:0, x2:1, y2:1,"
        " stop:0 #2C1A4D, stop:1 #8E44AD); } QLabel { color: white; }"
        "QLineEdit { color: white; background: rgba(255,255,255,0.12);"
        " border: 1px solid rgba(255,255,255,0.35); border-radius: 10px; padding: 6px; }"
        "QPushButton { color: white; background: rgba(255,255,255,0.12); border: none;"
        " border-radius: 10px; padding: 6px 12px; }"
        "QPushButton:checked { background: white; color: #5B2A86; font-weight: bold; }"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(20, 18, 20, 16);
    auto *heading = new QLabel(QStringLiteral("🗳️  ") + title, this);
    QFont hf = heading->font();
    hf.setBold(true);
    hf.setPointSize(hf.pointSize() + 4);
    heading->setFont(hf);
    v->addWidget(heading);
    auto *hint = new QLabel(QStringLiteral("Escribe entre 2 y 4 opciones. El canal vota con un "
                                           "toque y todos ven el resultado al terminar."),
                            this);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.8);"));
    v->addWidget(hint);
    // All four fields exist from the start, and only the label marks the last two as optional: i =
    // 2 gives "Opción 3 (opcional)". The number of filled options is not checked here but left to
    // launchPoll().
    for (int i = 0; i < 4; ++i) {
        auto *field = new QLineEdit(this);
        const QString label = QStringLiteral("Opción %1").arg(i + 1)
                              + (i >= 2 ? QStringLiteral(" (opcional)") : QString());
        field->setPlaceholderText(label);
        field->setAccessibleName(label);
        // Set before the first option is filled in, so that a song title longer than the limit is
        // cut to it as well.
        field->setMaxLength(SongSocialNotifier::kMaxOptionLength);
        m_fields.append(field);
        v->addWidget(field);
    }
    m_fields.first()->setText(firstOption);
    // Enter walks from field 1 to 4, and only in the last one does it launch. The loop ends at 3
    // because it links each field to the one after it, so a change in the number of fields changes
    // this bound too.
    for (int i = 0; i < 3; ++i) {
        QLineEdit *next = m_fields.at(i + 1);
        connect(m_fields.at(i), &QLineEdit::returnPressed, next, [next] { next->setFocus(); });
    }
    connect(m_fields.last(), &QLineEdit::returnPressed, this, &SongPollDialog::launch);

    auto *durations = new QHBoxLayout;
    durations->addWidget(new QLabel(QStringLiteral("Duración"), this));
    auto *group = new QButtonGroup(this);
    for (const int minutes : {1, 2, 3, 5}) {
        auto *b = new QPushButton(QStringLiteral("%1 min").arg(minutes), this);
        b->setCheckable(true);
        b->setAccessibleName(b->text());
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a text
        // field would then also click one of them. The cancel and launch buttons are set the same
        // way for that reason.
        b->setAutoDefault(false);
        group->addButton(b);
        m_durations.append(b);
        durations->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, minutes] { chooseMinutes(minutes); });
    }
    durations->addStretch();
    v->addLayout(durations);
    // Has to follow the loop, since it checks the matching button and needs m_durations filled.
    chooseMinutes(2);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("pollError"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: #FFCDD2; font-weight: bold;"));
    // Hidden until a refusal, so it takes no room in the layout before that.
    m_error->hide();
    v->addWidget(m_error);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancel->setAccessibleName(QStringLiteral("Cancelar"));
    m_cancel->setAutoDefault(false);
    m_launch = new QPushButton(QStringLiteral("➤  Lanzar"), this);
    m_launch->setAccessibleName(QStringLiteral("Lanzar"));
    m_launch->setAutoDefault(false);
    m_launch->setStyleSheet(QStringLiteral("QPushButton { background: white; color: #5B2A86;"
                                           " font-weight: bold; }"));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_launch);
    v->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_launch, &QPushButton::clicked, this, &SongPollDialog::launch);
}

// Finds the button by its caption, so the "%1 min" pattern must be the same here and in the
// constructor: 2 checks "2 min" and clears the others. setChecked does not emit clicked, so this
// does not call itself again.
void SongPollDialog::chooseMinutes(int minutes)
{
    m_minutes = minutes;
    for (QPushButton *b : std::as_const(m_durations))
        b->setChecked(b->text() == QStringLiteral("%1 min").arg(minutes));
}

// Passes the four texts as typed, blank ones included and in field order. The dialog closes only
// when launchPoll() returns an empty string; otherwise the entries stay as they were.
void SongPollDialog::launch()
{
    QStringList options;
    for (QLineEdit *f : std::as_const(m_fields))
        options.append(f->text());
    const QString refused = m_social.launchPoll(options, m_minutes);
    if (refused.isEmpty()) {
        accept();
        return;
    }
    m_error->setText(refused);
    m_error->show();
    // The dialog grows by the line rather than squeezing its wrapped texts under each other.
    layout()->activate();
    // The labels wrap, so the height needed depends on the present width; the plain size hint
    // serves only if no item ties its height to its width.
    const int needed = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width())
                                                     : layout()->totalSizeHint().height();
    // Only ever grows: a dialog 300 px high that needs 340 becomes 340, while one already at 360
    // keeps its height.
    if (needed > height())
        resize(width(), needed);
}
