/*
 * Builds the three #werewolf dialogs: a welcome text, a sheet of command buttons and a small
 * prompt for the nick to vote against. The sheet is filled from werewolfCommandGroups() and hands
 * the clicked word to the send callback it was given; votekill alone takes a detour through the
 * vote dialog, which receives the same callback and adds the nick. The welcome sends nothing
 * itself and only signals that the commands are wanted. The welcome and the sheet share the label
 * and title row helpers and open the rules page through openExternalLink().
 */
#include "screens/games/werewolf_dialogs.h"

#include "state/games/werewolf_commands.h"
#include "ui/external_link.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Plain text format keeps QLabel from guessing at rich text, so a "<" in a heading or in the rules
// address is shown as typed. The parent owns the label; the caller still has to put it in a
// layout.
QLabel *text(const QString &t, QWidget *parent, bool bold = false)
{
    auto *l = new QLabel(t, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

// The returned row has no parent yet, so the caller must add it to a layout of the dialog. The
// title takes the spare width, which pushes the close button to the right edge, where it stays at
// the top if the title wraps.
QHBoxLayout *titleRow(const QString &title, QDialog *dialog)
{
    auto *row = new QHBoxLayout;
    auto *paw = new QLabel(QStringLiteral("🐾"), dialog);
    paw->setAccessibleName(QStringLiteral("Huella"));
    row->addWidget(paw);
    row->addWidget(text(title, dialog, true), 1);
    auto *close = new QToolButton(dialog);
    close->setText(QStringLiteral("✕"));
    close->setToolTip(QStringLiteral("Cerrar"));
    close->setAccessibleName(QStringLiteral("Cerrar"));
    close->setAutoRaise(true);
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    row->addWidget(close, 0, Qt::AlignTop);
    return row;
}

} // namespace

WerewolfWelcomeDialog::WerewolfWelcomeDialog(const QString &rulesUrl, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("werewolfWelcome"));
    setWindowTitle(QStringLiteral("Bienvenido a #werewolf"));
    setAccessibleName(QStringLiteral("Bienvenido a #werewolf"));
    setMaximumWidth(480);
    auto *column = new QVBoxLayout(this);
    column->addLayout(titleRow(QStringLiteral("Bienvenido a #werewolf"), this));
    column->addWidget(
        text(QStringLiteral("Aquí se juega al clásico juego de “Hombre Lobo” directamente en IRC."),
             this));
    column->addWidget(text(QStringLiteral("Resumen rápido del juego"), this, true));
    // These literals are narrow strings with bullets and accents, hence fromUtf8() for the label
    // text.
    for (const char *line :
         {"• El bot reparte roles secretos (aldeanos, hombres lobo, vidente, protectores...).",
          "• El juego alterna entre noche y día: por la noche los lobos matan, por el día el "
          "pueblo vota a quién linchar.",
          "• Ganas si tu equipo (pueblo o lobos) consigue eliminar al otro."})
        column->addWidget(text(QString::fromUtf8(line), this));
    column->addWidget(text(QStringLiteral("Comandos básicos:"), this, true));
    for (const char *line :
         {"• begingame / joingame / leavegame", "• startgame para comenzar la partida",
          "• votekill NICK para votar a quién linchar", "• whatami para recordar tu rol",
          "• listplayers / listscores / myscore para ver jugadores y "
          "puntuaciones"})
        column->addWidget(text(QString::fromUtf8(line), this));
    auto *guide = new QPushButton(QStringLiteral("Ver guía completa"), this);
    guide->setObjectName(QStringLiteral("werewolfGuide"));
    guide->setAccessibleName(QStringLiteral("Ver guía completa"));
    connect(guide, &QPushButton::clicked, this, [this, rulesUrl] {
        openExternalLink(rulesUrl, this);
    });
    auto *commands = new QPushButton(QStringLiteral("▶ Ver comandos del juego"), this);
    commands->setObjectName(QStringLiteral("werewolfCommands"));
    commands->setAccessibleName(QStringLiteral("Ver comandos del juego"));
    // Enter in the welcome goes to this button and not to the guide.
    commands->setDefault(true);
    // The welcome closes before the signal goes out, so whatever the receiver opens does not
    // compete with a dialog still on screen.
    connect(commands, &QPushButton::clicked, this, [this] {
        accept();
        Q_EMIT commandsRequested();
    });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(guide);
    buttons->addWidget(commands);
    column->addLayout(buttons);
}

