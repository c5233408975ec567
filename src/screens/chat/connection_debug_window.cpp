/*
 * Shows a live log in a dialog. The log's change signal starts a short timer, whose refresh()
 * copies the difference into a list model, updates the count, picks the empty or the list page,
 * and, if rows were added and following is on, scrolls to the end. The model keeps its own copy of
 * the lines, so the view stays consistent between two refreshes even while the log goes on
 * changing. A delegate measures and paints each line as a wrapped, tinted box. The log is held by
 * reference and read at each refresh, so it must outlive the window.
 */
#include "screens/chat/connection_debug_window.h"

#include "state/app/connection_log.h"
#include "ui/motion.h"
#include "ui/theme.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// The log's lines as rows; synced by what was added and dropped since the last look, so the
// view keeps its place and selection while lines pour in.
class ConnectionLogModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_lines.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // The model is flat: an invalid index or a row past the held lines gives an empty value.
        if (!index.isValid() || index.row() >= m_lines.size())
            return {};
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole || role == Qt::ToolTipRole)
            return m_lines.at(index.row());
        return {};
    }

    // True when rows were added.
    bool sync(const ConnectionLog &log)
    {
        const QStringList &now = log.lines();
        // The running total tells how many lines are new even when the log's size stays the same.
        // With 500 rows held at total 500 and a log that now has 500 lines at total 503, added is
        // 3, kept is 497 and the 3 oldest rows go. The cap at now.size() covers the case where
        // more lines passed through than the log still has.
        const qint64 added = std::min<qint64>(log.total() - m_total, now.size());
        // Both tests are needed: a log can lose lines without gaining any, and then the surplus
        // rows must still be removed below.
        if (added <= 0 && now.size() == m_lines.size())
            return false;
        const qint64 kept = now.size() - added; // of ours, the newest `kept` stay
        // The rows held can't supply the lines that should have stayed, so the two lists can't be
        // matched up and all rows are replaced. For example, 5 rows held at total 5 against 20
        // lines at total 10 give added 5 and kept 15, more than the 5 held. A reset costs the view
        // its selection and place.
        if (kept < 0 || kept > m_lines.size()) {
            beginResetModel();
            m_lines = now;
            m_total = log.total();
            endResetModel();
            return true;
        }
        const qsizetype dropped = m_lines.size() - kept;
        if (dropped > 0) {
            // Lines leave from the front, where the oldest are. Row numbers in these calls are
            // inclusive, hence the -1, and each change of m_lines has to sit between its begin and
            // end call, or the view's rows and the model's disagree.
            beginRemoveRows({}, 0, int(dropped) - 1);
            m_lines.remove(0, dropped);
            endRemoveRows();
        }
        if (added > 0) {
            // Removal comes first, so m_lines.size() is already the number of kept rows and the
            // new ones are announced right behind them.
            beginInsertRows({}, int(m_lines.size()), int(m_lines.size() + added) - 1);
            m_lines.append(now.mid(now.size() - added));
            endInsertRows();
        }
        // Taken on each pass that gets this far, also after a pure removal, so the next difference
        // is counted from this state.
        m_total = log.total();
        return added > 0;
    }

    const QStringList &lines() const { return m_lines; }

private:
    // A copy made at the last sync. The view asks for rows at any moment, and must get the ones it
    // was told about, not the log's newer state.
    QStringList m_lines;
    // The log's total() at the last sync. It starts at 0, so the first sync inserts all the lines
    // the log has then.
    qint64 m_total = 0;
};

