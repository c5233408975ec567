#include "screens/moderation/staff_admin_panel.h"

#include "screens/moderation/operator_colours.h"
#include "screens/moderation/operator_command_dialog.h"
#include "screens/people/flow_layout.h"
#include "screens/people/user_search_card.h"
#include "state/moderation/staff_panel.h"
#include "state/people/user_search.h"
#include "ui/painted_row_delegate.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The colours of the panel's buttons and history rows by command.
OperatorColour kindColour(const QString &kind)
{
    if (kind == QLatin1String("KLINE"))
        return OperatorColour::orange;
    if (kind == QLatin1String("SHUN"))
        return OperatorColour::purple;
    if (kind == QLatin1String("REHASH") || kind == QLatin1String("LUSERS"))
        return OperatorColour::blue;
    if (kind == QLatin1String("LINKS"))
        return OperatorColour::green;
    if (kind == QLatin1String("MAP"))
        return OperatorColour::teal;
    return OperatorColour::red;
}

QString kindIcon(const QString &kind)
{
    if (kind == QLatin1String("KILL"))
        return QStringLiteral("🚫");
    if (kind == QLatin1String("GLINE") || kind == QLatin1String("KLINE"))
        return QStringLiteral("⛔");
    if (kind == QLatin1String("ZLINE"))
        return QStringLiteral("🌐");
    if (kind == QLatin1String("SHUN"))
        return QStringLiteral("🔇");
    return QStringLiteral("🔨");
}

QFrame *card(QWidget *parent, const QString &title, const QString &subtitle = {})
{
    auto *frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    auto *column = new QVBoxLayout(frame);
    auto *heading = new QLabel(title, frame);
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.1);
    heading->setFont(f);
    column->addWidget(heading);
    if (!subtitle.isEmpty())
        column->addWidget(new QLabel(subtitle, frame));
    return frame;
}

} // namespace

