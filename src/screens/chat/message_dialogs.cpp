/*
 * Builds the dialogs for answering, editing, tagging, timed deletion, threads, favourites and
 * confirming the removal of history. Apart from the tag dialog, which writes to its store itself,
 * they pass the user's decision on through callbacks and signals. Where a callback returns a bool,
 * false keeps the dialog and its input in place. Shared helpers create the text field and the
 * button rows, and submitRow ties them together for the two dialogs that send a block of text. The
 * thread sheet and the favourites dialog hold a message list that must stay in step with their
 * visible rows.
 */
#include "screens/chat/message_dialogs.h"

#include "services/irc/irc_service.h"
#include "state/messages/message_actions.h"
#include "state/messages/message_tags.h"
#include "ui/enter_submits.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Tab moves to the next control instead of inserting a tab character, so the buttons can be
// reached from the keyboard. With a line spacing of 17 pixels, the fixed height comes to 17 * 5 +
// 12 = 97.
QPlainTextEdit *answerField(const QString &hint, const QString &name, QWidget *parent)
{
    auto *f = new QPlainTextEdit(parent);
    f->setPlaceholderText(hint);
    f->setAccessibleName(name);
    f->setTabChangesFocus(true);
    // About five lines.
    f->setFixedHeight(f->fontMetrics().lineSpacing() * 5 + 12);
    return f;
}

// The visible text doubles as the accessible name. Buttons whose text is a symbol, such as "✕",
// replace that name afterwards, since a symbol tells a screen reader user little.
QPushButton *button(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setAccessibleName(text);
    return b;
}

// "Cancelar" and the dialog's own button, at the right end of a row under `col`.
QPushButton *cancelAndConfirm(QDialog *dialog, QVBoxLayout *col, const QString &confirm)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    QPushButton *cancel = button(QStringLiteral("Cancelar"), dialog);
    // Handed back without a click handler: the callers decide whether a click accepts the dialog
    // at once or first needs a callback's consent.
    QPushButton *ok = button(confirm, dialog);
    row->addWidget(cancel);
    row->addWidget(ok);
    col->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return ok;
}

// The confirm button (and Enter in the field; Shift+Enter for a new line) sends the field's
// trimmed text; the dialog closes only when `submit` took it, so a refused text stays to be
// mended.
QPushButton *submitRow(QDialog *dialog, QVBoxLayout *col, QPlainTextEdit *field,
                       const QString &confirm, std::function<bool(const QString &)> submit)
{
    QPushButton *ok = cancelAndConfirm(dialog, col, confirm);
    ok->setDefault(true);
    EnterSubmits::install(field, ok, true);
    // submit is copied into the handler, because the click comes after the constructor's parameter
    // is gone. Text that is blank after trimming is ignored without calling it, and the dialog
    // stays open.
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog, field, submit] {
        const QString text = field->toPlainText().trimmed();
        if (text.isEmpty())
            return;
        if (submit(text))
            dialog->accept();
    });
    field->setFocus();
    return ok;
}

// An action takes the "* nick" form: nick "ana" with text "saluda" gives "* ana saluda". Other
// lines give the text alone, since both callers show the nick separately.
QString shownText(const ChatMessage &m)
{
    const QString text = IRCService::stripFormatting(m.message);
    return m.isAction ? QStringLiteral("* ") + m.nick + u' ' + text : text;
}

} // namespace

// ---- ReplyDialog ----

ReplyDialog::ReplyDialog(const ChatMessage &message, std::function<bool(const QString &)> submit,
                         QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Responder a ") + message.nick);
    setAccessibleName(windowTitle());
    auto *col = new QVBoxLayout(this);
    auto *box = new QFrame(this);
    box->setFrameShape(QFrame::StyledPanel);
    auto *boxCol = new QVBoxLayout(box);
    // The bold nick needs a rich text label, so the nick is escaped to keep its characters from
    // being read as markup. The quote below is set to plain text and needs no escaping.
    auto *nick = new QLabel(QStringLiteral("<b>%1</b>").arg(message.nick.toHtmlEscaped()), box);
    m_quote = new QLabel(MessageActions::quoted(IRCService::stripFormatting(message.message)), box);
    m_quote->setTextFormat(Qt::PlainText);
    m_quote->setWordWrap(true);
    // Room for about three lines of the wrapped quote: with a line spacing of 17 pixels the limit
    // is 17 * 3 + 4 = 55. This keeps a long message from pushing the answer field down.
    m_quote->setMaximumHeight(m_quote->fontMetrics().lineSpacing() * 3 + 4);
    boxCol->addWidget(nick);
    boxCol->addWidget(m_quote);
    col->addWidget(box);
    m_field = answerField(QStringLiteral("Tu respuesta..."), QStringLiteral("Tu respuesta"), this);
    col->addWidget(m_field);
    m_send = submitRow(this, col, m_field, QStringLiteral("Enviar"), std::move(submit));
}