namespace {

constexpr int kInner = 8; // inside the tinted box
constexpr int kBelow = 4; // under each box
constexpr int kListPad = 8;

struct Tint
{
    QColor base; // invalid: no box
    QColor text;
};

// Picks the colours by the kind of line. A plain line gets an invalid base, which paint() takes as
// a sign to draw no box; the text shades are starting values that paint() adapts to the surface
// colour.
Tint tintFor(const QString &line)
{
    switch (connectionLineKind(line)) {
    case ConnectionLineKind::names:
        return {QColor(0x21, 0x96, 0xF3), QColor(0x64, 0xB5, 0xF6)};
    case ConnectionLineKind::namesEnd:
    case ConnectionLineKind::success:
        return {QColor(0x4C, 0xAF, 0x50), QColor(0x81, 0xC7, 0x84)};
    case ConnectionLineKind::error:
        return {QColor(0xF4, 0x43, 0x36), QColor(0xE5, 0x73, 0x73)};
    case ConnectionLineKind::join:
    case ConnectionLineKind::search:
        return {QColor(0xFF, 0x98, 0x00), QColor(0xFF, 0xB7, 0x4D)};
    case ConnectionLineKind::connect:
        return {QColor(0x9C, 0x27, 0xB0), QColor(0xBA, 0x68, 0xC8)};
    case ConnectionLineKind::plain:
        break;
    }
    return {QColor(), UiTheme::textPrimary()};
}

QFont monospace()
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setFamily(QStringLiteral("monospace"));
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(12);
    return f;
}

// Measures and paints one log line. sizeHint() and paint() must agree on font, wrap flag and
// paddings; if one changes alone, long lines are cut off or leave a gap below.
class LineDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The item's rectangle may have no width yet when the view asks for a size, so the
        // viewport's width stands in. The floor of 80 keeps the wrap width positive: 80 - 2 * 8
        // leaves 64 pixels for text.
        const int width =
            std::max(80, option.rect.width() > 0 ? option.rect.width() : viewWidth(option));
        const QFontMetrics fm(monospace());
        // The height of 100000 is just room to grow; the rectangle that comes back is as tall as
        // the wrapped text. Text 30 pixels high makes a row of 30 + 16 + 4 = 50.
        const QRect text = fm.boundingRect(QRect(0, 0, width - 2 * kInner, 100000),
                                           Qt::TextWrapAnywhere, index.data().toString());
        return {width, text.height() + 2 * kInner + kBelow};
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const QString line = index.data().toString();
        const Tint tint = tintFor(line);
        // The lowest kBelow pixels stay unpainted. They are the gap between two boxes, as the
        // list's own spacing is 0.
        const QRectF box = QRectF(option.rect).adjusted(0, 0, 0, -kBelow);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // A selected row gets the accent colour in place of its tint, and so a plain line, which
        // otherwise has no box, shows its selection too.
        QColor fill = tint.base.isValid() ? UiTheme::withAlpha(tint.base, 0.10) : QColor();
        if (option.state & QStyle::State_Selected)
            fill = UiTheme::withAlpha(UiTheme::accent(), 0.28);
        if (fill.isValid()) {
            QPainterPath path;
            path.addRoundedRect(box, 4, 4);
            p->fillPath(path, fill);
        }
        // The shade the rule names, made readable where the theme is light.
        p->setPen(UiTheme::readableOn(tint.text, UiTheme::surface()));
        p->setFont(monospace());
        p->drawText(box.adjusted(kInner, kInner, -kInner, -kInner),
                    Qt::TextWrapAnywhere | Qt::AlignLeft | Qt::AlignTop, line);
        p->restore();
    }

private:
    static int viewWidth(const QStyleOptionViewItem &option)
    {
        // The 600 is a fallback for a style option that carries no list view, where there is no
        // viewport to measure.
        const auto *view = qobject_cast<const QListView *>(option.widget);
        return view ? view->viewport()->width() : 600;
    }
};

// A line in the middle (off) or on the bottom edge (on) of a small frame.
QIcon autoScrollIcon(bool on, const QColor &ink)
{
    // Drawn at 48 pixels and shown at 22 by iconButton(), so the strokes look thinner on the
    // button than the pen widths here suggest.
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(10, 8, 38, 8);
    // On puts the lower line at 40 with the arrow's tip at 34; off puts them at 24 and 20. The tip
    // stays short of the line in both states.
    const int y = on ? 40 : 24;
    p.drawLine(10, y, 38, y);
    p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap));
    const int tip = on ? 34 : 20;
    p.drawLine(24, 14, 24, tip);
    p.drawLine(18, tip - 6, 24, tip);
    p.drawLine(30, tip - 6, 24, tip);
    return QIcon(pm);
}

