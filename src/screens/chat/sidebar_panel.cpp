/*
 * Draws and drives the sidebar: a header, the conversation list and a column of buttons.
 * setEntries() fills the model, the delegate gives each entry its height and look, and
 * SidebarListView turns clicks, keys and drags into signals without changing an entry itself.
 * Stars, close marks and the mute switch are painted, not widgets, so painting, tooltips and
 * clicks must share the same static rect functions. The voice rooms' section is the exception: a
 * real widget that placeRoomsSection() keeps over a row the delegate leaves blank.
 */
#include "sidebar_panel.h"

#include "screens/chat/chat_widgets.h"
#include "state/chat/member_list.h"
#include "ui/avatar_tile.h"
#include "ui/motion/indicators.h"
#include "ui/theme.h"

#include <cmath>

#include <QApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// Heights without the gap. sizeHint() adds kGapHeight above an entry and visualRect() takes it off
// again, so both have to use the same constant.
constexpr int kRowHeight = 46;
constexpr int kHeaderHeight = 30;
constexpr int kActionHeight = 32;
constexpr int kGapHeight = 8;

// The switch has no default, so a compiler can warn when a new section has no icon; the return
// after it covers values outside the enum.
QString headerIcon(SidebarSection s)
{
    switch (s) {
    case SidebarSection::favourites:
        return QStringLiteral("★");
    case SidebarSection::channels:
        return QStringLiteral("#");
    case SidebarSection::privates:
        return QStringLiteral("👤");
    case SidebarSection::archived:
        return QStringLiteral("🗄");
    case SidebarSection::recents:
        return QStringLiteral("🕘");
    }
    return {};
}

// Used for painting headers and for measuring them. A change made only in one of those places
// would cut titles that headerWidthNeeded() had found to fit.
QFont headerFont(QFont f)
{
    f.setPointSizeF(8.5);
    f.setBold(true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    return f;
}

// After the icon; the privates' header ends before its switch.
QRect headerLabelRect(const QRect &row, SidebarSection section)
{
    // In a row 300 wide the label runs from x = 36 to 289. For the privates the switch starts at
    // 257, so the label ends at 251 and has 216 left.
    QRect r = row.adjusted(14 + 22, 0, -10, 0);
    if (section == SidebarSection::privates)
        r.setRight(SidebarListView::switchRect(row).left() - 6);
    return r;
}

} // namespace

QVariant SidebarListModel::data(const QModelIndex &index, int role) const
{
    const SidebarEntry *e = entry(index.row());
    if (!e)
        return {};
    // For a conversation this is the name the signals carry, not the title that is painted. The
    // view's type-ahead search also matches on this role.
    if (role == Qt::DisplayRole)
        return e->kind == SidebarEntry::Kind::row ? e->name : e->label;
    // A title "#ayuda" with 3 unread reads as "#ayuda, 3 sin leer"; with none, the title alone.
    if (role == Qt::AccessibleTextRole && e->kind == SidebarEntry::Kind::row)
        return e->unread > 0 ? QStringLiteral("%1, %2 sin leer").arg(e->title).arg(e->unread)
                             : e->title;
    // The switch is only painted, so its state has to be put into words for a screen reader.
    if (role == Qt::AccessibleTextRole && e->kind == SidebarEntry::Kind::header &&
        e->section == SidebarSection::privates)
        return QStringLiteral("%1, silenciar todos los privados: %2")
            .arg(e->label,
                 m_mutePrivates ? QStringLiteral("activado") : QStringLiteral("desactivado"));
    // The row that holds the voice rooms' section reads as that section.
    if (role == Qt::AccessibleTextRole && e->kind == SidebarEntry::Kind::roomsSection)
        return QStringLiteral("Canales de voz");
    return {};
}

// Returns whether the state changed, which lets the view skip a repaint when it did not.
bool SidebarListModel::setMutePrivates(bool on)
{
    if (m_mutePrivates == on)
        return false;
    m_mutePrivates = on;
    // The header reads out the new state.
    for (int row = 0; row < rowCount(); ++row) {
        const SidebarEntry *e = entry(row);
        // Names only the accessible role, since the label stays the same; the view repaints the
        // switch on its own.
        if (e->kind == SidebarEntry::Kind::header && e->section == SidebarSection::privates)
            Q_EMIT dataChanged(index(row), index(row), {Qt::AccessibleTextRole});
    }
    return true;
}

// Reads the entries straight from the model rather than through data(). Its public fields are
// inputs that SidebarListView sets; whoever changes one must also ask for a repaint or, for the
// rooms' fields, a new layout.
class SidebarDelegate : public QStyledItemDelegate
{
public:
    SidebarDelegate(SidebarListModel *model, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_model(model)
    {}

    ChatColours colours;
    // Row being dragged, painted faded; -1 when there is none.
    int draggedRow = -1;
    // Looked up with the nick in lower case, so the keys must be in lower case too.
    QHash<QString, PrivateAvatar> privateAvatars;
    // Becomes null by itself when the section is destroyed, and its row then gets no height.
    QPointer<QWidget> roomsSection;
    // Viewport width for which the section's height is worked out; the view updates it before
    // asking for a new layout.
    int roomsWidth = 0;

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const SidebarEntry *e = m_model->entry(index.row());
        if (!e)
            return {0, 0};
        QSize size = contentSize(*e);
        // A conversation row with a gap takes 46 + 8 = 54. The view later hides the 8 from
        // painting and clicks.
        if (e->spacedAbove)
            size.rheight() += kGapHeight;
        return size;
    }