// ---- EditMessageDialog ----

EditMessageDialog::EditMessageDialog(const ChatMessage &message,
                                     std::function<bool(const QString &)> submit, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Editar mensaje"));
    setAccessibleName(windowTitle());
    auto *col = new QVBoxLayout(this);
    m_field = answerField(QStringLiteral("Mensaje..."), QStringLiteral("Mensaje"), this);
    // The stored text goes in as it is, not in the stripped form the other dialogs show, so
    // formatting codes are not removed before the user has edited anything.
    m_field->setPlainText(message.message);
    col->addWidget(m_field);
    m_save = submitRow(this, col, m_field, QStringLiteral("Guardar"), std::move(submit));
}

// ---- RepliedMessageDialog ----

RepliedMessageDialog::RepliedMessageDialog(const ChatMessage &original, int replyCount,
                                           QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Mensaje original de ") + original.nick);
    setAccessibleName(windowTitle());
    // Window managers cut a long title on a small dialog: the heading says it too.
    setMinimumWidth(360);
    auto *col = new QVBoxLayout(this);
    auto *heading = new QLabel(windowTitle(), this);
    heading->setTextFormat(Qt::PlainText);
    heading->setStyleSheet(QStringLiteral("font-weight: bold;"));
    col->addWidget(heading);
    auto *text = new QLabel(shownText(original), this);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    col->addWidget(text);
    // With no replies the line is left out rather than showing a count of zero.
    if (replyCount > 0) {
        auto *count = new QLabel(MessageActions::replyCountText(replyCount), this);
        count->setFrameShape(QFrame::StyledPanel);
        col->addWidget(count);
    }
    QPushButton *close = button(QStringLiteral("Cerrar"), this);
    col->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

// ---- ThreadSheet ----

ThreadSheet::ThreadSheet(const ChatMessage &root, std::function<QList<ChatMessage>()> replies,
                         std::function<bool(const QString &)> send, QWidget *parent)
    : QDialog(parent)
    , m_root(root)
    , m_replies(std::move(replies))
    , m_sendFn(std::move(send))
{
    setAccessibleName(QStringLiteral("Hilo"));
    auto *col = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    auto *icon = new QLabel(QStringLiteral("💬"), this);
    // Left empty here; rebuild fills it, as the title depends on the number of replies.
    m_title = new QLabel(this);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    QPushButton *close = button(QStringLiteral("✕"), this);
    close->setToolTip(QStringLiteral("Cerrar"));
    close->setAccessibleName(QStringLiteral("Cerrar"));
    close->setFlat(true);
    head->addWidget(icon);
    head->addWidget(m_title, 1);
    head->addWidget(close);
    col->addLayout(head);
    m_list = new QListWidget(this);
    m_list->setAccessibleName(QStringLiteral("Mensajes del hilo"));
    m_list->setWordWrap(true);
    col->addWidget(m_list, 1);
    auto *row = new QHBoxLayout;
    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(QStringLiteral("Responder en el hilo…"));
    m_field->setAccessibleName(QStringLiteral("Responder en el hilo"));
    m_send = button(QStringLiteral("➤"), this);
    m_send->setToolTip(QStringLiteral("Enviar respuesta"));
    m_send->setAccessibleName(QStringLiteral("Enviar respuesta"));
    row->addWidget(m_field, 1);
    row->addWidget(m_send);
    col->addLayout(row);
    // Enter belongs to the field (it sends); as the dialog's default, "✕" would take it too
    // and close the sheet after every answer.
    close->setAutoDefault(false);
    m_send->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_send, &QPushButton::clicked, this, &ThreadSheet::submit);
    connect(m_field, &QLineEdit::returnPressed, this, &ThreadSheet::submit);
    // A repeating timer that is not started here: the first rebuild below starts it.
    m_timer = new QTimer(this);
    m_timer->setInterval(kRefreshMs);
    connect(m_timer, &QTimer::timeout, this, &ThreadSheet::refresh);
    // The first fill comes after all the widgets and the timer exist, because rebuild writes to
    // the title and the list and starts the timer. It also means that the replies callback is
    // already called during construction.
    m_shown = m_replies();
    rebuild();
    resize(460, 420);
}