// The button shows a symbol only, so one text serves as its tooltip and its accessible name. The
// parent owns the button.
QToolButton *iconButton(const QString &name, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setIconSize(QSize(22, 22));
    b->setAccessibleName(name);
    b->setToolTip(name);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

ConnectionDebugWindow::ConnectionDebugWindow(ConnectionLog &log, QWidget *parent)
    : QDialog(parent)
    , m_log(log)
    , m_model(new ConnectionLogModel(this))
    , m_body(new QStackedWidget(this))
    , m_list(new QListView(m_body))
    , m_total(new QLabel(this))
    , m_follow(new QPropertyAnimation(this))
{
    setObjectName(QStringLiteral("connectionDebugWindow"));
    const QString title = QStringLiteral("Ventana de Debug - Mensajes de Conexión");
    setWindowTitle(title);
    setAccessibleName(title);
    const QColor ink = UiTheme::textPrimary();
    const QColor band = UiTheme::withAlpha(UiTheme::primary(), 0.14);
    setStyleSheet(QStringLiteral("#connectionDebugWindow { background: %1; }"
                                 " #debugBand { background: %2; border-radius: 8px; }")
                      .arg(UiTheme::css(UiTheme::surface()), UiTheme::css(band)));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("debugBand"));
    header->setAttribute(Qt::WA_StyledBackground);
    auto *h = new QHBoxLayout(header);
    h->setContentsMargins(16, 16, 16, 16);
    h->setSpacing(12);
    auto *bug = new QLabel(QStringLiteral("🐞"), header);
    bug->setFont(UiTheme::fontPx(22));
    bug->setAccessibleName(QStringLiteral("Depuración"));
    h->addWidget(bug);
    auto *heading = new QLabel(title, header);
    heading->setFont(UiTheme::fontPx(18, QFont::Bold));
    heading->setWordWrap(true);
    h->addWidget(heading, 1);
    m_autoScrollButton = iconButton(QStringLiteral("Desactivar auto-scroll"), header);
    m_autoScrollButton->setObjectName(QStringLiteral("autoScroll"));
    m_autoScrollButton->setIcon(autoScrollIcon(true, ink));
    connect(m_autoScrollButton, &QToolButton::clicked, this,
            [this] { setAutoScroll(!m_autoScroll); });
    h->addWidget(m_autoScrollButton);
    QToolButton *close = iconButton(QStringLiteral("Cerrar"), header);
    close->setText(QStringLiteral("✕"));
    close->setFont(UiTheme::fontPx(18));
    connect(close, &QToolButton::clicked, this, &QDialog::accept);
    h->addWidget(close);
    column->addWidget(header);

    auto *empty = new QLabel(QStringLiteral("No hay mensajes de conexión aún..."), m_body);
    empty->setAlignment(Qt::AlignCenter);
    empty->setFont(UiTheme::fontPx(14));
    // The order of the two addWidget() calls matters: refresh() picks the pages by number, 0 for
    // this label and 1 for the list.
    m_body->addWidget(empty);
    m_list->setObjectName(QStringLiteral("connectionLines"));
    m_list->setAccessibleName(QStringLiteral("Mensajes de conexión"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new LineDelegate(m_list));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // With Adjust the list lays its items out again when it is resized, which the wrapped rows
    // need because their height depends on the width.
    m_list->setResizeMode(QListView::Adjust);
    // Rows are as tall as their wrapped text: a change of width alone lays them out again.
    m_list->setWordWrap(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSpacing(0);
    m_list->setStyleSheet(
        QStringLiteral("QListView { background: transparent; padding: %1px; }").arg(kListPad) +
        UiTheme::focusRing(QStringLiteral("QListView"), palette().color(QPalette::Highlight)));
    m_body->addWidget(m_list);
    column->addWidget(m_body, 1);

    auto *footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("debugBand"));
    footer->setAttribute(Qt::WA_StyledBackground);
    auto *f = new QHBoxLayout(footer);
    f->setContentsMargins(8, 8, 8, 8);
    m_total->setFont(UiTheme::fontPx(12));
    f->addWidget(m_total, 1);
    auto *closeText = new QPushButton(QStringLiteral("Cerrar"), footer);
    closeText->setAccessibleName(QStringLiteral("Cerrar"));
    UiTheme::setButtonRole(closeText, "flat");
    connect(closeText, &QPushButton::clicked, this, &QDialog::accept);
    f->addWidget(closeText);
    column->addWidget(footer);

    // One animation object is kept for the window's life and pointed at the scroll bar's value;
    // scrollToEndSoon() fills in start, end and duration for each run.
    m_follow->setTargetObject(m_list->verticalScrollBar());
    m_follow->setPropertyName("value");
    m_follow->setEasingCurve(QEasingCurve::OutCubic);

    // Lines that arrive together are shown together, at most once a frame.
    connect(&log, &ConnectionLog::changed, this, [this] {
        // The first change starts the timer and later ones find the flag set: fifty changes within
        // 16 ms lead to one refresh().
        if (m_refreshQueued)
            return;
        m_refreshQueued = true;
        QTimer::singleShot(16, this, [this] {
            // Cleared before refresh(), so a change reported from then on queues a refresh of its
            // own instead of being lost.
            m_refreshQueued = false;
            refresh(true);
        });
    });
    // It opens at the top: what is there already is not followed.
    refresh(false);

    // 90 % of the screen wide, 80 % high.
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // Without a screen the dialog keeps its default size. An available area of 1920 x 1040 gives a
    // window of 1728 x 832.
    if (screen) {
        const QSize avail = screen->availableSize();
        resize(int(avail.width() * 0.9), int(avail.height() * 0.8));
    }
}

// Text and icon move together. The text names what the next click does, while the icon shows the
// present state. Nothing scrolls here; the flag is read at the next refresh().
void ConnectionDebugWindow::setAutoScroll(bool on)
{
    m_autoScroll = on;
    const QString tip =
        on ? QStringLiteral("Desactivar auto-scroll") : QStringLiteral("Activar auto-scroll");
    m_autoScrollButton->setToolTip(tip);
    m_autoScrollButton->setAccessibleName(tip);
    m_autoScrollButton->setIcon(autoScrollIcon(on, UiTheme::textPrimary()));
}

QString ConnectionDebugWindow::totalText() const
{
    return m_total->text();
}

QStringList ConnectionDebugWindow::shownLines() const
{
    return m_model->lines();
}

void ConnectionDebugWindow::refresh(bool follow)
{
    // The sync has to come first, since the count and the page below are read from the model.
    const bool longer = m_model->sync(m_log);
    // Counts the rows held, not the log's running total, so it falls when lines are dropped.
    m_total->setText(QStringLiteral("Total: %1 mensajes").arg(m_model->rowCount()));
    m_body->setCurrentIndex(m_model->rowCount() == 0 ? 0 : 1);
    // Rows that only went away don't scroll the list; it moves just for added ones, and not for
    // those found when the window opens.
    if (follow && longer && m_autoScroll)
        scrollToEndSoon();
}

void ConnectionDebugWindow::scrollToEndSoon()
{
    // After the frame that lays out the new rows.
    QTimer::singleShot(0, this, [this] {
        // The rows' heights are known only once laid out; the end is measured after that.
        m_list->doItemsLayout();
        QScrollBar *bar = m_list->verticalScrollBar();
        // A run still under way is ended before the new values are set, and the next one starts
        // from where the bar stands now. With the bar at 300 and a maximum of 520 it glides over
        // the remaining 220.
        m_follow->stop();
        m_follow->setDuration(UiMotion::duration(200));
        m_follow->setStartValue(bar->value());
        m_follow->setEndValue(bar->maximum());
        // UiMotion may give a duration of 0; the bar then jumps to the end with no animation.
        if (m_follow->duration() == 0)
            bar->setValue(bar->maximum());
        else
            m_follow->start();
    });
}

void ConnectionDebugWindow::keyPressEvent(QKeyEvent *event)
{
    // The platform's copy shortcut is used up here. Other keys go on to QDialog, which closes the
    // window on Escape.
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ConnectionDebugWindow::copySelection()
{
    QModelIndexList rows = m_list->selectionModel()->selectedRows();
    // The selection model gives rows in no promised order, for instance as they were clicked.
    // Sorting the indexes puts them in row order, oldest line first.
    std::sort(rows.begin(), rows.end());
    QStringList text;
    for (const QModelIndex &i : rows)
        text.append(i.data().toString());
    // With nothing selected the clipboard keeps what it had.
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text.join(u'\n'));
}