    // The entry's own height, without the gap above it.
    QSize contentSize(const SidebarEntry &e) const
    {
        // The width of 100 is nominal, as the rows of a one-column list are drawn across the wider
        // viewport; only the heights count.
        switch (e.kind) {
        case SidebarEntry::Kind::header:
            return {100, kHeaderHeight};
        case SidebarEntry::Kind::row:
            return {100, kRowHeight};
        case SidebarEntry::Kind::closeAllChannels:
        case SidebarEntry::Kind::closeAllPrivates:
            return {100, kActionHeight};
        case SidebarEntry::Kind::roomsSection:
            if (!roomsSection)
                return {100, 0};
            // A section whose height depends on its width is asked for the real width, but never
            // less than 100, since roomsWidth starts at 0.
            return {100, roomsSection->hasHeightForWidth()
                             ? roomsSection->heightForWidth(std::max(roomsWidth, 100))
                             : roomsSection->sizeHint().height()};
        }
        return {100, 0};
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const SidebarEntry *e = m_model->entry(index.row());
        if (!e)
            return;
        // Font, pen and the opacity of a dragged row change below; without the restore they would
        // carry over to the rows painted next.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The view passes the rectangle from its visualRect(), so the gap above is already gone
        // and the button rects match those used for clicks.
        const QRect r = option.rect;
        const bool hover = option.state & QStyle::State_MouseOver;
        switch (e->kind) {
        case SidebarEntry::Kind::header:
            paintHeader(*p, r, *e);
            break;
        case SidebarEntry::Kind::row:
            if (index.row() == draggedRow)
                p->setOpacity(0.35);
            paintRow(*p, r, *e, hover);
            break;
        case SidebarEntry::Kind::closeAllChannels:
        case SidebarEntry::Kind::closeAllPrivates:
            paintAction(*p, r, *e, hover);
            break;
        // Nothing to paint: the section's own widget lies over this row.
        case SidebarEntry::Kind::roomsSection:
            break;
        }
        p->restore();
        // Drawn after the restore, so a dragged row's focus frame isn't faded with it.
        UiTheme::frameFocusedRow(*p, option);
    }

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override
    {
        const SidebarEntry *e = m_model->entry(index.row());
        if (!e || event->type() != QEvent::ToolTip)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        QString tip;
        if (e->kind == SidebarEntry::Kind::row) {
            if (SidebarListView::starRect(option.rect).contains(event->pos()))
                tip = e->starred ? QStringLiteral("Quitar de favoritos")
                                 : QStringLiteral("Marcar como favorito");
            else if (SidebarListView::closeRect(option.rect).contains(event->pos()))
                tip = e->isPrivate ? QStringLiteral("Cerrar privado")
                                   : QStringLiteral("Salir del canal");
        } else if (e->kind == SidebarEntry::Kind::header &&
                   e->section == SidebarSection::privates &&
                   SidebarListView::switchRect(option.rect).contains(event->pos())) {
            tip = QStringLiteral("Silenciar todos los privados");
        }
        // Hides a tip left over from a neighbouring button of the same row. Returning true marks
        // the event as handled, so the base class doesn't look for a tip of its own.
        if (tip.isEmpty()) {
            QToolTip::hideText();
            return true;
        }
        QToolTip::showText(event->globalPos(), tip, view);
        return true;
    }

private:
    void paintHeader(QPainter &p, const QRect &r, const SidebarEntry &e) const
    {
        const QFont f = headerFont(p.font());
        p.setFont(f);
        const QRect content = r.adjusted(14, 0, -10, 0);
        QColor iconColour = colours.textSecondary;
        if (e.section == SidebarSection::favourites)
            iconColour = QColor(0xFF, 0xC1, 0x07);
        p.setPen(iconColour);
        p.drawText(QRect(content.left(), content.top(), 18, content.height()),
                   Qt::AlignVCenter | Qt::AlignLeft, headerIcon(e.section));
        p.setPen(colours.textSecondary);
        const QRect labelRect = headerLabelRect(r, e.section);
        // Cut with "…" to the same width that headerTitleShown() measures.
        p.drawText(labelRect, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(f).elidedText(e.label, Qt::ElideRight, labelRect.width()));
        if (e.section == SidebarSection::privates) {
            const QRect sw = SidebarListView::switchRect(r);
            p.setPen(Qt::NoPen);
            const bool mutePrivates = m_model->mutePrivates();
            p.setBrush(mutePrivates ? colours.primary
                                    : ChatColours::withAlpha(colours.textSecondary, 0.35));
            p.drawRoundedRect(sw, sw.height() / 2.0, sw.height() / 2.0);
            // The switch is 30 by 16, so the knob is 12 across. Counted from the switch's left
            // edge it sits at x = 2 when off and at 29 - 12 - 1 = 16 when on, leaving 2 free at
            // either end.
            const int d = sw.height() - 4;
            const int x = mutePrivates ? sw.right() - d - 1 : sw.left() + 2;
            p.setBrush(Qt::white);
            p.drawEllipse(QRect(x, sw.top() + 2, d, d));
        }
    }

