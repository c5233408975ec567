/*
 * Lets an administrator pick the festive theme of the whole network and sends that pick to the
 * server. The dialog only records a choice: a card's click goes through select(), which stores the
 * id and restyles the cards, and the apply button just accepts. The coroutine does the rest in
 * order: permission check, dialog, wait for its end, change sent, then a toast if it was taken or
 * a warning box if not. "Ninguno" travels this whole path as an empty optional, so it is a real
 * choice and not a missing one.
 */
#include "screens/settings/festive_admin_dialog.h"

#include "base/owned_wait.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/settings/festive_themes.h"
#include "ui/theme.h"
#include "ui/toast_notice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

// `current` is both the first selection and the card marked "· activo". The mark is written into
// the text once and stays there while the selection moves, so the two can be told apart.
FestiveAdminDialog::FestiveAdminDialog(const QList<ColorTheme> &themes,
                                       std::optional<QString> current, QWidget *parent)
    : QDialog(parent)
    , m_selected(current)
{
    setObjectName(QStringLiteral("festiveAdmin"));
    setWindowTitle(QStringLiteral("🎉 Panel de administración"));
    setAccessibleName(QStringLiteral("Panel de administración"));
    resize(460, 560);
    auto *v = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("🎉 Panel de administración"), this);
    title->setFont(UiTheme::fontPx(18, QFont::Bold));
    v->addWidget(title);
    auto *text = new QLabel(QStringLiteral("Tema festivo para TODA la red. Se aplica al momento a "
                                           "todos los conectados (salvo a quien lo haya "
                                           "desactivado en su selector de temas)."),
                            this);
    text->setWordWrap(true);
    text->setFont(UiTheme::fontPx(12));
    v->addWidget(text);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget(scroll);
    auto *rows = new QVBoxLayout(list);
    struct Option
    {
        std::optional<QString> id;
        QString emoji, name, subtitle;
    };
    // The empty id comes first, so there is a card for having no festive theme even when
    // FestiveThemes::all() gives nothing.
    QList<Option> options{{std::nullopt, QStringLiteral("🚫"), QStringLiteral("Ninguno"),
                           QStringLiteral("Cada usuario ve su propio tema")}};
    for (const FestiveThemeEntry &e : FestiveThemes::all(themes))
        options.append({e.id, e.emoji, e.name, e.dateLabel});
    for (const Option &o : options) {
        auto *card = new QToolButton(list);
        card->setToolButtonStyle(Qt::ToolButtonTextOnly);
        card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Two empty optionals compare equal, so with no theme set the first card reads "🚫  Ninguno
        // · activo" above its subtitle.
        card->setText(o.emoji + QStringLiteral("  ") + o.name +
                      (o.id == current ? QStringLiteral("  · activo") : QString()) + u'\n' +
                      o.subtitle);
        card->setAccessibleName(QStringLiteral("Tema festivo: ") + o.name);
        // Copied for the lambda: `o` refers into `options`, which is gone by the time a card is
        // clicked.
        const std::optional<QString> id = o.id;
        connect(card, &QToolButton::clicked, this, [this, id] { select(id); });
        rows->addWidget(card);
        // m_cards and m_ids grow together, so one index means the same option in both; refresh()
        // depends on it.
        m_cards.append(card);
        m_ids.append(o.id);
    }
    rows->addStretch(1);
    scroll->setWidget(list);
    v->addWidget(scroll, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    auto *apply = new QPushButton(QStringLiteral("🌐 Aplicar a toda la red"), this);
    apply->setObjectName(QStringLiteral("applyFestive"));
    apply->setAccessibleName(QStringLiteral("Aplicar a toda la red"));
    UiTheme::setButtonRole(apply, "primary");
    buttons->addWidget(cancel);
    buttons->addWidget(apply);
    v->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(apply, &QPushButton::clicked, this, &QDialog::accept);
    refresh();
}

void FestiveAdminDialog::select(const std::optional<QString> &id)
{
    m_selected = id;
    refresh();
}

// Restyles every card from m_selected, so the card that loses the selection is reset in the same
// pass.
void FestiveAdminDialog::refresh()
{
    const QColor accent = UiTheme::accent();
    for (int i = 0; i < m_cards.size(); ++i) {
        const bool on = m_ids.at(i) == m_selected;
        m_cards.at(i)->setStyleSheet(
            on ? QStringLiteral("QToolButton { background: %1; border: 2px solid %2;"
                                " border-radius: 10px; padding: 8px; text-align: left; }")
                     .arg(UiTheme::css(UiTheme::withAlpha(accent, 0.18)), UiTheme::css(accent))
               : QStringLiteral("QToolButton { border: none; border-radius: 10px; padding: 8px;"
                                " text-align: left; }"));
        // The selection is otherwise only a colour and a border; this tells it to a screen reader.
        m_cards.at(i)->setAccessibleDescription(on ? QStringLiteral("Seleccionado") : QString());
    }
}

QCoro::Task<> runFestiveAdmin(AppState &app, QWidget *screen, FestiveAdmin::Timings timings)
{
    IRCService &irc = app.irc();
    if (!screen || !FestiveAdmin::isAdmin(irc.nick(), irc.network()))
        co_return;
    const QList<ColorTheme> themes = app.theme().themes();
    auto *dialog = new FestiveAdminDialog(themes, FestiveAdmin::networkThemeId(irc), screen);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog deletes itself once closed, so it is watched here instead of trusted to exist.
    const QPointer<FestiveAdminDialog> shown(dialog);
    dialog->open();
    std::optional<QString> chosen;
    bool accepted = false;
    // Copies the result out of the dialog while it still exists. It is connected before the wait
    // begins, because slots run in connection order and both variables must be set when the
    // coroutine goes on.
    QObject::connect(dialog, &QDialog::finished, dialog, [&accepted, &chosen, shown](int r) {
        accepted = r == QDialog::Accepted;
        if (shown)
            chosen = shown->selected();
    });
    auto finished = untilSignal(dialog, &QDialog::finished);
    // Nothing is sent if the wait fails or the dialog was cancelled; `chosen` alone can't tell,
    // since an empty one means "Ninguno".
    if (!co_await finished || !accepted)
        co_return;
    QCoro::Task<bool> applying = FestiveAdmin::apply(irc, screen, chosen, timings);
    const bool taken = co_await std::move(applying);
    if (taken) {
        ToastNotice::show(screen, FestiveAdmin::noticeFor(chosen, themes), 3000,
                          ToastNotice::Placement::bottom);
        co_return;
    }
    auto *refused = new QMessageBox(QMessageBox::Warning,
                                    QStringLiteral("El servidor no aceptó el cambio"),
                                    QStringLiteral("Para guardar el tema de la red tienes que "
                                                   "estar en #parlanet y ser operador (@) del "
                                                   "canal o IRCop."),
                                    QMessageBox::NoButton, screen);
    refused->setObjectName(QStringLiteral("festiveRefused"));
    refused->addButton(QStringLiteral("Entendido"), QMessageBox::AcceptRole);
    refused->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so the coroutine ends here while the box is still on screen; the box
    // deletes itself when closed.
    refused->open();
}