QString ThreadSheet::title() const
{
    return m_title->text();
}

// One text for each visible row with the root first, so a thread with two replies gives three
// entries.
QStringList ThreadSheet::rows() const
{
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i)
        out.append(m_list->item(i)->text());
    return out;
}

// Runs on each timer tick and compares the number of replies: going from 3 to 4 rebuilds the rows,
// while an equal number leaves them, and the user's scroll position, alone.
void ThreadSheet::refresh()
{
    const QList<ChatMessage> now = m_replies();
    if (now.size() != m_shown.size()) {
        m_shown = now;
        rebuild();
    } else {
        m_timer->start();
    }
}

// Redraws the sheet from m_root and m_shown, so m_shown must be brought up to date first. The
// title counts the replies without the root. Scrolling down waits for the next pass of the event
// loop, and with m_list as its context it is dropped if the list is destroyed before then.
void ThreadSheet::rebuild()
{
    const QString title = MessageActions::threadTitle(int(m_shown.size()));
    m_title->setText(title);
    setWindowTitle(title);
    m_list->clear();
    auto add = [this](const ChatMessage &m, bool isRoot) {
        // A row reads "ana  05/03 14:20" in local time, with the text on the next line and
        // "editado" below it if the message was edited. The root also carries its mark on the
        // first line.
        QString text = m.nick + QStringLiteral("  ") +
                       m.timestamp.toLocalDateTime().toString(QStringLiteral("dd/MM HH:mm"));
        if (isRoot)
            text += QStringLiteral("  · origen del hilo");
        text += u'\n' + shownText(m);
        if (m.isEdited)
            text += QStringLiteral("\neditado");
        // Given the list as parent, the item appends itself and belongs to the list; the clear()
        // of the next rebuild deletes it.
        auto *item = new QListWidgetItem(text, m_list);
        if (isRoot) {
            QFont f = item->font();
            f.setBold(true);
            item->setFont(f);
        }
    };
    add(m_root, true);
    for (const ChatMessage &m : m_shown)
        add(m, false);
    // The newest reply in view once the list is laid out.
    QTimer::singleShot(0, m_list, [list = m_list] { list->scrollToBottom(); });
    m_timer->start(); // restarted on every rebuild
}

void ThreadSheet::submit()
{
    const QString text = m_field->text().trimmed();
    if (text.isEmpty())
        return;
    // A refused text stays in the field for another try, and the rows are left as they are.
    if (!m_sendFn(text))
        return;
    m_field->clear();
    // Fetched now and not at the next tick, so the user's own reply can show at once. The rebuild
    // also restarts the timer, which gives a full interval before the next check.
    m_shown = m_replies();
    rebuild();
}

// ---- TemporaryMessageDialog ----

const QList<int> &TemporaryMessageDialog::durations()
{
    // In minutes. Each number serves as a button's label, as its id in the group and, through
    // chosenMinutes, as the value handed to the apply callback.
    static const QList<int> all{1, 5, 10, 30, 60};
    return all;
}