    void paintAction(QPainter &p, const QRect &r, const SidebarEntry &e, bool hover) const
    {
        const QRect box = r.adjusted(8, 2, -8, -2);
        if (hover) {
            p.setPen(Qt::NoPen);
            p.setBrush(ChatColours::withAlpha(colours.text, 0.06));
            p.drawRoundedRect(box, 8, 8);
        }
        // 9.5 points here and the offset of 34 before the label are repeated in
        // SidebarPanel::fittingWidth(); change them together or the label may not fit.
        QFont f = p.font();
        f.setPointSizeF(9.5);
        p.setFont(f);
        p.setPen(colours.textSecondary);
        const QString icon = e.kind == SidebarEntry::Kind::closeAllChannels ? QStringLiteral("⊘")
                                                                            : QStringLiteral("✕");
        p.drawText(QRect(box.left() + 8, box.top(), 20, box.height()), Qt::AlignCenter, icon);
        p.drawText(box.adjusted(34, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, e.label);
    }

    // The other user's tile: robots in gold with their icon, people in their nick colour.
    void paintPrivateAvatar(QPainter &p, const QRect &lead, const QString &name) const
    {
        const auto it = privateAvatars.constFind(name.toLower());
        PrivateAvatar a;
        if (it != privateAvatars.constEnd()) {
            a = *it;
        } else {
            // Not prepared yet: the nick's colour until the screen hands the tiles over.
            a.nick = name;
            // Two equal colours make a flat tile instead of a gradient.
            a.from = a.to = defaultNickColour(name);
        }
        AvatarTileInputs tile;
        tile.nick = a.nick;
        tile.size = lead.width();
        tile.robot = a.robot;
        if (a.robot)
            tile.label = a.robotIcon;
        tile.from = QColor::fromRgba(a.from);
        tile.to = QColor::fromRgba(a.to);
        tile.shadow = QColor::fromRgba(a.shadow);
        // Without a border the colour is left invalid and the width 0.
        tile.border = a.border ? QColor::fromRgba(*a.border) : QColor();
        tile.borderWidth = a.border ? 1.5 : 0;
        tile.contained = true;
        AvatarTile::paintLive(p, lead.topLeft(), tile);
    }

    // Fills the row from both ends: avatar and name from the left, close mark and star from the
    // right, with a channel's unread badge before the star. What lies between is shared by the
    // name and the pills that follow it.
    void paintRow(QPainter &p, const QRect &r, const SidebarEntry &e, bool hover) const
    {
        const QRect box = r.adjusted(6, 2, -6, -2);
        const ConversationRowHighlight h =
            conversationRowHighlight(e.isPrivate, e.archived, e.selected, e.unread);
        QColor bg = ChatColours::withAlpha(colours.accent, h.backgroundAlpha);
        // Hover tints only a row that has no highlight, so a selected or unread one keeps its
        // colour under the pointer.
        if (hover && h.backgroundAlpha == 0)
            bg = ChatColours::withAlpha(colours.text, 0.05);
        p.setBrush(bg);
        if (h.borderWidth > 0)
            p.setPen(QPen(ChatColours::withAlpha(colours.accent, h.borderAlpha), h.borderWidth));
        else
            p.setPen(Qt::NoPen);
        // Moved in by half a pixel so that a border one pixel wide falls on whole pixels and stays
        // sharp under antialiasing.
        p.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);

        const QRect lead(box.left() + 8, box.center().y() - 16, 32, 32);
        if (e.isPrivate) {
            paintPrivateAvatar(p, lead, e.name);
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(ChatColours::withAlpha(colours.primary, 0.22));
            p.drawRoundedRect(lead, 8, 8);
            QFont tf = p.font();
            tf.setPixelSize(18);
            tf.setBold(true);
            p.setFont(tf);
            // lighter(100) leaves the colour as it is, so only the dark theme gets a brighter
            // sign.
            p.setPen(colours.primary.lighter(colours.dark ? 150 : 100));
            p.drawText(lead, Qt::AlignCenter, QStringLiteral("#"));
        }

        const QRect close = SidebarListView::closeRect(r);
        const QRect star = SidebarListView::starRect(r);
        // Where the name's space ends; a channel's badge moves it further left. A badge 20 wide
        // takes 26 with its spacing.
        int right = star.left() - 4;
        const QString badge = unreadBadgeText(e.unread);
        if (!e.isPrivate && !badge.isEmpty()) {
            const int w = ChatPaint::unreadBadgeWidth(badge);
            ChatPaint::unreadBadge(p, QPoint(right - w, box.center().y()), badge);
            right -= w + 6;
        }

        QFont nf = p.font();
        nf.setPointSizeF(10);
        // Decided before anything is measured, since bold text is wider and the widths below must
        // be those of the font painted.
        nf.setBold(e.selected || e.unread > 0);
        p.setFont(nf);
        const QFontMetrics fm(nf);
        const int textLeft = lead.right() + 10;
        // Never under 20, even when badge and buttons leave less, so the eliding below doesn't get
        // a negative width.
        const int available = std::max(20, right - textLeft);
        const QString officialText = QStringLiteral("✔ Canal Oficial");
        QFont pillFont = nf;
        pillFont.setPointSize(7);
        pillFont.setBold(true);
        const int pillWidth = QFontMetrics(pillFont).horizontalAdvance(
                                  e.officialBadge ? officialText : QStringLiteral("PRIV")) +
                              10;
        // Room for a private's unread count, which comes after its "PRIV" pill; nothing is kept
        // when all is read.
        const int privBadge = e.unread > 0 ? UnreadPulseBadge::width(e.unread, 18) + 4 : 0;
        int after = 0; // what follows the name
        if (e.officialBadge)
            after = pillWidth + 6;
        else if (e.isPrivate)
            after = pillWidth + 6 + privBadge;
        const int nameWidth = fm.horizontalAdvance(e.title);
        // The name comes first: on a narrow column the official badge gives way to it.
        bool showOfficial = e.officialBadge && nameWidth + after <= available;
        if (e.officialBadge && !showOfficial)
            after = 0;
        const QString shown =
            fm.elidedText(e.title, Qt::ElideRight, std::max(20, available - after));
        p.setPen(e.selected ? colours.text : ChatColours::withAlpha(colours.text, 0.92));
        const QRect textRect(textLeft, box.top(), fm.horizontalAdvance(shown) + 1, box.height());
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, shown);
        // The pills start after the text as shown, not after the space available, so they stay
        // close to a short name.
        int x = textRect.right() + 6;
        if (showOfficial) {
            ChatPaint::pill(p, QPoint(x, box.center().y()), officialText, QColor(0x29, 0xB6, 0xF6),
                            7);
        } else if (e.isPrivate) {
            // pill() returns the width it used, which places the unread count right behind it.
            x += ChatPaint::pill(p, QPoint(x, box.center().y()), QStringLiteral("PRIV"),
                                 colours.accent, 7) +
                 4;
            // A private conversation's unread count pulses while it is seen.
            UnreadPulseBadge::paint(p, QPoint(x, box.center().y()), e.unread,
                                    QColor(0xE5, 0x39, 0x35), 18);
        }

