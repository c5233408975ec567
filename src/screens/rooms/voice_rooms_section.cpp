/*
 * Lists the voice rooms as self-painted buttons and turns a tap into joining or leaving, and a
 * long press into a menu. The section rebuilds its rows when the service signals a change, but
 * only if they differ from those it last built. A row's text, height and painting come from the
 * same measuring helpers, so their numbers have to agree. Joining and the menu's actions run as
 * coroutines that hold a QPointer to the section, since it may be gone when the service answers.
 * Results leave through noticeRequested and the m_onJoined callback.
 */
#include "screens/rooms/voice_rooms_section.h"

#include "screens/people/flow_layout.h"
#include "screens/rooms/room_dialogs.h"
#include "services/web/voice_room_service.h"
#include "ui/theme.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// These are used for measuring and for painting alike, so that name, badges and signs keep their
// places relative to each other.
constexpr int kSide = 8;       // the row's inner margin
constexpr int kLead = 30;      // where the name starts
constexpr int kMinHead = 38;   // a row's head at one line of name
constexpr int kNameChars = 200; // longer names are cut before they are laid out

// The weight changes the width of the text. Whoever measures a name must pass the same bold as
// paintEvent() does, or the broken and elided lines would not fit.
QFont nameFont(const QFont &base, bool bold)
{
    QFont f = base;
    f.setPointSizeF(9.5);
    f.setBold(bold);
    return f;
}

QFont smallFont(const QFont &base)
{
    QFont f = base;
    f.setPointSizeF(7.5);
    f.setBold(true);
    return f;
}

