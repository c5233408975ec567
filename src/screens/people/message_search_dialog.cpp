/*
 * Shows a message search as a dialog bound to a MessageSearchSession, which holds the filter, the
 * results and the selected index. Edits, date picks and shortcuts go to the session; its changed
 * signal runs rebuild() and its selectionChanged signal runs showSelection(), so the widgets
 * follow the session. Rows are list items carrying HTML that a delegate paints. Opening a row
 * closes the dialog and emits its message through messageChosen.
 */
#include "message_search_dialog.h"

#include "screens/composer/composer_icons.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QPainter>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Item data roles: the row's HTML, and whether it is the session's selected row. The delegate
// reads both and ignores the list's own selection state.
constexpr int kRowHtml = Qt::UserRole + 1;
constexpr int kRowSelected = Qt::UserRole + 2;
constexpr int kPadX = 8;
constexpr int kPadY = 4;

// The window speaks Spanish whatever the system's language: its calendar and dates too.
QLocale spanish()
{
    return QLocale(QLocale::Spanish, QLocale::Spain);
}

// Rows are painted, not built from widgets: a search over a full history shows thousands of
// them and must not stall the window on every keystroke.
class ResultDelegate : public QStyledItemDelegate
{
public:
    // The view is also the parent, since setItemDelegate() takes no ownership.
    ResultDelegate(QListWidget *view, QColor selected)
        : QStyledItemDelegate(view)
        , m_view(view)
        , m_selected(selected)
    {
    }

    // The selected colour wins over the hover colour. The HTML goes through the same layout() as
    // in sizeHint(), so the text fits the height the row was given.
    void paint(QPainter *p, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        p->save();
        if (index.data(kRowSelected).toBool())
            p->fillRect(option.rect, m_selected);
        else if (option.state & QStyle::State_MouseOver)
            p->fillRect(option.rect, option.palette.color(QPalette::AlternateBase));
        QTextDocument doc;
        layout(doc, index, option.font, option.rect.width());
        p->translate(option.rect.topLeft() + QPoint(kPadX, kPadY));
        doc.drawContents(p, QRectF(0, 0, doc.textWidth(), option.rect.height()));
        p->restore();
    }

    // The height follows from wrapping at the viewport's width: at 300 px the text gets 300 - 2 *
    // 8 = 284, and a document 34 high makes a row of 34 + 2 * 4 = 42.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int width = m_view->viewport()->width();
        QTextDocument doc;
        layout(doc, index, option.font, width);
        return {width, int(doc.size().height()) + 2 * kPadY};
    }

private:
    static void layout(QTextDocument &doc, const QModelIndex &index, const QFont &font,
                       int width)
    {
        doc.setDefaultFont(font);
        // A QTextDocument has a margin of its own by default, which would add to kPadX and kPadY.
        doc.setDocumentMargin(0);
        doc.setHtml(index.data(kRowHtml).toString());
        // The floor of 40 keeps a wrap width in a very narrow view: 30 - 16 = 14 becomes 40.
        doc.setTextWidth(std::max(40, width - 2 * kPadX));
    }

    QListWidget *m_view;
    QColor m_selected;
};

// The line icon in front of a field's text; a click on it puts the caret in the field.
void leadWith(QLineEdit *field, ComposerIcons::Glyph glyph, const QColor &colour)
{
    QAction *action = field->addAction(ComposerIcons::icon(glyph, colour, 16),
                                       QLineEdit::LeadingPosition);
    // The field's accessible name has to be set before this call, as it is copied here and to the
    // button below.
    action->setText(field->accessibleName());
    QObject::connect(action, &QAction::triggered, field,
                     [field] { field->setFocus(Qt::MouseFocusReason); });
    // QLineEdit shows the action as a tool button it makes itself, so the button is reached as a
    // child to be named for screen readers.
    for (QToolButton *b : field->findChildren<QToolButton *>())
        b->setAccessibleName(field->accessibleName());
}

} // namespace