        QFont bf = p.font();
        bf.setPixelSize(15);
        bf.setBold(false);
        p.setFont(bf);
        p.setPen(e.starred ? QColor(0xFF, 0xC1, 0x07) : colours.textSecondary);
        // Painted in the rect that clicks and tooltips test, and visible without hovering.
        p.drawText(star, Qt::AlignCenter, e.starred ? QStringLiteral("★") : QStringLiteral("☆"));
        p.setPen(colours.textSecondary);
        bf.setPixelSize(12);
        p.setFont(bf);
        p.drawText(close, Qt::AlignCenter, QStringLiteral("✕"));
    }

    SidebarListModel *m_model;
};

// Model and delegate are children of the view. The delegate is given the model, so the model has
// to be created first.
SidebarListView::SidebarListView(QWidget *parent)
    : QListView(parent)
    , m_model(new SidebarListModel(this))
    , m_delegate(new SidebarDelegate(m_model, this))
{
    setAccessibleName(QStringLiteral("Conversaciones"));
    setModel(m_model);
    setItemDelegate(m_delegate);
    setMouseTracking(true);
    // The highlighted row comes from the entry's own selected flag, not from Qt's selection. The
    // current index still exists and is what the keyboard acts on.
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
    // The rooms' section can be far taller than a row; scrolling by whole items would jump over
    // it.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Heights differ by kind of entry, and uniform sizes would give them all the height of the
    // first.
    setUniformItemSizes(false);
    // Lets the panel's background, filled in SidebarPanel::paintEvent(), show behind the rows.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_Hover);
}

// Passing null detaches the current section. The previous widget loses the event filter but is
// neither hidden nor deleted here.
void SidebarListView::setRoomsSection(QWidget *section)
{
    if (m_rooms)
        m_rooms->removeEventFilter(this);
    m_rooms = section;
    m_delegate->roomsSection = section;
    m_delegate->roomsWidth = viewport()->width();
    if (section) {
        // A sibling laid over the rooms row rather than a child of the viewport: a screen
        // reader walks the list's rows only, and would never reach the section's controls.
        section->setParent(parentWidget() ? parentWidget() : this);
        // setParent() has just hidden the widget; placeRoomsSection() shows it once the row has a
        // place. The filter reports changes of its size hint and takes its wheel events.
        section->installEventFilter(this);
    }
    // The row's height comes from the section, so the list has to be laid out again; that leads
    // back to placeRoomsSection() through updateGeometries().
    scheduleDelayedItemsLayout();
}

// Row of the first rooms entry, or -1 when the list has none.
int SidebarListView::roomsRow() const
{
    const QList<SidebarEntry> &entries = m_model->entries();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries.at(i).kind == SidebarEntry::Kind::roomsSection)
            return int(i);
    }
    return -1;
}