// At most two lines: the first broken at a blank where one fits, the second elided.
QString twoLines(QString text, const QFontMetrics &fm, int width)
{
    text = text.left(kNameChars);
    // Keeps the search below meaningful when a very narrow row leaves zero or less for the name.
    width = std::max(width, 10);
    // A name that fits comes back without a line break; headHeight() counts the lines by looking
    // for one.
    if (fm.horizontalAdvance(text) <= width)
        return text;
    // Halving search for the longest beginning that fits. With 10 characters of which 6 fit, mid
    // runs through 5, 8, 6 and 7, and lo ends at 6.
    qsizetype lo = 0, hi = text.size();
    while (lo < hi) {
        // Rounded up on purpose: with lo 6 and hi 7, rounding down would give 6 again and the loop
        // would never end.
        const qsizetype mid = (lo + hi + 1) / 2;
        if (fm.horizontalAdvance(text.left(mid)) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    // At least one character goes on the first line, even if it is wider than the row allows.
    qsizetype cut = std::max<qsizetype>(lo, 1);
    // The search starts at the character after the last one that fits. If "Sala de" fits from
    // "Sala de juegos", cut is 7, the blank at 7 is found and "de" stays on the first line.
    const qsizetype blank = text.lastIndexOf(u' ', cut);
    // With no blank, or one only at the very start, the word itself is broken at cut.
    if (blank > 0)
        cut = blank;
    // Trimming drops the blank at the break from the start of the second line.
    return text.left(cut).trimmed() + u'\n' +
           fm.elidedText(text.mid(cut).trimmed(), Qt::ElideRight, width);
}

QString liveText()
{
    return QStringLiteral("EN VIVO");
}

QString countText(int count)
{
    return QStringLiteral("👥 %1").arg(count);
}

// The colour emoji font's glyphs are pictures, decoded again on every measure: the sign before
// the count is measured once per font, the digits each time.
int countWidth(const QFont &font, int count)
{
    static QHash<QString, int> signWidths;
    const QString key = font.key();
    auto found = signWidths.constFind(key);
    if (found == signWidths.constEnd()) {
        // Keeps the table small when fonts keep changing: at eight entries it starts afresh.
        if (signWidths.size() >= 8)
            signWidths.clear();
        // The sign's share is what remains of "👥 0" without its digit. If these measure 24 and 6,
        // the sign takes 18, and a count whose digits measure 12 comes to 30.
        found = signWidths.insert(key, QFontMetrics(font).horizontalAdvance(countText(0)) -
                                           QFontMetrics(font).horizontalAdvance(u'0'));
    }
    return *found + QFontMetrics(font).horizontalAdvance(QString::number(count));
}

} // namespace

// The row is copied and never changes afterwards: a changed room gets a new button from rebuild().
VoiceRoomRowButton::VoiceRoomRowButton(const VoiceRoomRows::Row &row, const ChatColours &colours,
                                       QWidget *parent)
    : QAbstractButton(parent)
    , m_row(row)
    , m_colours(colours)
{
    setObjectName(QStringLiteral("voiceRoomRow"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The row is painted, so a screen reader has only this text to go by. A locked live room with
    // three people reads as its name followed by ", con contraseña, en vivo, 3 participantes".
    QString name = row.name;
    if (row.locked)
        name += QStringLiteral(", con contraseña");
    if (row.live)
        name += QStringLiteral(", en vivo");
    name += row.count == 1 ? QStringLiteral(", 1 participante")
                           : QStringLiteral(", %1 participantes").arg(row.count);
    setAccessibleName(name);
    setAccessibleDescription(row.active ? QStringLiteral("Estás dentro: pulsa para salir")
                                        : QStringLiteral("Pulsa para entrar; mantén pulsado "
                                                         "para más opciones"));
    setToolTip(row.active ? QStringLiteral("Salir de la sala") : QStringLiteral("Entrar"));

    // Started by a left press and stopped by the release, so it only fires if the button is held
    // for the whole interval.
    m_longPress.setSingleShot(true);
    m_longPress.setInterval(kLongPressMs);
    connect(&m_longPress, &QTimer::timeout, this, [this] {
        // Not down any more: the release that follows is no tap.
        setDown(false);
        Q_EMIT longPressed();
    });

    // m_badges stays null for a row without badges, and the height and resize code test for that.
    if (!row.badges.isEmpty()) {
        m_badges = new QWidget(this);
        auto *flow = new FlowLayout(4, 4, m_badges);
        for (const VoiceRoomRows::Badge &b : row.badges) {
            auto *label = new QLabel(b.text.left(kNameChars), m_badges);
            label->setObjectName(QStringLiteral("voiceRoomBadge"));
            label->setToolTip(b.tooltip);
            label->setAccessibleName(b.tooltip);
            // The plain tint follows the theme's text colour; the streamer and hand badges replace
            // it with fixed colours.
            QColor tint = ChatColours::withAlpha(colours.text, 0.08);
            if (b.tint == VoiceRoomRows::Badge::Tint::streamer)
                tint = ChatColours::withAlpha(QColor(0xE5, 0x39, 0x35), 0.22);
            else if (b.tint == VoiceRoomRows::Badge::Tint::hand)
                tint = ChatColours::withAlpha(QColor(0xFF, 0xB3, 0x00), 0.28);
            // HexArgb keeps the alpha of the tint. The plain name() would lose it and paint a
            // solid colour.
            label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2;"
                                                " border-radius: 8px; padding: 1px 6px;"
                                                " font-size: 8pt; }")
                                     .arg(colours.text.name(), tint.name(QColor::HexArgb)));
            flow->addWidget(label);
        }
    }
}

// Adds up what paintEvent() draws from the right edge, plus 6 px of space before the name. With a
// count 30 px wide this is 22 + 6 + 30 + 6 = 64, and 82 with the lock. A change to the steps there
// has to be made here too.
int VoiceRoomRowButton::trailingWidth() const
{
    // The enter or hang-up sign, the count, the lock, the live badge.
    if (m_trailing < 0) {
        // A negative m_trailing means not measured yet; changeEvent() sets it back to that.
        const QFont small = smallFont(font());
        m_trailing = 22 + 6 + countWidth(small, m_row.count) + 6;
        if (m_row.locked)
            m_trailing += 18;
        if (m_row.live)
            m_trailing += QFontMetrics(small).horizontalAdvance(liveText()) + 12 + 6;
    }
    return m_trailing;
}

// Only left edge and width matter here; the height is 0 until the painter sets it. A row of 240 px
// with 82 px of signs leaves 240 - 30 - 8 - 82 = 120 px, and never less than 10.
QRect VoiceRoomRowButton::nameRect(int width) const
{
    return QRect(kLead, 0, std::max(10, width - kLead - kSide - trailingWidth()), 0);
}

// Breaking a name means many text measurements, so the results for the last few widths are kept.
QString VoiceRoomRowButton::shownName(int width) const
{
    // A few widths are asked in turn (the hint's, the layout's, the window's).
    for (const auto &[w, text] : std::as_const(m_shown)) {
        if (w == width)
            return text;
    }
    // Holds four widths at most; the one added first makes room.
    if (m_shown.size() >= 4)
        m_shown.removeFirst();
    m_shown.append({width, twoLines(m_row.name, QFontMetrics(nameFont(font(), m_row.active)),
                                    nameRect(width).width())});
    return m_shown.constLast().second;
}

// Both stored measurements were made with the old font and would misplace the name and the signs.
void VoiceRoomRowButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_trailing = -1;
        m_shown.clear();
    }
}