// The send callback is copied into the click handlers and again into a vote dialog, so what it
// captures must stay valid as long as the sheet can be clicked.
WerewolfCommandSheet::WerewolfCommandSheet(const QString &rulesUrl,
                                           std::function<void(const QString &)> send,
                                           QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("werewolfSheet"));
    setWindowTitle(QStringLiteral("Werewolf en #werewolf"));
    setAccessibleName(QStringLiteral("Comandos Werewolf"));
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(titleRow(QStringLiteral("Werewolf en #werewolf"), this));
    outer->addWidget(text(QStringLiteral("Comandos básicos para jugar al hombre lobo. Consulta las "
                                         "reglas completas en ") +
                              rulesUrl + u'.',
                          this));
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Only the command groups scroll; the title, the guide button and the close button sit in the
    // outer column and stay in view.
    auto *body = new QWidget(scroll);
    auto *column = new QVBoxLayout(body);
    for (const WerewolfCommandGroup &group : werewolfCommandGroups()) {
        column->addWidget(text(group.heading, body, true));
        auto *grid = new QGridLayout;
        int i = 0;
        for (const WerewolfCommand &c : group.commands) {
            auto *b = new QPushButton(QStringLiteral("%1  %2").arg(c.word, c.label), body);
            // commandButton() finds the button by this name, so the prefix must match there.
            b->setObjectName(QStringLiteral("ww_") + c.word);
            b->setAccessibleName(c.label);
            // The handler runs long after the loop has ended, so it captures its own copy of the
            // word instead of the loop's reference.
            const QString word = c.word;
            connect(b, &QPushButton::clicked, this, [this, word, send] {
                // Words other than votekill go out at once without an argument. votekill needs a
                // nick, so nothing is sent until the vote dialog confirms one.
                if (word != QLatin1String("votekill"))
                    return send(word);
                auto *vote = new WerewolfVoteDialog(send, this);
                // A new dialog is made for each click on votekill. Without this attribute the
                // closed ones would pile up as children of the sheet until it is destroyed.
                vote->setAttribute(Qt::WA_DeleteOnClose);
                // open() returns at once and blocks only the sheet's window, so the dialog has to
                // live on the heap.
                vote->open();
            });
            // Two buttons to a row, filled from the left: the fifth command has i = 4 and lands in
            // row 2, column 0.
            grid->addWidget(b, i / 2, i % 2);
            ++i;
        }
        column->addLayout(grid);
    }
    column->addStretch(1);
    // The body gets its layout and content first and is handed over last; the scroll area then
    // owns it.
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    auto *guide = new QPushButton(QStringLiteral("Ver guía completa en ") + rulesUrl, this);
    guide->setObjectName(QStringLiteral("werewolfGuide"));
    guide->setAccessibleName(QStringLiteral("Ver guía completa"));
    connect(guide, &QPushButton::clicked, this, [this, rulesUrl] {
        openExternalLink(rulesUrl, this);
    });
    outer->addWidget(guide);
    auto *close = new QPushButton(QStringLiteral("Cerrar"), this);
    close->setAccessibleName(QStringLiteral("Cerrar"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    outer->addWidget(close, 0, Qt::AlignRight);
    resize(460, 560);
}

// The search goes through all descendants, so it reaches the buttons inside the scroll area. A
// word without a button gives null.
QPushButton *WerewolfCommandSheet::commandButton(const QString &word) const
{
    return findChild<QPushButton *>(QStringLiteral("ww_") + word);
}

WerewolfVoteDialog::WerewolfVoteDialog(std::function<void(const QString &)> send, QWidget *parent)
    : QDialog(parent)
    , m_send(std::move(send))
    , m_field(new QLineEdit(this))
{
    setObjectName(QStringLiteral("werewolfVote"));
    setWindowTitle(QStringLiteral("Votar para matar"));
    setAccessibleName(QStringLiteral("Votar para matar"));
    auto *column = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("Nick del jugador"), this);
    label->setBuddy(m_field);
    m_field->setPlaceholderText(QStringLiteral("Ej: Usuario123"));
    m_field->setAccessibleName(QStringLiteral("Nick del jugador"));
    column->addWidget(label);
    column->addWidget(m_field);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *cancel =
        buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    // With ActionRole the button box neither accepts nor rejects for this button; vote() alone
    // decides whether the dialog closes.
    QPushButton *ok = buttons->addButton(QStringLiteral("Votar"), QDialogButtonBox::ActionRole);
    cancel->setAccessibleName(QStringLiteral("Cancelar"));
    ok->setAccessibleName(QStringLiteral("Votar"));
    ok->setObjectName(QStringLiteral("voteButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &WerewolfVoteDialog::vote);
    connect(m_field, &QLineEdit::returnPressed, this, &WerewolfVoteDialog::vote);
    column->addWidget(buttons);
    m_field->setFocus();
}

// Reached from the button and from Enter in the field. Outer blanks are dropped: "  Ana " sends
// "votekill Ana". An empty nick or "Ana Luz" sends nothing and leaves the dialog open with the
// text untouched, so it can be corrected.
void WerewolfVoteDialog::vote()
{
    const QString nick = m_field->text().trimmed();
    // One nick, or the robot would read the rest as more arguments.
    if (nick.isEmpty() || nick.contains(u' '))
        return;
    // The callback must hold a function, since calling an empty std::function throws. It runs
    // before accept(), so the command is handed over by the time the dialog reports that it was
    // accepted.
    m_send(QStringLiteral("votekill ") + nick);
    accept();
}