// Puts the section exactly over its row. Being a sibling, it doesn't follow the list by itself, so
// whatever moves, scrolls, resizes, shows or lays out the list has to end here.
void SidebarListView::placeRoomsSection()
{
    if (!m_rooms)
        return;
    const int row = roomsRow();
    const QRect r = row >= 0 ? visualRect(m_model->index(row)) : QRect();
    // Positions are mapped into the section's parent, which has to be an ancestor of the viewport
    // for mapTo() to work; setRoomsSection() sees to that.
    QWidget *host = m_rooms->parentWidget();
    const QRect shown(viewport()->mapTo(host, QPoint(0, 0)), viewport()->size());
    const QRect place(viewport()->mapTo(host, r.topLeft()), QSize(viewport()->width(), r.height()));
    const QRect visible = place.intersected(shown);
    // Covers a list without a rooms row, whose rectangle has no height, a row scrolled out of
    // sight, and a hidden list.
    if (r.height() <= 0 || visible.isEmpty() || !isVisible()) {
        m_rooms->hide();
        return;
    }
    // The section keeps its full size even when partly scrolled out, so its layout doesn't change
    // while scrolling; the mask does the cutting. In a viewport 400 high, a section 120 high
    // placed at y = 350 shows its top 50.
    m_rooms->setGeometry(place);
    // Only the part inside the list shows, as a row would.
    if (visible == place)
        m_rooms->clearMask();
    else
        m_rooms->setMask(QRegion(visible.translated(-place.topLeft())));
    m_rooms->show();
    // Keeps it above the list, which is its sibling and would otherwise be able to cover it.
    m_rooms->raise();
}

// The view calls this after laying out its items, when the rows' rectangles are up to date.
void SidebarListView::updateGeometries()
{
    QListView::updateGeometries();
    placeRoomsSection();
}

void SidebarListView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    placeRoomsSection();
}

void SidebarListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // Only a new width calls for a layout; a change of height merely moves or cuts the section.
    if (m_rooms && m_delegate->roomsWidth != viewport()->width()) {
        // The section's height follows the width it gets.
        m_delegate->roomsWidth = viewport()->width();
        scheduleDelayedItemsLayout();
    }
    placeRoomsSection();
}

bool SidebarListView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_rooms) {
        // The section's contents want another size, so its row has to be measured again.
        if (event->type() == QEvent::LayoutRequest)
            scheduleDelayedItemsLayout();
        // The wheel over the section scrolls the list it sits in.
        if (event->type() == QEvent::Wheel) {
            QCoreApplication::sendEvent(verticalScrollBar(), event);
            return true;
        }
    }
    return QListView::eventFilter(watched, event);
}

// A move of the list inside its parent leaves a sibling behind, so the section is placed again.
void SidebarListView::moveEvent(QMoveEvent *event)
{
    QListView::moveEvent(event);
    placeRoomsSection();
}

void SidebarListView::showEvent(QShowEvent *event)
{
    QListView::showEvent(event);
    placeRoomsSection();
}

// Hiding the list doesn't hide a sibling; showEvent() brings the section back.
void SidebarListView::hideEvent(QHideEvent *event)
{
    QListView::hideEvent(event);
    if (m_rooms)
        m_rooms->hide();
}

QRect SidebarListView::visualRect(const QModelIndex &index) const
{
    // The gap above an entry belongs to no entry: a click there hits nothing.
    QRect r = QListView::visualRect(index);
    const SidebarEntry *e = m_model->entry(index.row());
    // A row from y = 100 to 153 with a gap now starts at 108 and is 46 high. The limit at the
    // bottom keeps an entry no taller than its gap from turning into an inverted rectangle.
    if (e && e->spacedAbove && r.isValid())
        r.setTop(std::min(r.bottom(), r.top() + kGapHeight));
    return r;
}

void SidebarListView::setColours(const ChatColours &colours)
{
    m_delegate->colours = colours;
    viewport()->update();
}

void SidebarListView::setPrivateAvatars(QHash<QString, PrivateAvatar> avatars)
{
    // Skips the repaint when the same tiles are handed over again.
    if (avatars == m_delegate->privateAvatars)
        return;
    m_delegate->privateAvatars = std::move(avatars);
    viewport()->update();
}

void SidebarListView::setMutePrivates(bool on)
{
    // The model is told first, because the delegate reads the switch's state from it when
    // painting.
    if (m_model->setMutePrivates(on))
        viewport()->update();
}

// What a click on an entry does, the row's own buttons aside; the privates' header acts only
// through its switch. False when the entry does nothing.
bool SidebarListView::activate(const SidebarEntry &e, bool onSwitch)
{
    switch (e.kind) {
    case SidebarEntry::Kind::row:
        // Carries the name that identifies the conversation, not its title.
        Q_EMIT rowActivated(e.name);
        return true;
    case SidebarEntry::Kind::closeAllChannels:
        Q_EMIT closeAllChannels();
        return true;
    case SidebarEntry::Kind::closeAllPrivates:
        Q_EMIT closeAllPrivates();
        return true;
    case SidebarEntry::Kind::header:
        // Returning false lets keyPressEvent() hand the key to the list instead of swallowing it.
        if (e.section != SidebarSection::privates || !onSwitch)
            return false;
        // Sends the state wanted, not the present one. The switch itself changes only when
        // setMutePrivates() is called.
        Q_EMIT mutePrivatesToggled(!m_model->mutePrivates());
        return true;
    default:
        return false;
    }
}