StaffAdminPanel::StaffAdminPanel(Deps deps, const ChatColours &colours, QWidget *parent)
    : QDialog(parent)
    , m_irc(deps.irc)
    , m_showIdle(std::move(deps.showIdle))
    , m_colours(colours)
    , m_panel(new StaffPanel(deps.irc, deps.lookupTimeoutMs, systemClock(), this))
    , m_restricted(!deps.allowed)
{
    setObjectName(QStringLiteral("staffAdminPanel"));
    setWindowTitle(QStringLiteral("Administración Staff"));
    setAccessibleName(windowTitle());
    setModal(true);
    if (QWidget *w = parent ? parent->window() : nullptr)
        resize(std::min(w->width(), 760), w->height());
    else
        resize(720, 760);
    auto *column = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    auto *title = new QLabel(windowTitle(), this);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.3);
    title->setFont(tf);
    bar->addWidget(title, 1);
    m_historyButton = new QToolButton(this);
    m_historyButton->setObjectName(QStringLiteral("staffHistoryButton"));
    m_historyButton->setText(QStringLiteral("🕘"));
    m_historyButton->setToolTip(QStringLiteral("Historial de acciones"));
    m_historyButton->setAccessibleName(QStringLiteral("Historial de acciones"));
    m_historyButton->hide();
    connect(m_historyButton, &QToolButton::clicked, this, [this] { openHistory(); });
    bar->addWidget(m_historyButton);
    auto *close = new QToolButton(this);
    close->setText(QStringLiteral("✕"));
    close->setToolTip(QStringLiteral("Cerrar"));
    close->setAccessibleName(QStringLiteral("Cerrar"));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    bar->addWidget(close);
    column->addLayout(bar);

    if (m_restricted) {
        column->addStretch(1);
        auto *lock = new QLabel(QStringLiteral("🔒"), this);
        QFont lf = lock->font();
        lf.setPointSizeF(lf.pointSizeF() * 3);
        lock->setFont(lf);
        lock->setAlignment(Qt::AlignCenter);
        column->addWidget(lock);
        auto *denied = new QLabel(QStringLiteral("Acceso restringido"), this);
        denied->setObjectName(QStringLiteral("accessRestricted"));
        denied->setAlignment(Qt::AlignCenter);
        QFont df = denied->font();
        df.setBold(true);
        denied->setFont(df);
        column->addWidget(denied);
        auto *only = new QLabel(QStringLiteral("Solo personal autorizado"), this);
        only->setAlignment(Qt::AlignCenter);
        column->addWidget(only);
        column->addStretch(1);
        // Shown for a moment, then back to where it was opened from.
        QTimer::singleShot(0, this, [this] { QTimer::singleShot(0, this, &QDialog::reject); });
        return;
    }

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *cards = new QVBoxLayout(body);
    cards->setSpacing(14);

    // The card carries its own "Buscar Usuario" title.
    m_searchCard = new UserSearchCard(m_panel->search(), colours, body);
    cards->addWidget(m_searchCard);
    // Typing starts in the nick field once the screen shows.
    QTimer::singleShot(0, m_searchCard->field(),
                       [field = m_searchCard->field()] { field->setFocus(); });

    m_userCard = new QFrame(body);
    m_userCard->setObjectName(QStringLiteral("staffUserCard"));
    m_userCard->setFrameShape(QFrame::StyledPanel);
    auto *userColumn = new QVBoxLayout(m_userCard);
    m_userHeader = new QLabel(m_userCard);
    QFont hf = m_userHeader->font();
    hf.setBold(true);
    hf.setPointSizeF(hf.pointSizeF() * 1.3);
    m_userHeader->setFont(hf);
    userColumn->addWidget(m_userHeader);
    m_userRows = new QLabel(m_userCard);
    m_userRows->setTextFormat(Qt::RichText);
    m_userRows->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_userRows->setWordWrap(true);
    userColumn->addWidget(m_userRows);
    m_away = new QLabel(m_userCard);
    m_away->setStyleSheet(QStringLiteral("QLabel { background: #FFF3E0; color: #E65100;"
                                         " border-radius: 6px; padding: 6px; }"));
    userColumn->addWidget(m_away);
    auto *actions = new QLabel(QStringLiteral("Acciones"), m_userCard);
    QFont af = actions->font();
    af.setBold(true);
    actions->setFont(af);
    userColumn->addWidget(actions);
    auto *userButtons = new QWidget(m_userCard);
    new FlowLayout(8, 8, userButtons);
    for (const char *kind : {"KILL", "GLINE", "KLINE", "ZLINE", "SHUN"}) {
        const QString k = QString::fromLatin1(kind);
        addButton(userButtons, QStringLiteral("user:") + k, k,
                  OperatorColours::of(kindColour(k), colours));
    }
    userColumn->addWidget(userButtons);
    cards->addWidget(m_userCard);

    auto *quick = card(body, QStringLiteral("Acciones Rápidas"));
    auto *quickButtons = new QWidget(quick);
    new FlowLayout(8, 8, quickButtons);
    for (const char *kind : {"REHASH", "LINKS", "MAP", "LUSERS", "KILL"}) {
        const QString k = QString::fromLatin1(kind);
        addButton(quickButtons, QStringLiteral("quick:") + k, k,
                  OperatorColours::of(kindColour(k), colours));
    }
    quick->layout()->addWidget(quickButtons);
    cards->addWidget(quick);

    auto *direct = card(body, QStringLiteral("Prohibiciones Directas"),
                        QStringLiteral("Sin necesidad de buscar usuario primero"));
    auto *directButtons = new QWidget(direct);
    new FlowLayout(8, 8, directButtons);
    for (const char *kind : {"GLINE", "KLINE", "ZLINE", "SHUN"}) {
        const QString k = QString::fromLatin1(kind);
        addButton(directButtons, QStringLiteral("direct:") + k, k,
                  OperatorColours::of(kindColour(k), colours));
    }
    direct->layout()->addWidget(directButtons);
    cards->addWidget(direct);
    cards->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    connect(m_panel, &StaffPanel::changed, this, &StaffAdminPanel::refreshUserCard);
    refreshUserCard();
}

StaffAdminPanel::~StaffAdminPanel() = default;

QPushButton *StaffAdminPanel::addButton(QWidget *parent, const QString &key, const QString &label,
                                        const QColor &colour)
{
    auto *b = new QPushButton(kindIcon(label) + QStringLiteral("  ") + label, parent);
    b->setObjectName(key);
    b->setAccessibleName(label);
    b->setStyleSheet(OperatorColours::buttonStyle(colour));
    parent->layout()->addWidget(b);
    m_buttons.insert(key, b);
    const QString kind = label;
    if (key.startsWith(QLatin1String("quick:")) && kind != QLatin1String("KILL")) {
        connect(b, &QPushButton::clicked, this, [this, kind] {
            const InformationRun run = m_panel->quickAction(kind);
            if (!run.resultsTitle.isEmpty())
                Q_EMIT resultsRequested(run.resultsTitle);
            Q_EMIT noticeRequested(run.notice);
        });
    } else {
        connect(b, &QPushButton::clicked, this, [this, kind] { openActionDialog(kind); });
    }
    return b;
}