// With a line spacing of 15 px one line needs 29 and gets the minimum of 38, while two lines take
// 44.
int VoiceRoomRowButton::headHeight(int width) const
{
    const QFontMetrics fm(nameFont(font(), m_row.active));
    const int lines = shownName(width).contains(u'\n') ? 2 : 1;
    return std::max(kMinHead, lines * fm.lineSpacing() + 14);
}

// The badges go under the head with 6 px of space below them. Their width must be the one
// resizeEvent() gives them, or they would wrap into more lines than there is room for.
int VoiceRoomRowButton::heightForWidth(int width) const
{
    int h = headHeight(width);
    if (m_badges)
        h += m_badges->layout()->heightForWidth(width - kLead - kSide) + 6;
    return h;
}

QSize VoiceRoomRowButton::sizeHint() const
{
    // A row that has no real width yet is measured at 180 px, so that its name isn't broken into
    // slivers.
    const int w = std::max(width(), 180);
    return {w, heightForWidth(w)};
}

// The row has no layout of its own, so the badges are placed by hand.
void VoiceRoomRowButton::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    if (m_badges) {
        const int w = width() - kLead - kSide;
        m_badges->setGeometry(kLead, headHeight(width()), w,
                              m_badges->layout()->heightForWidth(w));
    }
}

// The base class marks the button as down first. Other mouse buttons don't start the timer.
void VoiceRoomRowButton::mousePressEvent(QMouseEvent *event)
{
    QAbstractButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        m_longPress.start();
}

// The timer is stopped before the base class turns the release into a click. If it has already
// fired, the button is no longer down and no click follows, so one press gives a tap or a long
// press, never both.
void VoiceRoomRowButton::mouseReleaseEvent(QMouseEvent *event)
{
    m_longPress.stop();
    QAbstractButton::mouseReleaseEvent(event);
}

// A right click or the menu key does the same as a long press. Accepting the event keeps it from
// going on to the parent widgets.
void VoiceRoomRowButton::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    Q_EMIT longPressed();
}

void VoiceRoomRowButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect box = rect().adjusted(4, 1, -4, -1);
    QColor bg = Qt::transparent;
    // The room the user is in keeps its accent background even under the mouse.
    if (m_row.active)
        bg = ChatColours::withAlpha(m_colours.accent, 0.16);
    else if (underMouse() || isDown())
        bg = ChatColours::withAlpha(m_colours.text, 0.06);
    // The outline doubles as the focus mark, as the button draws nothing from the style.
    p.setPen(hasFocus() ? QPen(ChatColours::withAlpha(m_colours.accent, 0.8), 1.5) : Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);

    const int head = headHeight(width());
    const QRect headRect(0, 0, width(), head);
    QFont iconFont = font();
    iconFont.setPointSizeF(11);
    p.setFont(iconFont);
    p.setPen(m_colours.textSecondary);
    p.drawText(QRect(kSide + 2, 0, kLead - kSide - 2, head), Qt::AlignCenter,
               m_row.stream ? QStringLiteral("📡") : QStringLiteral("🎚"));

    // nameRect() gives only the horizontal part; the height of the head is added so the text
    // centres in it.
    QRect name = nameRect(width());
    name.setTop(0);
    name.setHeight(head);
    p.setFont(nameFont(font(), m_row.active));
    p.setPen(m_colours.text);
    p.drawText(name, Qt::AlignVCenter | Qt::AlignLeft, shownName(width()));

    // From here x moves left from the right edge, one sign at a time. At 240 px with a count of 30
    // px it goes 210, 174 and, with the lock, 156; the name ends at 150.
    int x = width() - kSide - 22;
    p.setFont(iconFont);
    p.setPen(m_row.active ? QColor(0xE5, 0x39, 0x35) : m_colours.textSecondary);
    p.drawText(QRect(x, 0, 22, head), Qt::AlignCenter,
               m_row.active ? QStringLiteral("📴") : QStringLiteral("➜"));
    const QFont small = smallFont(font());
    const QFontMetrics sm(small);
    const int countW = countWidth(small, m_row.count);
    x -= 6 + countW;
    p.setFont(small);
    p.setPen(m_colours.textSecondary);
    p.drawText(QRect(x, 0, countW, head), Qt::AlignCenter, countText(m_row.count));
    if (m_row.locked) {
        x -= 18;
        p.drawText(QRect(x, 0, 18, head), Qt::AlignCenter, QStringLiteral("🔒"));
    }
    if (m_row.live) {
        const int w = sm.horizontalAdvance(liveText()) + 12;
        x -= 6 + w;
        // The pill is 16 px high around the middle of the head: in a head of 38 px the centre is
        // 18, so it starts at 10.
        const QRect pill(x, headRect.center().y() - 8, w, 16);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xE5, 0x39, 0x35));
        p.drawRoundedRect(pill, 8, 8);
        p.setPen(Qt::white);
        p.drawText(pill, Qt::AlignCenter, liveText());
    }
}