// Enter or Space does to the current row what a click on it does; on the privates' header it
// flips its switch, which is painted rather than a widget of its own.
void SidebarListView::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const SidebarEntry *e = m_model->entry(currentIndex().row());
    // The keypad's Enter carries KeypadModifier, so that one is allowed; with Ctrl, Shift or Alt
    // held the key goes on to the list.
    const bool press = (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
                       !(event->modifiers() & ~Qt::KeypadModifier);
    // There is no pointer to test, so the header is treated as if its switch had been hit.
    if (e && press && activate(*e, true)) {
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

// Expects the row without its gap, as visualRect() gives it. A row of 300 by 46 at the origin has
// the mark from x = 263 to 288 and the star from 237 to 262: they touch but don't overlap, so a
// click belongs to one at most.
QRect SidebarListView::closeRect(const QRect &row)
{
    return QRect(row.right() - 6 - 30, row.center().y() - 13, 26, 26);
}

QRect SidebarListView::starRect(const QRect &row)
{
    const QRect c = closeRect(row);
    return QRect(c.left() - 26, c.top(), 26, 26);
}

// In a header 300 wide the switch runs from x = 257 to 286; headerLabelRect() ends the title
// before it.
QRect SidebarListView::switchRect(const QRect &row)
{
    return QRect(row.right() - 12 - 30, row.center().y() - 8, 30, 16);
}

// Measures with the font and rectangle that paintHeader() uses, so the result tells whether a
// title is cut at this width.
QString SidebarListView::headerTitleShown(const QRect &row, SidebarSection section) const
{
    const QRect label = headerLabelRect(row, section);
    return QFontMetrics(headerFont(font()))
        .elidedText(sectionTitle(section), Qt::ElideRight, label.width());
}

int SidebarListView::headerWidthNeeded(SidebarSection section) const
{
    // Rounded up, since losing part of a pixel would be enough to cut the title.
    const int text =
        int(std::ceil(QFontMetricsF(headerFont(font())).horizontalAdvance(sectionTitle(section))));
    // What the row keeps beside the title, measured on a row of any width.
    const QRect row(0, 0, 400, kHeaderHeight);
    // The row's width minus the label's is the part that doesn't change with the width: 46 for an
    // ordinary header, 84 for the privates with their switch. A title 90 wide needs 136 or 174.
    return text + row.width() - headerLabelRect(row, section).width();
}

void SidebarListView::mousePressEvent(QMouseEvent *event)
{
    // Only remembers where the press was, -1 for no row. Whether it becomes a click or a drag is
    // decided by the move and release handlers. Resetting both drag rows drops what an earlier
    // drag may have left.
    m_pressRow = indexAt(event->pos()).row();
    m_pressPos = event->pos();
    m_dragRow = -1;
    m_dropRow = -1;
    QListView::mousePressEvent(event);
}

// Needs m_dragRow, so it has to be called before the drag is reset. Returns the row under the
// pointer or -1 when a drop there is not allowed.
int SidebarListView::dropTargetAt(const QPoint &pos) const
{
    const SidebarEntry *dragged = m_model->entry(m_dragRow);
    const int row = indexAt(pos).row();
    const SidebarEntry *target = m_model->entry(row);
    if (!dragged || !target || target->kind != SidebarEntry::Kind::row || !target->draggable)
        return -1;
    // A row can be dropped only on another one of its own section and kind: in a section that
    // mixes both, a channel doesn't land on a private.
    if (target->section != dragged->section || target->isPrivate != dragged->isPrivate ||
        target->name == dragged->name)
        return -1;
    return row;
}

void SidebarListView::mouseMoveEvent(QMouseEvent *event)
{
    if ((event->buttons() & Qt::LeftButton) && m_pressRow >= 0) {
        const SidebarEntry *e = m_model->entry(m_pressRow);
        // The pointer has to travel the platform's drag distance first, so a slightly shaky click
        // stays a click.
        if (m_dragRow < 0 && e && e->draggable &&
            (event->pos() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
            m_dragRow = m_pressRow;
            m_delegate->draggedRow = m_dragRow;
            setCursor(Qt::ClosedHandCursor);
        }
        if (m_dragRow >= 0) {
            // Worked out anew on each move, and -1 over a place that takes no drop, which also
            // removes the marker line.
            m_dropRow = dropTargetAt(event->pos());
            viewport()->update();
            // The base class doesn't see moves during a drag, so it can't start a selection or a
            // drag of its own.
            return;
        }
    }
    QListView::mouseMoveEvent(event);
}

void SidebarListView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragRow >= 0) {
        const SidebarEntry *dragged = m_model->entry(m_dragRow);
        const SidebarEntry *target = m_model->entry(dropTargetAt(event->pos()));
        // Section and names are copied and the drag state cleared before the signal, because a
        // slot may replace the entries, after which these pointers and rows would no longer hold.
        // The target is found first, as dropTargetAt() reads m_dragRow.
        const SidebarSection section = dragged ? dragged->section : SidebarSection::channels;
        const QString from = dragged ? dragged->name : QString();
        const QString to = target ? target->name : QString();
        m_dragRow = -1;
        m_dropRow = -1;
        m_pressRow = -1;
        m_delegate->draggedRow = -1;
        unsetCursor();
        viewport()->update();
        // A drop on no valid target leaves the second name empty and only ends the drag.
        if (!from.isEmpty() && !to.isEmpty())
            Q_EMIT rowDropped(section, from, to);
        return;
    }
    const QModelIndex index = indexAt(event->pos());
    // Press and release must hit the same row, so sliding off a row cancels the click. Outside the
    // rows both are -1, and the missing entry then ends the method.
    const bool sameRow = index.row() == m_pressRow;
    m_pressRow = -1;
    QListView::mouseReleaseEvent(event);
    const SidebarEntry *e = m_model->entry(index.row());
    if (!e || !sameRow || event->button() != Qt::LeftButton)
        return;
    const QRect r = visualRect(index);
    // Star and close mark come before activate(); otherwise a click on them would open the
    // conversation instead.
    if (e->kind == SidebarEntry::Kind::row && starRect(r).contains(event->pos()))
        Q_EMIT starToggled(e->name);
    else if (e->kind == SidebarEntry::Kind::row && closeRect(r).contains(event->pos()))
        Q_EMIT closeRequested(e->name, e->isPrivate);
    else
        activate(*e, switchRect(r).contains(event->pos()));
}

// Rows first, then the drag's marker and name box on top. The box appears only while there is a
// valid drop target.
void SidebarListView::paintEvent(QPaintEvent *event)
{
    QListView::paintEvent(event);
    if (m_dropRow < 0)
        return;
    const QRect r = visualRect(m_model->index(m_dropRow));
    QPainter p(viewport());
    // The line lies along the top edge of the target row, 8 in from each side.
    p.fillRect(QRect(r.left() + 8, r.top(), r.width() - 16, 3), m_delegate->colours.accent);
    const SidebarEntry *dragged = m_model->entry(m_dragRow);
    if (!dragged)
        return;
    // The dragged name follows the pointer in a bordered box.
    const QPoint at = viewport()->mapFromGlobal(QCursor::pos());
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    const QFontMetrics fm(f);
    // Starts 12 to the right of the pointer, so the cursor doesn't hide the name, and leaves 10
    // free on each side of it.
    const QRect box(at.x() + 12, at.y() - 14, fm.horizontalAdvance(dragged->name) + 20, 28);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_delegate->colours.accent, 1.5));
    p.setBrush(m_delegate->colours.surface);
    p.drawRoundedRect(box, 8, 8);
    p.setPen(m_delegate->colours.text);
    p.drawText(box, Qt::AlignCenter, dragged->name);
}