TemporaryMessageDialog::TemporaryMessageDialog(std::function<bool(int)> apply, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Mensaje temporal"));
    setAccessibleName(windowTitle());
    auto *col = new QVBoxLayout(this);
    col->addWidget(new QLabel(QStringLiteral("⏱  Mensaje temporal"), this));
    auto *text =
        new QLabel(QStringLiteral("Este mensaje se eliminará automáticamente después del tiempo "
                                  "seleccionado."),
                   this);
    text->setWordWrap(true);
    col->addWidget(text);
    col->addWidget(new QLabel(QStringLiteral("Tiempo de expiración:"), this));
    auto *row = new QHBoxLayout;
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    for (int minutes : durations()) {
        QPushButton *b = button(QString::number(minutes) + QStringLiteral(" min"), this);
        b->setCheckable(true);
        m_group->addButton(b, minutes);
        row->addWidget(b);
    }
    col->addLayout(row);
    // In an exclusive group one choice toggles two buttons: going from 5 to 10 signals 5 as off
    // and 10 as on, so the bold font moves with the choice.
    connect(m_group, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        QFont f = m_group->button(id)->font();
        f.setBold(on);
        m_group->button(id)->setFont(f);
    });
    // Has to follow the connection above, or the preselected "5 min" would be checked without
    // turning bold. It also means a duration is chosen before "Aplicar" can be pressed.
    choose(5);
    m_apply = cancelAndConfirm(this, col, QStringLiteral("Aplicar"));
    connect(m_apply, &QPushButton::clicked, this, [this, apply] {
        if (apply(chosenMinutes()))
            accept();
    });
}

int TemporaryMessageDialog::chosenMinutes() const
{
    // checkedId would be -1 with nothing checked; the preselection in the constructor and the
    // exclusive group keep one duration checked.
    return m_group->checkedId();
}

void TemporaryMessageDialog::choose(int minutes)
{
    // A number without a button, such as 7, finds nothing and leaves the present choice alone.
    if (QAbstractButton *b = m_group->button(minutes))
        b->setChecked(true);
}

// ---- MessageTagDialog ----

MessageTagDialog::MessageTagDialog(const ChatMessage &message, MessageTagStore &store,
                                   quint32 accentArgb, QWidget *parent)
    : QDialog(parent)
    , m_message(message)
    , m_store(store)
    , m_accent(accentArgb)
{
    setWindowTitle(QStringLiteral("Etiquetas del mensaje"));
    setAccessibleName(windowTitle());
    auto *col = new QVBoxLayout(this);
    m_hint = new QLabel(this);
    m_hint->setWordWrap(true);
    col->addWidget(m_hint);
    m_toggleBox = new QWidget(this);
    // Constructing the layout with the widget installs it there; rebuildToggles reaches it again
    // through layout(), so no member is needed.
    new QHBoxLayout(m_toggleBox);
    m_toggleBox->layout()->setContentsMargins(0, 0, 0, 0);
    col->addWidget(m_toggleBox);
    col->addWidget(new QLabel(QStringLiteral("Crear nueva etiqueta:"), this));
    m_name = new QLineEdit(this);
    m_name->setPlaceholderText(QStringLiteral("Nombre de la etiqueta"));
    m_name->setAccessibleName(QStringLiteral("Nombre de la etiqueta"));
    col->addWidget(m_name);
    auto *colourRow = new QHBoxLayout;
    colourRow->addWidget(new QLabel(QStringLiteral("Color:"), this));
    auto *swatch = new QLabel(this);
    swatch->setFixedSize(18, 18);
    swatch->setAccessibleName(QStringLiteral("Color de la etiqueta nueva"));
    // The accent is an ARGB number: 0xFF2196F3 becomes "#ff2196f3", the form with alpha first that
    // Qt style sheets accept.
    swatch->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;")
                              .arg(QColor::fromRgba(accentArgb).name(QColor::HexArgb)));
    colourRow->addWidget(swatch);
    colourRow->addStretch();
    col->addLayout(colourRow);
    auto *actions = new QHBoxLayout;
    actions->addStretch();
    QPushButton *close = button(QStringLiteral("Cerrar"), this);
    m_create = button(QStringLiteral("Crear y asignar"), this);
    actions->addWidget(close);
    actions->addWidget(m_create);
    col->addLayout(actions);
    // Enter after typing a name creates the tag; else the first button in the tab order
    // (a tag's toggle or "Cerrar") would take it and the typed name would be lost.
    close->setAutoDefault(false);
    m_create->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The name goes to the store as typed. If createAndAssign returns false, the dialog stays open
    // with the name still in the field. Since this handler and the toggles use the store, it must
    // outlive the dialog.
    connect(m_create, &QPushButton::clicked, this, [this] {
        if (m_store.createAndAssign(m_message, m_name->text(), m_accent))
            accept();
    });
    rebuildToggles();
}