MessageSearchDialog::MessageSearchDialog(MessageSearchSession *session, const ChatColours &colours,
                                         QWidget *parent)
    : QDialog(parent)
    , m_session(session)
    , m_colours(colours)
    , m_query(new QLineEdit(this))
    , m_user(new QLineEdit(this))
    , m_from(new QPushButton(this))
    , m_to(new QPushButton(this))
    , m_clearDates(new QPushButton(QStringLiteral("Limpiar fechas"), this))
    , m_count(new QLabel(this))
    , m_empty(new QLabel(this))
    , m_list(new QListWidget(this))
{
    // The dialog takes ownership: the session is deleted with it, so the caller must not delete it
    // or use it afterwards.
    session->setParent(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Buscar mensajes"));
    setAccessibleName(QStringLiteral("Buscar mensajes"));
    resize(540, 600);
    auto *v = new QVBoxLayout(this);
    v->setSpacing(12);

    auto *fields = new QHBoxLayout;
    m_query->setPlaceholderText(QStringLiteral("Buscar en todos los canales..."));
    m_query->setAccessibleName(QStringLiteral("Buscar en todos los canales"));
    leadWith(m_query, ComposerIcons::Glyph::magnifier, m_colours.textSecondary);
    fields->addWidget(m_query, 1);
    m_user->setPlaceholderText(QStringLiteral("Filtrar por usuario..."));
    m_user->setAccessibleName(QStringLiteral("Filtrar por usuario"));
    m_user->setFixedWidth(150);
    leadWith(m_user, ComposerIcons::Glyph::person, m_colours.textSecondary);
    // 150 px hold the user hint whole only in the small text size, with the text brought up to
    // the icon and the side padding kept to the border's width (the focus border is wider).
    // Both fields share the size, so the row reads as one.
    for (QLineEdit *field : {m_query, m_user}) {
        QFont f = field->font();
        f.setPointSizeF(9.5);
        field->setFont(f);
    }
    m_user->setStyleSheet(QStringLiteral("QLineEdit { padding-left: 1px; padding-right: 1px; }"
                                         "QLineEdit:focus { padding-left: 0; padding-right: 0; }"));
    m_user->setTextMargins(-5, 0, 0, 0);
    fields->addWidget(m_user);
    v->addLayout(fields);

    auto *dates = new QHBoxLayout;
    m_from->setAccessibleName(QStringLiteral("Desde"));
    m_to->setAccessibleName(QStringLiteral("Hasta"));
    m_clearDates->setAccessibleName(QStringLiteral("Limpiar fechas"));
    dates->addWidget(m_from);
    dates->addWidget(m_to);
    dates->addWidget(m_clearDates);
    dates->addStretch(1);
    dates->addWidget(m_count);
    v->addLayout(dates);

    m_list->setAccessibleName(QStringLiteral("Resultados"));
    m_list->setWordWrap(true);
    m_list->setMouseTracking(true);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows are laid out in batches, so a long result list does not block the window.
    m_list->setLayoutMode(QListView::Batched);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setItemDelegate(
        new ResultDelegate(m_list, ChatColours::withAlpha(m_colours.primary, 0.2)));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setTextFormat(Qt::PlainText);
    v->addWidget(m_list, 1);
    v->addWidget(m_empty, 1);
    auto *hint = new QLabel(
        QStringLiteral("Ctrl+G: Siguiente | Mayús+Ctrl+G: Anterior | Enter: Seleccionar"), this);
    hint->setAlignment(Qt::AlignCenter);
    hint->setForegroundRole(QPalette::PlaceholderText);
    v->addWidget(hint);

    connect(m_query, &QLineEdit::textChanged, m_session, &MessageSearchSession::setQuery);
    connect(m_user, &QLineEdit::textChanged, m_session, &MessageSearchSession::setUser);
    connect(m_query, &QLineEdit::returnPressed, this, [this] { openRow(m_session->selected()); });
    connect(m_from, &QPushButton::clicked, this, [this] { pick(true); });
    connect(m_to, &QPushButton::clicked, this, [this] { pick(false); });
    connect(m_clearDates, &QPushButton::clicked, m_session, &MessageSearchSession::clearDates);
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { openRow(m_list->row(item)); });
    // The keyboard in the list: arrows move the selected result, Enter opens it.
    connect(m_list, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { openRow(m_list->row(item)); });
    // The way back from the list to the session; showSelection() blocks it while it sets the
    // current row itself.
    connect(m_list, &QListWidget::currentRowChanged, m_session, &MessageSearchSession::select);
    connect(m_session, &MessageSearchSession::changed, this, &MessageSearchDialog::rebuild);
    connect(m_session, &MessageSearchSession::selectionChanged, this,
            &MessageSearchDialog::showSelection);
    auto *next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_G), this);
    connect(next, &QShortcut::activated, m_session, &MessageSearchSession::next);
    auto *prev = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G), this);
    connect(prev, &QShortcut::activated, m_session, &MessageSearchSession::previous);
    // The signals report later changes alone, so the session's present state is drawn here.
    rebuild();
    m_query->setFocus();
}