bool SidebarListView::viewportEvent(QEvent *event)
{
    // Repaints the whole viewport, so the row just left loses its hover tint as the new one gains
    // it.
    if (event->type() == QEvent::HoverMove || event->type() == QEvent::HoverLeave)
        viewport()->update();
    // Emits true on entering and false on leaving, and still passes the event on to the base
    // class.
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave)
        Q_EMIT pointerOverChanged(event->type() == QEvent::Enter);
    return QListView::viewportEvent(event);
}

// Arranges the parts and forwards the buttons' clicks as signals of its own; the panel acts on
// none of them. Colours come later through setColours().
SidebarPanel::SidebarPanel(QWidget *parent)
    : QWidget(parent)
    , m_header(new GradientHeader(this))
    , m_title(new QLabel(QStringLiteral("Canales y Mensajes"), m_header))
    , m_hide(new QToolButton(m_header))
    , m_list(new SidebarListView(this))
    , m_requests(new QPushButton(QStringLiteral("🎶  Peticiones"), this))
    , m_dj(new QPushButton(QStringLiteral("📺  Shows privados del DJ"), this))
    , m_join(new QPushButton(QStringLiteral("+  Unirse a un canal"), this))
    , m_multi(new QPushButton(QStringLiteral("👥  Unirse multisala"), this))
{
    setObjectName(QStringLiteral("sidebarPanel"));
    auto *hl = new QHBoxLayout(m_header);
    hl->setContentsMargins(12, 10, 4, 10);
    hl->setSpacing(4);
    QFont tf = m_title->font();
    tf.setPointSizeF(10.5);
    tf.setBold(true);
    m_title->setFont(tf);
    hl->addWidget(m_title, 1);
    m_hide->setText(QStringLiteral("‹"));
    m_hide->setToolTip(QStringLiteral("Ocultar canales"));
    m_hide->setAccessibleName(m_hide->toolTip());
    m_hide->setAutoRaise(true);
    m_hide->setCursor(Qt::PointingHandCursor);
    hl->addWidget(m_hide);
    connect(m_hide, &QToolButton::clicked, this, &SidebarPanel::hideRequested);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(m_header);
    // Only the list stretches, so it takes the height that the header and buttons leave.
    v->addWidget(m_list, 1);
    auto *buttons = new QVBoxLayout;
    buttons->setContentsMargins(10, 8, 10, 10);
    buttons->setSpacing(6);
    for (QPushButton *b : {m_requests, m_dj, m_join, m_multi}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(30);
        buttons->addWidget(b);
    }
    m_dj->setToolTip(QStringLiteral("Abre en el navegador los shows privados del DJ residente"));
    v->addLayout(buttons);
    connect(m_requests, &QPushButton::clicked, this, &SidebarPanel::songRequestsRequested);
    connect(m_dj, &QPushButton::clicked, this, &SidebarPanel::djShowsRequested);
    connect(m_join, &QPushButton::clicked, this, &SidebarPanel::joinChannelRequested);
    connect(m_multi, &QPushButton::clicked, this, &SidebarPanel::multiRoomRequested);
}