QList<QPushButton *> MessageTagDialog::toggles() const
{
    return m_toggleBox->findChildren<QPushButton *>();
}

// Throws the buttons away and makes them again from the store, so the row shows what the store
// holds after a change and not merely what was clicked.
void MessageTagDialog::rebuildToggles()
{
    // Deleting a widget also takes it out of its layout, so the row is empty before the new
    // buttons are added.
    qDeleteAll(m_toggleBox->findChildren<QPushButton *>());
    const QList<MessageTag> &tags = m_store.tags();
    m_hint->setText(tags.isEmpty()
                        ? QStringLiteral("Aún no hay etiquetas creadas. Crea una nueva abajo.")
                        : QStringLiteral("Selecciona etiquetas para este mensaje:"));
    const QStringList assigned = m_store.tagsOf(m_message);
    for (const MessageTag &t : tags) {
        QPushButton *b = button(t.name, m_toggleBox);
        b->setCheckable(true);
        // Set before the connection below, so showing a tag as assigned does not fire the handler
        // and write to the store.
        b->setChecked(assigned.contains(t.id));
        b->setProperty("tagId", t.id);
        // The handler runs long after this loop, while t refers to an entry of the store's list,
        // so the id is copied for it.
        const QString id = t.id;
        // The rebuild deletes the very button whose signal is being handled here, so it is put off
        // to the next pass of the event loop. With the dialog as context, it is dropped if the
        // dialog is gone by then.
        connect(b, &QPushButton::toggled, this, [this, id](bool on) {
            if (on)
                m_store.assignTag(m_message, id);
            else
                m_store.unassignTag(m_message, id);
            QTimer::singleShot(0, this, &MessageTagDialog::rebuildToggles);
        });
        m_toggleBox->layout()->addWidget(b);
    }
}

// ---- FavouritesDialog ----

QString FavouritesDialog::rowText(const ChatMessage &m)
{
    // Gives two lines, for example "ana: hola" and then "#sala · 05/03 14:20", with the time in
    // local time.
    return m.nick + QStringLiteral(": ") + IRCService::stripFormatting(m.message) + u'\n' +
           m.channel + QStringLiteral(" · ") +
           m.timestamp.toLocalDateTime().toString(QStringLiteral("dd/MM HH:mm"));
}

FavouritesDialog::FavouritesDialog(const QList<ChatMessage> &favourites, QWidget *parent)
    : QDialog(parent)
    , m_favourites(favourites)
{
    auto *col = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    m_heading = new QLabel(this);
    QPushButton *close = button(QStringLiteral("✕"), this);
    close->setToolTip(QStringLiteral("Cerrar"));
    close->setAccessibleName(QStringLiteral("Cerrar"));
    close->setFlat(true);
    head->addWidget(m_heading, 1);
    head->addWidget(close);
    col->addLayout(head);
    m_list = new QListWidget(this);
    m_list->setAccessibleName(QStringLiteral("Mensajes favoritos"));
    m_list->setWordWrap(true);
    // Room on the right for each row's star.
    m_list->setStyleSheet(QStringLiteral("QListWidget::item { padding-right: 44px; }"));
    // Row i of m_list stands for m_favourites[i]. Items are appended in the order given and
    // dropRow removes from both, which keeps this true; the click handlers depend on it.
    for (const ChatMessage &m : favourites) {
        auto *item = new QListWidgetItem(QStringLiteral("💬 ") + rowText(m), m_list);
        item->setToolTip(QStringLiteral("Ir al mensaje"));
        // Over the row, clear but for the star: clicks elsewhere reach the list.
        auto *over = new QWidget(m_list);
        auto *row = new QHBoxLayout(over);
        row->setContentsMargins(0, 0, 6, 0);
        row->addStretch(1);
        auto *star = new QToolButton(over);
        star->setText(QStringLiteral("★"));
        star->setStyleSheet(QStringLiteral("color: #FFC107;"));
        star->setAutoRaise(true);
        star->setToolTip(QStringLiteral("Quitar de favoritos"));
        star->setAccessibleName(QStringLiteral("Favorito"));
        star->setAccessibleDescription(QStringLiteral("Quitar de favoritos"));
        row->addWidget(star, 0, Qt::AlignVCenter);
        // The list takes ownership of the overlay, so it goes away with its row.
        m_list->setItemWidget(item, over);
        connect(star, &QToolButton::clicked, this, [this, item] {
            // Looked up at the time of the click, because earlier removals shift the rows: once
            // row 0 is dropped, the former row 2 is row 1.
            const int at = m_list->row(item);
            if (at < 0 || at >= m_favourites.size())
                return;
            // Copied out first, since dropRow removes the entry before the signal carries it to
            // the listener.
            const ChatMessage m = m_favourites[at];
            dropRow(at);
            Q_EMIT removeRequested(m);
        });
    }
    m_empty = new QLabel(QStringLiteral("Aún no tienes mensajes favoritos.\nPulsa la "
                                        "estrella de un mensaje para guardarlo aquí."),
                         this);
    m_empty->setAlignment(Qt::AlignCenter);
    col->addWidget(m_empty, 1);
    col->addWidget(m_list, 1);
    // Comes after the heading, the list and the empty label have been made, as it writes to all
    // three.
    showCount();
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        const int row = m_list->row(item);
        if (row >= 0 && row < m_favourites.size()) {
            // Copied before closing, and the jump is announced after it, so the listener acts once
            // the dialog has been dismissed.
            const ChatMessage m = m_favourites[row];
            accept();
            Q_EMIT jumpRequested(m);
        }
    });
    // Passes a click on as an activation, so a single click is enough to jump to the message.
    connect(m_list, &QListWidget::itemClicked, m_list, &QListWidget::itemActivated);
    resize(560, 480);
}