VoiceRoomsSection::VoiceRoomsSection(VoiceRoomService &service, QWidget *parent)
    : QWidget(parent)
    , m_service(service)
    , m_title(new QToolButton(this))
    , m_createVoice(new QToolButton(this))
    , m_createStream(new QToolButton(this))
    , m_toggle(new QToolButton(this))
    , m_empty(new QLabel(QStringLiteral("Sin salas todavía. Crea una con los botones +"), this))
    , m_list(new QWidget(this))
    , m_listLayout(new QVBoxLayout(m_list))
{
    setObjectName(QStringLiteral("voiceRoomsSection"));
    setAccessibleName(QStringLiteral("Canales de voz"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 4, 0, 4);
    v->setSpacing(2);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(8, 0, 4, 0);
    header->setSpacing(0);
    m_title->setText(QStringLiteral("CANALES DE VOZ"));
    m_title->setAccessibleName(QStringLiteral("CANALES DE VOZ"));
    m_title->setToolTip(QStringLiteral("Mostrar u ocultar las salas de voz"));
    m_createVoice->setText(QStringLiteral("+🎙"));
    m_createVoice->setToolTip(QStringLiteral("Crear sala de voz"));
    m_createStream->setText(QStringLiteral("+📡"));
    m_createStream->setToolTip(QStringLiteral("Crear stream"));
    m_toggle->setToolTip(QStringLiteral("Mostrar u ocultar las salas de voz"));
    for (QToolButton *b : {m_title, m_createVoice, m_createStream, m_toggle}) {
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        // The other three show only signs, so their tooltip serves as the spoken name.
        if (b != m_title)
            b->setAccessibleName(b->toolTip());
    }
    QFont tf = m_title->font();
    tf.setPointSizeF(8.5);
    tf.setBold(true);
    tf.setCapitalization(QFont::AllUppercase);
    tf.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    m_title->setFont(tf);
    m_title->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    header->addWidget(m_title);
    header->addStretch(1);
    header->addWidget(m_createVoice);
    header->addWidget(m_createStream);
    header->addWidget(m_toggle);
    v->addLayout(header);
    QFont ef = m_empty->font();
    ef.setItalic(true);
    ef.setPointSizeF(8.5);
    m_empty->setFont(ef);
    m_empty->setWordWrap(true);
    m_empty->setContentsMargins(14, 2, 10, 4);
    v->addWidget(m_empty);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(2);
    v->addWidget(m_list);

    connect(m_title, &QToolButton::clicked, this, [this] { setExpanded(!m_expanded); });
    connect(m_toggle, &QToolButton::clicked, this, [this] { setExpanded(!m_expanded); });
    connect(m_createVoice, &QToolButton::clicked, this,
            [this] { openCreateDialog(QStringLiteral("voz")); });
    connect(m_createStream, &QToolButton::clicked, this,
            [this] { openCreateDialog(QStringLiteral("stream")); });
    // Every change in the service comes in here; rebuild() sorts out those that alter nothing on
    // show.
    connect(&m_service, &VoiceRoomService::changed, this, &VoiceRoomsSection::rebuild);
    applyHeaderColours();
    rebuild();
}

// Rows copy their colours when they are made. The rooms are the same as before, so m_built has to
// be cleared or rebuild() would return early.
void VoiceRoomsSection::setColours(const ChatColours &colours)
{
    m_colours = colours;
    applyHeaderColours();
    m_built = false;
    rebuild();
}

// Also sets the arrow, which is why setExpanded() calls it though no colour changes.
void VoiceRoomsSection::applyHeaderColours()
{
    const QString css = QStringLiteral("QToolButton { color: %1; border: none; padding: 3px 5px;"
                                       " background: transparent; }"
                                       "QToolButton:hover { background: %2; border-radius: 6px; }")
                            .arg(m_colours.textSecondary.name(),
                                 ChatColours::withAlpha(m_colours.text, 0.08).name(QColor::HexArgb)) +
                        UiTheme::focusRing(QStringLiteral("QToolButton"), m_colours.text);
    for (QToolButton *b : {m_title, m_createVoice, m_createStream, m_toggle})
        b->setStyleSheet(css);
    m_empty->setStyleSheet(QStringLiteral("color: %1;").arg(m_colours.textSecondary.name()));
    m_toggle->setText(m_expanded ? QStringLiteral("▾") : QStringLiteral("▸"));
}

void VoiceRoomsSection::setExpanded(bool on)
{
    if (m_expanded == on)
        return;
    m_expanded = on;
    applyHeaderColours();
    // The rooms have not changed, only whether they are shown, so the comparison in rebuild() has
    // to be bypassed.
    m_built = false;
    rebuild();
}

// The children of m_list are the only record of the buttons, so there is no second list to keep in
// step.
QList<VoiceRoomRowButton *> VoiceRoomsSection::rowButtons() const
{
    return m_list->findChildren<VoiceRoomRowButton *>(Qt::FindDirectChildrenOnly);
}

// Null when the section is collapsed, since it has no rows then, or when the room is gone.
VoiceRoomRowButton *VoiceRoomsSection::rowButton(const QString &roomId) const
{
    for (VoiceRoomRowButton *b : rowButtons()) {
        if (b->row().id == roomId)
            return b;
    }
    return nullptr;
}

// Throws all rows away and makes new ones when anything differs. The focus is remembered by room
// id, because the buttons themselves don't survive.
void VoiceRoomsSection::rebuild()
{
    QList<VoiceRoomRows::Row> rows;
    for (const VoiceRoom &room : m_service.rooms())
        rows.append(VoiceRoomRows::rowFor(room, m_service.currentRoom()));
    // The poll brings the same list every few seconds: the rows (and the focus) stay.
    if (m_built && rows == m_rows)
        return;
    m_built = true;
    m_rows = rows;
    // Has to be read before the rows are deleted. The cast relies on the row buttons being the
    // only things in m_list that take the focus; the badges are plain labels.
    const bool hadFocus = m_list->isAncestorOf(focusWidget());
    const QString focusedId =
        hadFocus ? static_cast<VoiceRoomRowButton *>(focusWidget())->row().id : QString();
    // Deleting a button also takes it out of m_listLayout and ends its connections.
    for (VoiceRoomRowButton *b : rowButtons())
        delete b;
    // The hint is for an open but empty section; a collapsed one shows neither hint nor list.
    m_empty->setVisible(m_expanded && rows.isEmpty());
    // The rows go in while the list is hidden and show with it at once: a row shown into a
    // visible list lays all the others out again.
    m_list->hide();
    VoiceRoomRowButton *refocus = nullptr;
    if (m_expanded) {
        for (const VoiceRoomRows::Row &row : rows) {
            auto *b = new VoiceRoomRowButton(row, m_colours, m_list);
            m_listLayout->addWidget(b);
            // The handlers keep the id and not the room, so a tap looks up the room as it is at
            // that moment.
            const QString id = row.id;
            connect(b, &QAbstractButton::clicked, this, [this, id] { activate(id); });
            connect(b, &VoiceRoomRowButton::longPressed, this, [this, id] { openSheet(id); });
            if (id == focusedId)
                refocus = b;
        }
    }
    m_list->setVisible(m_expanded && !rows.isEmpty());
    // After the list is visible again, as a hidden widget can't take the keyboard focus. If the
    // room has gone, the focus is not restored.
    if (refocus)
        refocus->setFocus();
    // The number of rows, and with it the height, may have changed: the layout around the section
    // is told, then anyone listening.
    updateGeometry();
    Q_EMIT heightChanged();
}

// A layout answers -1 when nothing in it depends on the width; its normal height is used then.
int VoiceRoomsSection::heightForWidth(int width) const
{
    const int h = layout()->heightForWidth(width);
    return h >= 0 ? h : layout()->sizeHint().height();
}

// The room may have vanished since the row was made, and without a nick there is no one to join or
// leave as; both cases do nothing.
void VoiceRoomsSection::activate(const QString &roomId)
{
    const std::optional<VoiceRoom> room = m_service.room(roomId);
    if (!room || m_ownNick.isEmpty())
        return;
    // Tapping the room the user is in leaves it, as the row's tooltip says.
    if (m_service.currentRoom() == roomId) {
        m_service.leave(m_ownNick);
        return;
    }
    runJoin(*room);
}

// The room is taken by value so it lives in the coroutine and survives a rebuild of the list
// during the wait.
QCoro::Task<> VoiceRoomsSection::runJoin(VoiceRoom room)
{
    QPointer<VoiceRoomsSection> self(this);
    // Holds the QPointer and not this. If the section is gone when a password is needed, the
    // prompt gets a null parent and answers with nothing.
    VoiceRoomRows::PasswordAsk ask = [self](const VoiceRoom &r, bool refused) {
        return RoomPasswordPrompt::ask(QPointer<QWidget>(self.data()), r.name, refused);
    };
    QCoro::Task<VoiceRoomRows::JoinOutcome> joining =
        VoiceRoomRows::join(m_service, room, m_ownNick, ask);
    const VoiceRoomRows::JoinOutcome outcome = co_await std::move(joining);
    if (!self)
        co_return;
    // No role means the room was not joined. An empty message ends the attempt without a notice.
    if (!outcome.role) {
        if (!outcome.message.isEmpty())
            Q_EMIT noticeRequested(outcome.message);
        co_return;
    }
    // The last argument is false for a room that already existed; openCreateDialog() passes true
    // for a new one.
    if (m_onJoined)
        m_onJoined(room, *outcome.role, false);
}

// Returns the menu it has opened, or null when the room is gone or there is nothing to offer.
QMenu *VoiceRoomsSection::openSheet(const QString &roomId)
{
    const std::optional<VoiceRoom> room = m_service.room(roomId);
    if (!room)
        return nullptr;
    const QList<VoiceRoomRows::SheetEntry> entries = VoiceRoomRows::sheetFor(*room, m_ownNick);
    if (entries.isEmpty())
        return nullptr;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("voiceRoomSheet"));
    menu->setAccessibleName(QStringLiteral("Opciones de la sala"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const VoiceRoomRows::SheetEntry &e : entries) {
        QAction *a = menu->addAction(e.text);
        a->setData(int(e.action));
        // The action works on a copy of the room, so it still has its data if the list changes
        // while the menu is open.
        const VoiceRoom r = *room;
        const VoiceRoomRows::SheetAction action = e.action;
        connect(a, &QAction::triggered, this, [this, action, r] { runSheetAction(action, r); });
    }
    // Menu actions and entries were added in the same order, so the last of one belongs to the
    // last of the other. The check for an empty list above makes both calls valid.
    if (QAction *last = menu->actions().constLast();
        entries.constLast().action == VoiceRoomRows::SheetAction::remove) {
        // Deleting is the dangerous entry: red, and bold as the menu's marked entry.
        QFont f = last->font();
        f.setBold(true);
        last->setFont(f);
        // The default mark is what the style sheet selects by, so the red reaches this entry and
        // no other.
        menu->setDefaultAction(last);
        menu->setStyleSheet(QStringLiteral("QMenu::item:default { color: #D32F2F; }"
                                           "QMenu::item:default:selected { color: white;"
                                           " background: #D32F2F; }"));
    }
    const VoiceRoomRowButton *row = rowButton(roomId);
    // Opens at the lower edge of the row, a third of the way in: (80, 38) in a row of 240 by 38.
    // Without a row it opens at the mouse. popup() returns at once, so the caller gets the menu
    // while it is open.
    menu->popup(row ? row->mapToGlobal(QPoint(row->width() / 3, row->height()))
                    : QCursor::pos());
    return menu;
}

// Runs one menu entry. Each branch makes a single request to the service, except entering, which
// runJoin() handles together with its notices.
QCoro::Task<> VoiceRoomsSection::runSheetAction(VoiceRoomRows::SheetAction action, VoiceRoom room)
{
    using A = VoiceRoomRows::SheetAction;
    QPointer<VoiceRoomsSection> self(this);
    const QString nick = m_ownNick;
    if (action == A::enter) {
        QCoro::Task<> joining = runJoin(room);
        co_await std::move(joining);
        co_return;
    }
    if (action == A::remove) {
        QCoro::Task<bool> removing = m_service.deleteRoom(room.id, nick);
        const bool removed = co_await std::move(removing);
        // Deleting reports success and failure alike; a change of role below only speaks up when
        // it fails.
        if (self)
            Q_EMIT noticeRequested(removed ? QStringLiteral("Sala eliminada")
                                           : QStringLiteral("No se pudo eliminar"));
        co_return;
    }
    // Whatever is neither entering nor removing ends here, with true for promote and false for the
    // rest. A new kind of action needs its own branch above. The user's nick goes in twice, as the
    // change is made by and for the same person.
    QCoro::Task<std::optional<QString>> changing =
        m_service.setRole(action == A::promote, nick, room.id, nick);
    const std::optional<QString> role = co_await std::move(changing);
    if (self && !role)
        Q_EMIT noticeRequested(QStringLiteral("No se pudo cambiar el rol"));
}

void VoiceRoomsSection::openCreateDialog(const QString &mode)
{
    auto *dialog = new CreateVoiceRoomDialog(m_service, mode, m_ownNick, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog emits this just before it closes. The mode passed in is the one the room was
    // created with, which may differ from the mode the dialog was opened in.
    connect(dialog, &CreateVoiceRoomDialog::finishedCreating, this,
            [this](const std::optional<VoiceRoom> &room, const QString &mode,
                   const QString &name) {
                // The reason is read from the service right here, with a general text to fall back
                // on.
                if (!room) {
                    Q_EMIT noticeRequested(VoiceRoomRows::failureText(
                        m_service.error(), QStringLiteral("No se pudo crear la sala")));
                    return;
                }
                Q_EMIT noticeRequested(QStringLiteral("Sala \"%1\" creada").arg(name));
                // The callback is optional. The creator of a stream enters as "streamer", of any
                // other room as "voice".
                if (m_onJoined)
                    m_onJoined(*room,
                               mode == QLatin1String("stream") ? QStringLiteral("streamer")
                                                               : QStringLiteral("voice"),
                               true);
            });
    dialog->open();
}