void SidebarPanel::setColours(const ChatColours &c)
{
    m_colours = c;
    // Holds because the constructor stores a GradientHeader in m_header.
    static_cast<GradientHeader *>(m_header)->setColours(c);
    const QColor onHeader = c.headerText();
    m_title->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(onHeader.name()));
    m_hide->setStyleSheet(
        QStringLiteral(
            "QToolButton { color: %1; font-size: 18px; font-weight: bold; border: none;"
            " padding: 0 4px; background: transparent; }"
            "QToolButton:hover { background: rgba(255,255,255,40); border-radius: 6px; }")
            .arg(onHeader.name()) +
        UiTheme::focusRing(QStringLiteral("QToolButton"), onHeader));
    // HexArgb keeps the alpha in the colour's name. A plain name() would drop it and turn the
    // faint border and hover tint solid.
    const QString outlined =
        QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %2;"
                       " border-radius: 8px; padding: 6px 10px; text-align: left; }"
                       "QPushButton:hover { background: %3; }")
            .arg(c.text.name(), ChatColours::withAlpha(c.primary, 0.5).name(QColor::HexArgb),
                 ChatColours::withAlpha(c.primary, 0.12).name(QColor::HexArgb));
    for (QPushButton *b : {m_requests, m_dj, m_multi})
        b->setStyleSheet(outlined);
    // The join button is filled with the primary colour instead of outlined, so its text colour is
    // chosen for contrast with that fill.
    m_join->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 8px;"
                       " padding: 6px 10px; text-align: left; font-weight: bold; }"
                       "QPushButton:hover { background: %3; }")
            .arg(ChatColours::contrastText(c.primary).name(), c.primary.name(),
                 c.primary.lighter(115).name()));
    m_list->setColours(c);
    m_list->verticalScrollBar()->setStyleSheet(
        ChatColours::thinScrollBarSheet(ChatColours::withAlpha(c.text, 0.25)));
    update();
}

// Width at which header, buttons, list titles and rooms' section show uncut: the largest of their
// needs. It doesn't depend on which conversations are open.
int SidebarPanel::fittingWidth() const
{
    int w = m_header->sizeHint().width();
    // The 20 are the button column's side margins, 10 on each side.
    for (QPushButton *b : {m_requests, m_dj, m_join, m_multi})
        w = std::max(w, b->sizeHint().width() + 20);
    // Measuring text is repeated only when the list's font changes; a negative value means nothing
    // was measured yet. The cache is written from a const method, so its member has to be mutable.
    if (m_textWidths.closeAll < 0 || m_textWidths.font != m_list->font()) {
        m_textWidths.font = m_list->font();
        // A "close all" row: its box's margins, the icon, the label, the scroll bar. Both rows
        // count whether shown or not, so the width keeps still as conversations open and close.
        QFont f = m_list->font();
        f.setPointSizeF(9.5);
        const QFontMetrics fm(f);
        // Uses the 9.5 points of paintAction(). A label 110 wide needs 8 + 34 + 110 + 8 + 8 + 4 =
        // 172.
        m_textWidths.closeAll = 0;
        for (SidebarEntry::Kind k :
             {SidebarEntry::Kind::closeAllChannels, SidebarEntry::Kind::closeAllPrivates})
            m_textWidths.closeAll = std::max(
                m_textWidths.closeAll, 8 + 34 + fm.horizontalAdvance(closeAllLabel(k)) + 8 + 8 + 4);
        // Counts the five sections whether or not they have entries now, for the same steady
        // width.
        m_textWidths.headers = 0;
        for (SidebarSection s :
             {SidebarSection::favourites, SidebarSection::channels, SidebarSection::privates,
              SidebarSection::archived, SidebarSection::recents})
            m_textWidths.headers = std::max(m_textWidths.headers, m_list->headerWidthNeeded(s));
    }
    w = std::max(w, m_textWidths.closeAll);
    // Every section's title reads whole, beside the scroll bar whether it shows or not.
    const int bar = m_list->verticalScrollBar()->sizeHint().width();
    w = std::max(w, m_textWidths.headers + bar);
    // The voice rooms' header, with its title and buttons, in the same column.
    if (QWidget *rooms = m_list->roomsSection())
        w = std::max(w, rooms->minimumSizeHint().width() + bar);
    return w;
}

void SidebarPanel::setRadioBar(QWidget *bar)
{
    // The constructor installed a QVBoxLayout, so the cast holds.
    auto *v = static_cast<QVBoxLayout *>(layout());
    // Short of height the bar and the conversation list give way together (the bar's song
    // card scrolls), two parts of it to one of the list, rather than the list alone shrinking
    // to a single row; with height to spare the bar stops at the height it asks for.
    bar->setSizePolicy(bar->sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
    // Goes right below the list and above the buttons; the 2 is its stretch against the list's 1.
    v->insertWidget(v->indexOf(m_list) + 1, bar, 2);
}

void SidebarPanel::setDjShowsTooltip(const QString &tip)
{
    m_dj->setToolTip(tip);
}

void SidebarPanel::setEntries(const QList<SidebarEntry> &entries)
{
    // The model takes the whole list; the view doesn't pick out single changes.
    m_list->sidebarModel()->setEntries(entries);
}

void SidebarPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The list's viewport doesn't fill its own background, so this colour is also what shows
    // behind the conversations.
    p.fillRect(rect(), m_colours.panel());
}