QPushButton *StaffAdminPanel::button(const QString &key) const
{
    return m_buttons.value(key);
}

OperatorCommandDialog *StaffAdminPanel::openActionDialog(const QString &kind)
{
    OperatorCommandSpec spec = StaffPanel::dialogSpec(kind);
    const QString searched = m_searchCard ? m_searchCard->field()->text() : QString();
    spec.fields[0].initial = kind == QLatin1String("KILL") ? m_panel->killNickPrefill(searched)
                                                           : m_panel->banMaskPrefill(searched);
    auto *dialog = new OperatorCommandDialog(
        spec, [this, kind](const QStringList &values) { return m_panel->run(kind, values); },
        m_colours, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

QDialog *StaffAdminPanel::openHistory()
{
    auto *dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("staffHistory"));
    dialog->setWindowTitle(QStringLiteral("Historial de Acciones"));
    dialog->setAccessibleName(dialog->windowTitle());
    auto *column = new QVBoxLayout(dialog);
    auto *title = new QLabel(dialog->windowTitle(), dialog);
    QFont tf = title->font();
    tf.setBold(true);
    title->setFont(tf);
    column->addWidget(title);
    if (m_panel->history().isEmpty()) {
        auto *none = new QLabel(QStringLiteral("Sin acciones registradas"), dialog);
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none);
    } else {
        auto *list = new QListWidget(dialog);
        list->setObjectName(QStringLiteral("staffHistoryList"));
        list->setAccessibleName(QStringLiteral("Historial de Acciones"));
        list->setMaximumHeight(400);
        list->setMinimumWidth(420);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setItemDelegate(new PaintedRowDelegate(m_colours.accent, list));
        for (const StaffActionRecord &r : m_panel->history()) {
            PaintedRow row;
            row.lead = kindIcon(r.action);
            row.leadColour = OperatorColours::of(kindColour(r.action), m_colours);
            row.title = r.action + u' ' + r.target;
            row.lines.append(r.reason + QStringLiteral(" • ") + StaffPanel::timeText(r.time));
            PaintedRowDelegate::setRow(new QListWidgetItem(list), row,
                                       row.title + u'\n' + row.lines.first());
        }
        column->addWidget(list);
    }
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *close = buttons->addButton(QStringLiteral("Cerrar"), QDialogButtonBox::AcceptRole);
    close->setAccessibleName(QStringLiteral("Cerrar"));
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    column->addWidget(buttons);
    dialog->open();
    return dialog;
}

QStringList StaffAdminPanel::userCardRows() const
{
    const std::optional<IRCUser> user = m_panel->foundUser();
    QStringList out;
    if (!user)
        return out;
    for (const auto &[label, value] : StaffPanel::cardRows(*user, m_showIdle && m_showIdle()))
        out.append(label + QStringLiteral(": ") + value);
    return out;
}

void StaffAdminPanel::refreshUserCard()
{
    m_historyButton->setVisible(!m_panel->history().isEmpty());
    const std::optional<IRCUser> user = m_panel->foundUser();
    m_userCard->setVisible(user.has_value());
    if (!user)
        return;
    m_userHeader->setText(QStringLiteral("👤  ") + user->nick +
                          (user->isOperator ? QStringLiteral("  🛡️") : QString()));
    QString rows = QStringLiteral("<table cellspacing=\"3\">");
    for (const auto &[label, value] : StaffPanel::cardRows(*user, m_showIdle && m_showIdle()))
        rows +=
            QStringLiteral("<tr><td style=\"padding-right:14px\"><b>%1</b></td><td>%2</td></tr>")
                .arg(label.toHtmlEscaped(), value.toHtmlEscaped());
    rows += QStringLiteral("</table>");
    m_userRows->setText(rows);
    m_away->setVisible(user->isAway);
    if (user->isAway)
        m_away->setText(QStringLiteral("⏲  Ausente: ") +
                        (user->awayMessage && !user->awayMessage->isEmpty()
                             ? *user->awayMessage
                             : QStringLiteral("Sin mensaje")));
}