QAbstractButton *FavouritesDialog::starOf(int row) const
{
    // item() returns null for a row out of range, and starOf then returns null as well.
    QListWidgetItem *item = m_list->item(row);
    QWidget *over = item ? m_list->itemWidget(item) : nullptr;
    return over ? over->findChild<QAbstractButton *>() : nullptr;
}

void FavouritesDialog::dropRow(int row)
{
    // Messages and rows are shortened together so that their indexes go on matching. takeItem
    // gives the item up to the caller, hence the delete.
    m_favourites.removeAt(row);
    delete m_list->takeItem(row);
    showCount();
}

void FavouritesDialog::showCount()
{
    // Window title, accessible name and heading share one text, for example "Mis favoritos (3)".
    // When the count reaches 0, the list gives way to the hint on how to add a favourite.
    const QString title = QStringLiteral("Mis favoritos (%1)").arg(m_favourites.size());
    setWindowTitle(title);
    setAccessibleName(title);
    m_heading->setText(
        QStringLiteral("<span style='color:#FFC107'>★</span> <b>%1</b>").arg(title.toHtmlEscaped()));
    m_empty->setVisible(m_favourites.isEmpty());
    m_list->setVisible(!m_favourites.isEmpty());
}

// ---- ClearPrivateHistoryDialog ----

ClearPrivateHistoryDialog::ClearPrivateHistoryDialog(const QString &nick, QWidget *parent)
    : QDialog(parent)
{
    // An empty nick stands for all private conversations and selects the title, the question and
    // the button text to match.
    const bool all = nick.isEmpty();
    setWindowTitle(all ? QStringLiteral("Borrar todo el historial de privados")
                       : QStringLiteral("Borrar historial del privado"));
    setAccessibleName(windowTitle());
    auto *col = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    icon->setAccessibleName(QStringLiteral("Advertencia"));
    auto *text = new QLabel(
        all ? QStringLiteral("¿Estás seguro de que quieres eliminar todos los mensajes privados "
                             "guardados? Esta acción eliminará el historial de todas las "
                             "conversaciones privadas y no se puede deshacer.")
            : QStringLiteral("¿Estás seguro de que quieres eliminar todos los mensajes guardados "
                             "de la conversación con ") +
                  nick + QStringLiteral("? Esta acción no se puede deshacer."),
        this);
    text->setWordWrap(true);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    col->addLayout(row);
    m_confirm = cancelAndConfirm(this, col,
                                 all ? QStringLiteral("Borrar Todo") : QStringLiteral("Borrar"));
    m_confirm->setStyleSheet(QStringLiteral("color: white; background: #D32F2F;"));
    // Accepting is all the dialog does itself: the controller starts the deletion on the accepted
    // signal, so cancelling or closing the window deletes nothing.
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
}