QString MessageSearchDialog::countText() const
{
    return m_count->text();
}

// isVisibleTo() asks whether the label would show along with the dialog, so this also works before
// the dialog is on screen. Empty when there are results.
QString MessageSearchDialog::emptyText() const
{
    return m_empty->isVisibleTo(this) ? m_empty->text() : QString();
}

void MessageSearchDialog::rebuild()
{
    const MessageSearchSession &s = *m_session;
    const QLocale locale = spanish();
    // The bounds are timestamps, turned to local time before the date is taken. In Spain, midnight
    // on 10 March is 23:00 UTC on 9 March, so the UTC date would be a day early.
    m_from->setText(s.filter().from ? QStringLiteral("📅 Desde ") +
                                          locale.toString(s.filter().from->toLocalDateTime().date(),
                                                          QLocale::ShortFormat)
                                    : QStringLiteral("📅 Desde"));
    m_to->setText(s.filter().to ? QStringLiteral("📅 Hasta ") +
                                      locale.toString(s.filter().to->toLocalDateTime().date(),
                                                      QLocale::ShortFormat)
                                : QStringLiteral("📅 Hasta"));
    m_clearDates->setVisible(s.filter().from || s.filter().to);
    m_count->setText(s.countText());
    const bool none = s.results().isEmpty();
    m_empty->setText(s.emptyText());
    m_empty->setVisible(none);
    m_list->setVisible(!none);

    m_list->clear();
    const QString query = m_query->text();
    for (const ChatMessage &m : s.results()) {
        // Every piece is escaped: message text is shown as text, never read as markup.
        QString body;
        for (const MessageSearchSession::Span &span :
             MessageSearchSession::highlightSpans(m.message, query)) {
            body += span.highlighted
                        ? QStringLiteral("<b style=\"background:#FFEB3B;color:#000\">") +
                              span.text.toHtmlEscaped() + QStringLiteral("</b>")
                        : span.text.toHtmlEscaped();
        }
        const QString time = m.timestamp.toLocalDateTime().toString(QStringLiteral("HH:mm"));
        auto *item = new QListWidgetItem(m_list);
        // All five values go into one arg() call, which fills the markers in a single pass, so a
        // message containing "%1" stays as typed. Chained calls would substitute inside it.
        item->setData(kRowHtml,
                      QStringLiteral("<b style=\"color:%1\">%2</b>&nbsp;&nbsp;<small>%3</small>"
                                     "&nbsp;&nbsp;%4<br>%5")
                          .arg(m_colours.primary.name(), m.nick.toHtmlEscaped(),
                               m.channel.toHtmlEscaped(), time, body));
        // The row has no display text, so screen readers get this. It is left unescaped because it
        // is not read as HTML.
        item->setData(Qt::AccessibleTextRole,
                      QStringLiteral("%1 %2 %3: %4").arg(m.nick, m.channel, time, m.message));
    }
    // The old index refers to rows that are gone; -1 matches no item, so showSelection() only
    // marks the new one.
    m_shownSelection = -1;
    showSelection();
}

// Moves the mark without a rebuild: from 2 to 5, row 2 loses its flag, row 5 gets it, becomes
// current and is scrolled into view. item() gives null for an index out of range, so a selection
// of -1 leaves no row marked.
void MessageSearchDialog::showSelection()
{
    const int selected = m_session->selected();
    if (QListWidgetItem *old = m_list->item(m_shownSelection))
        old->setData(kRowSelected, false);
    m_shownSelection = selected;
    if (QListWidgetItem *now = m_list->item(selected)) {
        now->setData(kRowSelected, true);
        // Without the blocker, setCurrentItem() would emit currentRowChanged and call back into
        // the session's select().
        const QSignalBlocker quiet(m_list);
        m_list->setCurrentItem(now);
        m_list->scrollToItem(now);
    }
}

QString MessageSearchDialog::rowHtml(int row) const
{
    const QListWidgetItem *item = m_list->item(row);
    return item ? item->data(kRowHtml).toString() : QString();
}

// Opens a calendar for one end of the date range. open() returns at once, so the picker is a child
// that deletes itself on closing, and the chosen day arrives through the take lambda.
void MessageSearchDialog::pick(bool from)
{
    auto *d = new QDialog(this);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setWindowTitle(from ? QStringLiteral("Desde") : QStringLiteral("Hasta"));
    auto *v = new QVBoxLayout(d);
    auto *cal = new QCalendarWidget(d);
    cal->setAccessibleName(QStringLiteral("Calendario"));
    cal->setLocale(spanish());
    cal->setFirstDayOfWeek(Qt::Monday);
    cal->setMinimumDate(QDate(2015, 1, 1));
    cal->setMaximumDate(QDate::currentDate().addDays(1));
    const auto bound = from ? m_session->filter().from : m_session->filter().to;
    cal->setSelectedDate(bound ? bound->toLocalDateTime().date() : QDate::currentDate());
    v->addWidget(cal);
    auto *buttons = new QDialogButtonBox(d);
    buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole)
        ->setAccessibleName(QStringLiteral("Cancelar"));
    buttons->addButton(QStringLiteral("Aceptar"), QDialogButtonBox::AcceptRole)
        ->setAccessibleName(QStringLiteral("Aceptar"));
    v->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
    const auto take = [this, d, cal, from] {
        const QDate day = cal->selectedDate();
        // A chosen day is taken whole, in local time: it starts at 00:00:00.000 and ends at
        // 23:59:59.999, so picking 10 March for both ends spans that day.
        if (from)
            m_session->setFrom(Timestamp::fromDateTime(QDateTime(day, QTime(0, 0, 0))));
        else
            m_session->setTo(Timestamp::fromDateTime(QDateTime(day, QTime(23, 59, 59, 999))));
        d->accept();
    };
    connect(buttons, &QDialogButtonBox::accepted, d, take);
    // Enter or a double click on a day takes it, as "Aceptar" does.
    connect(cal, &QCalendarWidget::activated, d, take);
    d->open();
}

// Clicks and Enter both end here. The bounds check turns away -1 and any index when there are no
// results.
void MessageSearchDialog::openRow(int row)
{
    if (row < 0 || row >= m_session->results().size())
        return;
    // Copied by value, so what is emitted does not depend on the session's list. The signal
    // follows accept(), so the dialog is already closed when listeners act; it still exists,
    // because WA_DeleteOnClose leaves the deletion to the event loop.
    const ChatMessage m = m_session->results().at(row);
    accept();
    Q_EMIT messageChosen(m);
}
