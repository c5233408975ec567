/*
 * Shows a channel's members as a searchable list under a coloured header. The owner hands over
 * rows and a context through setMembers(); the panel stores the rows in the model and the context
 * in the delegate, which paints from both. Clicks go the other way: the event filter notes where
 * the button was released, and the list's click handler compares that point with the same
 * rectangles the delegate paints, then emits a signal. The panel doesn't filter rows itself but
 * reports the search text. Measuring and painting share layoutNameLine(), kissRect() and
 * badgeFor(), so a change of geometry has to be made there.
 */
#include "member_panel.h"

#include "ui/avatar_tile.h"
#include "ui/theme.h"

#include "screens/chat/chat_widgets.h"
#include "screens/composer/composer_icons.h"
#include "screens/people/role_image_cache.h"
#include "state/messages/nick_label.h"
#include "state/messages/role_badges.h"
#include "state/people/member_row_values.h"
#include "state/people/role_icons.h"

#include <algorithm>
#include <cmath>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Used for the painted words, their measured width, the tooltip and the accessible text, so these
// agree.
const QString kConferenceText = QStringLiteral("En videoconferencia");

QString badgeFor(const MemberListEntry &e, const RoleBadges &badges = RoleBadges())
{
    // A robot's badge wins over its sign. "~" and "&" share the owner's badge, and a member
    // without a known sign gets an empty text, for which callers reserve no width. The result may
    // also be the address of an image, which paint() handles.
    if (e.isRobot)
        return badges.robot;
    if (e.roleSign == QLatin1String("~"))
        return badges.owner;
    if (e.roleSign == QLatin1String("&"))
        return badges.owner;
    if (e.roleSign == QLatin1String("!"))
        return badges.admin;
    if (e.roleSign == QLatin1String("@"))
        return badges.op;
    if (e.roleSign == QLatin1String("%"))
        return badges.halfOp;
    if (e.roleSign == QLatin1String("+"))
        return badges.voice;
    return {};
}

constexpr int kButtonSize = 24;
constexpr int kAvatarSize = 32;

// The kiss and buzz buttons sit left of the role badge.
QRect kissRect(const QRect &row, const MemberListEntry &e, const MemberRowContext &context)
{
    // A null rectangle means the row has no buttons: for headers, and where showsKissAndBuzz()
    // says no. Painting, layout and click handling all rely on this.
    if (e.kind != MemberListEntry::Kind::member ||
        !MemberRowValues::showsKissAndBuzz(e.text, context.ownNick))
        return {};
    const int badgeWidth = badgeFor(e, context.roleIcons).isEmpty() ? 0 : 22;
    // In a row whose right() is 259, a badge gives right = 259 - 10 - 22 - 2 = 225, so the kiss
    // button starts at 177 and the buzz button at 201. Without a badge both move 22 pixels to the
    // right.
    const int right = row.right() - 10 - badgeWidth - 2;
    return QRect(right - 2 * kButtonSize, row.center().y() - kButtonSize / 2, kButtonSize,
                 kButtonSize);
}

QRect buzzRect(const QRect &row, const MemberListEntry &e, const MemberRowContext &context)
{
    // Derived from the kiss button, so both appear and vanish together and stand side by side with
    // no gap.
    const QRect kiss = kissRect(row, e, context);
    return kiss.isNull() ? QRect() : kiss.translated(kButtonSize, 0);
}

} // namespace

QString shownBadgeWord(const QString &word, const QFontMetrics &metrics, int room)
{
    const QString shown = metrics.elidedText(word, Qt::ElideRight, room);
    // An ellipsis after one or two letters names no role.
    constexpr qsizetype kLeastLetters = 3;
    // The size less one is the number of letters left before the ellipsis. "Mo…" has two and is
    // dropped, "Mod…" has three and stays. The minimum with word.size() sets a lower bar for words
    // shorter than three letters.
    if (shown != word && shown.size() - 1 < std::min(kLeastLetters, word.size()))
        return {};
    return shown;
}

QVariant MemberListModel::data(const QModelIndex &index, int role) const
{
    // entry() gives null for a row outside the list, including the -1 of an invalid index.
    const MemberListEntry *e = entry(index.row());
    if (!e)
        return {};
    if (role == Qt::DisplayRole)
        return e->text;
    if (role == Qt::AccessibleTextRole) {
        // What the row shows: the nick, then its badges.
        QStringList words{e->text};
        if (e->kind == MemberListEntry::Kind::member) {
            // The full words are read out here, even where the painted row cuts them or leaves
            // them out for lack of room.
            for (const MemberBadge &b : memberBadges(e->text, e->roleSign, e->isRobot, e->isDj))
                words.append(b.word);
            // inConference is a callback that may be unset, so it is tested before it is called.
            if (inConference && inConference(e->text))
                words.append(kConferenceText);
        }
        return words.join(QStringLiteral(", "));
    }
    if (role == Qt::ToolTipRole && e->kind == MemberListEntry::Kind::member && inConference &&
        inConference(e->text))
        return kConferenceText;
    // Lets a reader of the model tell section headers from members without going to entry().
    if (role == Qt::UserRole)
        return e->kind == MemberListEntry::Kind::header;
    return {};
}

// Paints headers and members, and lays out a member's name line both for paint() and for the
// panel's queries. It holds no row data: rows come from the model by number, everything else from
// the three public fields the panel fills in.
class MemberDelegate : public QStyledItemDelegate
{
public:
    MemberDelegate(MemberListModel *model, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_model(model)
    {}

    ChatColours colours;
    // Replaced by setMembers(). The panel also reads it when it tests clicks, so that buttons are
    // hit where they were painted.
    MemberRowContext context;
    // Not owned and null until setRoleImages(); an image badge then shows "?".
    RoleImageCache *images = nullptr;

    static QFont wordFont(QFont f)
    {
        f.setPointSizeF(9);
        f.setBold(true);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
        return f;
    }
    // Used to measure the mode signs. paint() builds the same font by hand when it draws them, so
    // a change has to be made in both places.
    static QFont signsFont(QFont f)
    {
        f.setPointSizeF(8);
        f.setBold(true);
        return f;
    }

    // Where the pieces of a member's name line go in row `r`, from `x` on: the headphones,
    // the nick, the conference's camera and words, the badge words, then the aura, gender and
    // mode signs, all ending before the kiss and buzz buttons and the role icon. The nick comes
    // first: the words take only the room it leaves, and are cut or left out before it is;
    // the conference's words likewise, its camera stays.
    MemberNameLine layoutNameLine(const QRect &r, const MemberListEntry &e, const QFont &f, int x,
                            bool aura, bool gender) const
    {
        MemberNameLine line;
        QFont bf = f;
        bf.setBold(false);
        const int badgeWidth = badgeFor(e, context.roleIcons).isEmpty() ? 0 : 22;
        const int buttonsWidth = kissRect(r, e, context).isNull() ? 0 : 2 * kButtonSize;
        // The right edge for everything on the name line. With right() at 259, a badge of 22 and
        // both buttons (48), it is 259 - 10 - 22 - 48 - 4 = 175.
        line.limit = r.right() - 10 - badgeWidth - buttonsWidth - 4;
        if (e.isDj && !e.isRobot) {
            QFont hf = bf;
            hf.setPointSizeF(12);
            line.headphones = true;
            // The headphones push the nick to the right, so they take their width from the nick's
            // room, not from what follows it.
            x += QFontMetrics(hf).horizontalAdvance(QStringLiteral("🎧")) + 4;
        }
        line.nickX = x;
        // What follows the words: a space, the aura, the gender badge and the mode signs.
        int trailing = 6 + (aura ? 22 : 0) + (gender ? 26 : 0);
        // Rounded up and given 2 spare pixels, so the last sign is not cut by a fraction.
        if (!e.allSigns.isEmpty())
            trailing += int(std::ceil(QFontMetricsF(signsFont(bf)).horizontalAdvance(e.allSigns))) + 2;
        const QList<MemberBadge> words = memberBadges(e.text, e.roleSign, e.isRobot, e.isDj);
        const QFontMetrics wm(wordFont(bf));
        int wordsWidth = 0;
        // Per badge: 6 pixels before the box, the word, and 10 pixels of padding inside the box,
        // the same numbers the loop below uses.
        for (const MemberBadge &b : words)
            wordsWidth += 6 + wm.horizontalAdvance(b.word) + 10;
        const bool conference = context.inConference && context.inConference(e.text);
        QFont cf = bf;
        cf.setPointSizeF(8);
        const QFontMetrics fm(f);
        // Laid out in fractions of a pixel: the whole width, so a name that fits is not cut.
        const int nickWidth = int(std::ceil(QFontMetricsF(f).horizontalAdvance(e.text)));
        // What the nick, the conference marks and the badge words share between them, once the
        // signs at the end have their place.
        const int roomBeside = line.limit - x - trailing;
        const int cameraWidth = 4 + 14;
        const int conferenceTextWidth = 3 + QFontMetrics(cf).horizontalAdvance(kConferenceText);
        // The conference words are shown whole or not at all, and only if the entire nick fits
        // beside them. With 200 pixels of room, 18 for the camera and 90 for the words, 92 remain:
        // a nick of 80 allows the words, one of 100 leaves just the camera.
        const bool conferenceWords =
            conference && roomBeside - cameraWidth - conferenceTextWidth >= nickWidth;
        const int room = roomBeside - (conference ? cameraWidth : 0) -
                         (conferenceWords ? conferenceTextWidth : 0);
        const int leftForWords = std::max(0, room - nickWidth);
        // Words can claim at most 120 pixels, and never more than the nick leaves over. With room
        // 120, a nick of 70 and words of 56, leftForWords is 50, so the nick keeps all its 70 and
        // the words get cut. A nick of 150 leaves 0 and is shortened to 120. The floor of 20 keeps
        // some of the nick in a very narrow row.
        const int available = std::max(20, room - std::min({wordsWidth, 120, leftForWords}));
        line.nick =
            available >= nickWidth ? e.text : fm.elidedText(e.text, Qt::ElideRight, available);
        // A cut nick keeps within its room (its rounded advance may be a pixel more).
        line.nickWidth = line.nick == e.text
                             ? nickWidth
                             : std::min(fm.horizontalAdvance(line.nick), available);
        x += line.nickWidth;
        // Without a conference cameraX and conferenceTextX are left at their defaults; paint()
        // draws each part only when its position is 0 or more.
        if (conference) {
            x += 4;
            line.cameraX = x;
            x += 14;
            if (conferenceWords) {
                line.conferenceTextX = x + 3;
                x += conferenceTextWidth;
            }
        }
        // Long words end in an ellipsis rather than run into what follows them.
        const int wordsEnd = line.limit - trailing;
        for (const MemberBadge &b : words) {
            const int at = x + 6;
            const int wordRoom = wordsEnd - at - 10;
            // Stops the loop instead of skipping one word. The words laid out are thus always the
            // first ones of memberBadges(), and paint() relies on that when it looks up their
            // colours by the same index.
            if (wordRoom < 14)
                break;
            const QString word = shownBadgeWord(b.word, wm, wordRoom);
            if (word.isEmpty())
                break;
            // Sized to the word as shown, perhaps already cut, plus 5 pixels on either side, and
            // 16 pixels high around the row's middle.
            const QRectF box(at, r.center().y() - 8, wm.horizontalAdvance(word) + 10, 16);
            line.words.append({word, box});
            x = int(box.right());
        }
        line.trailingX = x + 6;
        // trailing already contains the 6 pixels added to trailingX, so they are taken off once.
        // With x at 125 and trailing at 54, trailingX is 131 and end is 179, which is 125 + 54.
        line.end = line.trailingX + trailing - 6;
        return line;
    }

    // The name line of a member row as paint() lays it out in `r`, the list's font `base`.
    MemberNameLine nameLineIn(const QRect &r, const MemberListEntry &e, const QFont &base) const
    {
        // Repeats the style, the font size and the starting x that paint() uses. If one of them
        // changes there, it must change here too, or the positions reported no longer match the
        // painted row.
        const MemberNameStyle style =
            memberNameStyle(e.text, e.roleSign, e.isRobot, false, context.ownNick,
                            context.ownColourIndex, context.ownAura,
                            context.profileLook ? context.profileLook(e.text) : std::nullopt);
        QFont f = base;
        f.setPointSizeF(9.5);
        f.setBold(style.bold);
        const bool gender = MemberRowValues::genderBadge(e.text, context.ownNick,
                                                         context.ownGender, context.profileGender)
                                .has_value();
        const QRect av(r.left() + 10, r.center().y() - kAvatarSize / 2, kAvatarSize, kAvatarSize);
        return layoutNameLine(r, e, f, av.right() + 8, !style.auraEmoji.isEmpty(), gender);
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const MemberListEntry *e = m_model->entry(index.row());
        if (!e)
            return {};
        // Fixed heights, so no text has to be measured to lay out a long list. The 40 pixels hold
        // the 32-pixel avatar and the 24-pixel buttons.
        return {100, e->kind == MemberListEntry::Kind::header ? 26 : 40};
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const MemberListEntry *e = m_model->entry(index.row());
        if (!e)
            return;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect;
        if (e->kind == MemberListEntry::Kind::header) {
            p->fillRect(r, ChatColours::withAlpha(colours.primary, 0.15));
            QFont f = p->font();
            f.setPointSizeF(8.5);
            f.setBold(true);
            p->setFont(f);
            p->setPen(colours.textSecondary);
            p->drawText(r.adjusted(12, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, e->text);
            // Restored before the focus frame is drawn, so the frame gets the painter as the view
            // passed it, without the header's font and pen. The member branch ends in the same
            // order.
            p->restore();
            UiTheme::frameFocusedRow(*p, option);
            return;
        }
        if (option.state & QStyle::State_MouseOver)
            p->fillRect(r, ChatColours::withAlpha(colours.text, 0.05));
        const MemberNameStyle style =
            memberNameStyle(e->text, e->roleSign, e->isRobot, false, context.ownNick,
                            context.ownColourIndex, context.ownAura,
                            context.profileLook ? context.profileLook(e->text) : std::nullopt);
        // Gold for a robot, else the name's colour; the role rings the tile and badges it.
        const QColor colour = e->isRobot ? QColor(0xFFFFD700)
                                         : QColor::fromRgba(style.colour.value_or(
                                               defaultNickColour(e->text)));
        AvatarTileInputs tile;
        tile.nick = e->text;
        tile.size = kAvatarSize;
        tile.robot = e->isRobot;
        tile.rolePrefix = e->roleSign;
        tile.from = colour;
        tile.to = e->isRobot ? QColor(0xFFFFA500) : ChatColours::withAlpha(colour, 0.7);
        tile.border = ChatColours::withAlpha(colour, e->isRobot ? 0.6 : 0.7);
        tile.borderWidth = 1.5;
        tile.shadow = ChatColours::withAlpha(colour, e->isRobot ? 0.5 : 0.4);
        // The role icon names a robot; a person's role is in the header and the badge.
        if (e->isRobot)
            tile.label = context.roleIcons.robot;
        tile.contained = true;
        const QRect av(r.left() + 10, r.center().y() - kAvatarSize / 2, kAvatarSize, kAvatarSize);
        AvatarTile::paintLive(*p, av.topLeft(), tile);
        QFont f = p->font();
        f.setPointSizeF(9.5);
        f.setBold(style.bold);
        p->setFont(f);
        const QFontMetrics fm(f);
        int x = av.right() + 8;
        QString badge = badgeFor(*e, context.roleIcons);
        // A role image: drawn once it came, "?" when it could not be had.
        std::optional<QPixmap> badgeImage;
        if (RoleIcons::isImageAddress(badge)) {
            badgeImage = images ? images->image(badge) : std::nullopt;
            // A blank keeps the badge's place while the picture loads.
            badge = !images || images->failed(badge) ? QStringLiteral("?") : QStringLiteral(" ");
        }
        QFont bf = f;
        bf.setBold(false);
        // Has to come out equal to the width layoutNameLine() works out from badgeFor(). It does
        // for images as well, since an address is replaced by "?" or a blank and never by an empty
        // text.
        const int badgeWidth = badge.isEmpty() ? 0 : 22;
        const QRect kiss = kissRect(r, *e, context);
        const QRect buzz = buzzRect(r, *e, context);
        const std::optional<MemberRowValues::GenderBadge> gender = MemberRowValues::genderBadge(
            e->text, context.ownNick, context.ownGender, context.profileGender);
        const MemberNameLine line = layoutNameLine(r, *e, f, x, !style.auraEmoji.isEmpty(),
                                             gender.has_value());
        // The live DJ's headphones come before the nick; the word badges after it.
        if (line.headphones) {
            QFont hf = bf;
            hf.setPointSizeF(12);
            p->setFont(hf);
            p->setPen(colours.text);
            // The glyph gets exactly the stretch that the layout put between the row's start and
            // the nick.
            p->drawText(QRect(x, r.top(), line.nickX - x, r.height()),
                        Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("🎧"));
            p->setFont(f);
        }
        x = line.nickX;
        const QString &shown = line.nick;
        p->setPen(style.colour ? QColor::fromRgba(*style.colour) : colours.text);
        const int w = fm.horizontalAdvance(shown);
        const std::optional<MemberProfileLook> look =
            context.profileLook ? context.profileLook(e->text) : std::nullopt;
        std::optional<QList<quint32>> published;
        if (look && look->letters) {
            published.emplace();
            // Keeps the low 32 bits and forces full opacity: 0x00FF8800 becomes 0xFFFF8800.
            // Without this, a colour published with no alpha would be invisible.
            for (qint64 c : *look->letters)
                published->append(quint32(c) | 0xFF000000u);
        }
        // Nicks are compared without regard to case. An empty own nick matches nobody.
        const bool self = !context.ownNick.isEmpty() &&
                          e->text.compare(context.ownNick, Qt::CaseInsensitive) == 0;
        const std::optional<QList<quint32>> letters = NickLabel::letterColours(
            e->text, published, self && context.ownLetterColours);
        // The colours belong to positions in the full nick, so a shortened one is drawn in a
        // single colour. The list is indexed by UTF-16 unit and must have an entry for each unit
        // of the nick.
        if (letters && shown == e->text) {
            // Letter by letter, a surrogate pair in its first unit's colour.
            int lx = x;
            for (int j = 0; j < shown.size(); ++j) {
                const int length = shown.at(j).isHighSurrogate() && j + 1 < shown.size() ? 2 : 1;
                const QString piece = shown.mid(j, length);
                p->setPen(QColor::fromRgba(letters->at(j)));
                p->drawText(QRect(lx, r.top(), fm.horizontalAdvance(piece) + 2, r.height()),
                            Qt::AlignVCenter | Qt::AlignLeft, piece);
                // Moves on by the advance alone; the 2 extra pixels in the rectangle above are
                // only slack against clipping and must not spread the letters.
                lx += fm.horizontalAdvance(piece);
                j += length - 1;
            }
        } else {
            // Takes the larger of the rounded advance and the width laid out, as the two can
            // differ by a pixel, which would clip the last letter.
            p->drawText(QRect(x, r.top(), std::max(w, line.nickWidth) + 2, r.height()),
                        Qt::AlignVCenter | Qt::AlignLeft, shown);
        }
        if (line.cameraX >= 0) {
            const QColor green(0x8B, 0xC3, 0x4A);
            p->drawPixmap(line.cameraX, r.center().y() - 7,
                          ComposerIcons::pixmap(ComposerIcons::Glyph::videoCamera, green, 14));
            if (line.conferenceTextX >= 0) {
                QFont cf = bf;
                cf.setPointSizeF(8);
                p->setFont(cf);
                p->setPen(green);
                p->drawText(QRect(line.conferenceTextX, r.top(),
                                  QFontMetrics(cf).horizontalAdvance(kConferenceText) + 2,
                                  r.height()),
                            Qt::AlignVCenter | Qt::AlignLeft, kConferenceText);
                p->setFont(f);
            }
        }
        const QList<MemberBadge> words = memberBadges(e->text, e->roleSign, e->isRobot, e->isDj);
        const QFont wf = wordFont(bf);
        for (qsizetype i = 0; i < line.words.size(); ++i) {
            // words is the full list and line.words its beginning, so index i means the same badge
            // in both. The text comes from line.words because it may have been cut.
            const MemberBadge &b = words.at(i);
            const QColor c = b.primary ? colours.primary : QColor::fromRgba(b.colour);
            const QRectF box = line.words.at(i).second;
            // A wide, faint stroke first makes a soft halo; the thin outline and the fill go on
            // top of it.
            p->setPen(QPen(ChatColours::withAlpha(c, 0.15), 4));
            p->setBrush(Qt::NoBrush);
            p->drawRoundedRect(box, 6, 6);
            p->setPen(QPen(ChatColours::withAlpha(c, 0.8), 1.5));
            p->setBrush(ChatColours::withAlpha(c, 0.25));
            p->drawRoundedRect(box, 6, 6);
            p->setFont(wf);
            p->setPen(c);
            p->drawText(box, Qt::AlignCenter, line.words.at(i).first);
        }
        // Aura, gender and signs follow in this order, advancing x by 22 and 26, the amounts
        // layoutNameLine() put into trailing. A different width here would push the signs into the
        // buttons or leave a hole.
        x = line.trailingX;
        p->setFont(f);
        if (!style.auraEmoji.isEmpty()) {
            p->setFont(bf);
            p->drawText(QRect(x, r.top(), 20, r.height()), Qt::AlignCenter, style.auraEmoji);
            x += 22;
        }
        if (gender) {
            const QColor c = QColor::fromRgba(gender->colour);
            const QRectF pill(x - 2, r.center().y() - 8.5, 22, 17);
            p->setPen(QPen(ChatColours::withAlpha(c, 0.7), 1.2));
            p->setBrush(ChatColours::withAlpha(c, 0.25));
            p->drawRoundedRect(pill, 10, 10);
            QFont gf = bf;
            gf.setPixelSize(13);
            p->setFont(gf);
            p->setPen(c);
            p->drawText(pill, Qt::AlignCenter, gender->symbol);
            x += 26;
        }
        // buzz is null exactly when kiss is, so one test covers both buttons.
        if (!kiss.isNull()) {
            QFont kf = bf;
            kf.setPixelSize(16);
            p->setFont(kf);
            p->setPen(colours.text);
            p->drawText(kiss, Qt::AlignCenter, QStringLiteral("💋"));
            kf.setPixelSize(15);
            p->setFont(kf);
            p->setOpacity(0.7);
            p->setPen(QColor(0x00, 0x96, 0x88));
            p->drawText(buzz, Qt::AlignCenter, QStringLiteral("📳"));
            // Set back so that the badge and signs drawn next are not faded along with the buzz
            // symbol.
            p->setOpacity(1.0);
        }
        if (badgeImage) {
            // A box of 18 pixels centred in the badge's 22: with right() at 259 it starts at 229,
            // two pixels into the badge's place.
            const QRect box(r.right() - 10 - badgeWidth + 2, r.center().y() - 9, 18, 18);
            p->drawPixmap(box, badgeImage->scaled(box.size(), Qt::KeepAspectRatio,
                                                  Qt::SmoothTransformation));
        } else if (!badge.isEmpty()) {
            p->setFont(bf);
            p->drawText(QRect(r.right() - 10 - badgeWidth, r.top(), badgeWidth, r.height()),
                        Qt::AlignCenter, badge);
        }
        if (!e->allSigns.isEmpty()) {
            QFont sf = bf;
            sf.setPointSizeF(8);
            sf.setBold(true);
            p->setFont(sf);
            // The sign's colour depends on the role, with the secondary text colour and the
            // panel's background passed in.
            p->setPen(QColor::fromRgba(roleSignColour(e->roleSign, colours.textSecondary.rgba(),
                                                      colours.panel().rgba())));
            p->drawText(QRect(x, r.top(), 30, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                        e->allSigns);
        }
        p->restore();
        UiTheme::frameFocusedRow(*p, option);
    }

private:
    MemberListModel *m_model;
};

MemberPanel::MemberPanel(QWidget *parent)
    : QWidget(parent)
    , m_header(new GradientHeader(this))
    , m_title(new QLabel(QStringLiteral("Usuarios"), m_header))
    , m_count(new QLabel(m_header))
    , m_hide(new QToolButton(m_header))
    , m_settings(new QToolButton(m_header))
    , m_searchRow(new QWidget(this))
    , m_search(new QLineEdit(m_searchRow))
    , m_clear(new QToolButton(m_searchRow))
    , m_stack(new QStackedWidget(this))
    , m_list(new QListView(m_stack))
    , m_empty(new QLabel(QStringLiteral("Aún no hay usuarios"), m_stack))
    , m_model(new MemberListModel(this))
    , m_delegate(new MemberDelegate(m_model, this))
    , m_clickTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("memberPanel"));
    auto *hl = new QHBoxLayout(m_header);
    hl->setContentsMargins(14, 10, 6, 10);
    hl->setSpacing(6);
    QFont tf = m_title->font();
    tf.setPointSizeF(10.5);
    tf.setBold(true);
    m_title->setFont(tf);
    QFont cf = m_count->font();
    cf.setPointSizeF(8.5);
    cf.setBold(true);
    m_count->setFont(cf);
    m_count->setObjectName(QStringLiteral("memberCount"));
    hl->addWidget(m_title);
    hl->addWidget(m_count);
    hl->addStretch(1);
    m_hide->setText(QStringLiteral("›"));
    m_hide->setToolTip(QStringLiteral("Ocultar lista de usuarios"));
    m_settings->setText(QStringLiteral("⚙"));
    m_settings->setToolTip(QStringLiteral("Configuración del canal"));
    m_search->setAccessibleName(QStringLiteral("Buscar usuario"));
    for (QToolButton *b : {m_hide, m_settings, m_clear})
        b->setAccessibleName(b->toolTip());
    // Set after the loop, because the button has no tooltip yet at that point and would be left
    // with an empty name.
    m_clear->setAccessibleName(QStringLiteral("Borrar la búsqueda"));
    for (QToolButton *b : {m_hide, m_settings}) {
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        hl->addWidget(b);
    }
    connect(m_hide, &QToolButton::clicked, this, &MemberPanel::hideRequested);
    connect(m_settings, &QToolButton::clicked, this, &MemberPanel::settingsRequested);

    auto *sl = new QHBoxLayout(m_searchRow);
    sl->setContentsMargins(10, 8, 10, 6);
    sl->setSpacing(4);
    m_search->setPlaceholderText(QStringLiteral("🔍 Buscar usuario..."));
    // The line edit's own clear button stays off because m_clear does that job beside it.
    m_search->setClearButtonEnabled(false);
    sl->addWidget(m_search, 1);
    m_clear->setText(QStringLiteral("✕"));
    m_clear->setToolTip(QStringLiteral("Borrar"));
    m_clear->setAutoRaise(true);
    m_clear->setVisible(false);
    sl->addWidget(m_clear);
    // The panel only reports the text. The rows change when the owner calls setMembers() with
    // another list.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &t) {
        m_clear->setVisible(!t.isEmpty());
        Q_EMIT filterChanged(t);
    });
    connect(m_clear, &QToolButton::clicked, this, &MemberPanel::clearFilter);

    m_list->setModel(m_model);
    m_list->setAccessibleName(QStringLiteral("Usuarios del canal"));
    m_list->setItemDelegate(m_delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // An always present scroll bar keeps the rows' width the same whether or not the list
    // overflows, so the badges and buttons don't shift sideways.
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setMouseTracking(true);
    // Mouse events go to the viewport, not to the list itself. The filter sees a release before
    // the list handles it, so m_releasePos is up to date when clicked() is emitted.
    m_list->viewport()->installEventFilter(this);
    // Lets the panel's own background, painted in paintEvent(), show through behind the rows.
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    // The sheet opens a moment after the click, so that the second click of a double click
    // still reaches the list.
    m_clickTimer->setSingleShot(true);
    connect(m_clickTimer, &QTimer::timeout, this, [this] {
        // The nick is remembered rather than the row, since the rows may change while the timer
        // runs.
        if (!m_clickedNick.isEmpty())
            Q_EMIT memberActivated(m_clickedNick);
        m_clickedNick.clear();
    });
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &i) {
        const MemberListEntry *e = m_model->entry(i.row());
        if (!e || e->kind != MemberListEntry::Kind::member)
            return;
        const QRect row = m_list->visualRect(i);
        // The buttons are only painted, not widgets, so a hit is found by computing their
        // rectangles again from the row's visual rectangle and the delegate's context. These
        // clicks take effect at once, without the wait below.
        if (kissRect(row, *e, m_delegate->context).contains(m_releasePos)) {
            Q_EMIT kissRequested(e->text);
            return;
        }
        if (buzzRect(row, *e, m_delegate->context).contains(m_releasePos)) {
            Q_EMIT buzzRequested(e->text);
            return;
        }
        m_clickedNick = e->text;
        // Starting the timer again while it runs restarts it, so after quick clicks on two members
        // just the later one is reported.
        m_clickTimer->start(QApplication::doubleClickInterval());
    });
    connect(m_list, &QListView::doubleClicked, this, [this](const QModelIndex &i) {
        // Cancels the click still waiting, so that a double click does not report the member as
        // activated as well.
        m_clickTimer->stop();
        m_clickedNick.clear();
        const MemberListEntry *e = m_model->entry(i.row());
        if (e && e->kind == MemberListEntry::Kind::member)
            Q_EMIT memberDoubleClicked(e->text);
    });
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setObjectName(QStringLiteral("membersEmpty"));
    m_stack->addWidget(m_list);
    m_stack->addWidget(m_empty);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(m_header);
    v->addWidget(m_searchRow);
    v->addWidget(m_stack, 1);
}

int MemberPanel::fittingWidth() const
{
    // Measured with a four-digit count, so the width keeps still from channel to channel.
    const QFont font = m_count->font();
    // The two text measurements are repeated only when the count's text or font has changed;
    // otherwise the stored difference is used. The header's size hint is read each time.
    if (!m_countGrowth || m_countGrowth->text != m_count->text() || m_countGrowth->font != font) {
        const QFontMetrics fm(font);
        auto textWidth = [&fm](const QString &t) {
            return fm.boundingRect(QRect(0, 0, 4000, 400), Qt::AlignLeft | Qt::AlignVCenter, t)
                .width();
        };
        // If "👥 12" measures 40 pixels and "👥 9999" measures 54, the header is widened by 14. A
        // count wider than four digits gives 0, not a negative number, and the header's own hint
        // stands.
        m_countGrowth = CountGrowth{
            m_count->text(), font,
            std::max(0, textWidth(QStringLiteral("👥 9999")) - textWidth(m_count->text()))};
    }
    return m_header->sizeHint().width() + m_countGrowth->grow;
}

void MemberPanel::setColours(const ChatColours &c)
{
    m_colours = c;
    // The cast relies on the constructor having created m_header as a GradientHeader.
    static_cast<GradientHeader *>(m_header)->setColours(c);
    m_delegate->colours = c;
    const QColor onHeader = c.headerText();
    m_title->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(onHeader.name()));
    m_count->setStyleSheet(
        QStringLiteral("color: %1; background: rgba(255,255,255,46); border-radius: 9px;"
                       " padding: 1px 8px;")
            .arg(onHeader.name()));
    const QString tool =
        QStringLiteral(
            "QToolButton { color: %1; font-size: 16px; border: none; padding: 0 5px;"
            " background: transparent; }"
            "QToolButton:hover { background: rgba(255,255,255,40); border-radius: 6px; }")
            .arg(onHeader.name()) +
        UiTheme::focusRing(QStringLiteral("QToolButton"), onHeader);
    m_hide->setStyleSheet(tool);
    m_settings->setStyleSheet(tool);
    m_search->setStyleSheet(
        QStringLiteral("QLineEdit { color: %1; background: %2; border: 1px solid %3;"
                       " border-radius: 8px; padding: 5px 8px; }"
                       "QLineEdit:focus { border: 1px solid %4; }")
            .arg(c.text.name(), ChatColours::withAlpha(c.background, 0.6).name(QColor::HexArgb),
                 c.divider().name(QColor::HexArgb), c.primary.name()));
    m_clear->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; }")
                               .arg(c.textSecondary.name(QColor::HexArgb)));
    m_empty->setStyleSheet(QStringLiteral("color: %1;").arg(c.textSecondary.name(QColor::HexArgb)));
    m_list->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; }"
                       "QScrollBar::handle:vertical { background: %1; border-radius: 3px;"
                       " min-height: 24px; }"
                       "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"
                       "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
            .arg(ChatColours::withAlpha(c.text, 0.25).name(QColor::HexArgb)));
    update();
}

void MemberPanel::setMembers(const QList<MemberListEntry> &entries, int memberCount,
                             const MemberRowContext &context)
{
    // Compared before the next line replaces the old context; afterwards there would be no
    // difference left to find.
    const bool sameLook = m_delegate->context.sameOwnLook(context);
    m_delegate->context = context;
    // The model needs its own copy of the callback for tooltips and accessible texts, which are
    // not asked of the delegate.
    m_model->inConference = context.inConference;
    m_count->setText(QStringLiteral("👥 %1").arg(memberCount));
    // The count decides, not the rows: entries also contains headers, and with a count above 0 the
    // list and the search field stay visible even if entries is empty.
    const bool any = memberCount > 0;
    m_searchRow->setVisible(any);
    m_stack->setCurrentWidget(any ? static_cast<QWidget *>(m_list) : m_empty);
    // A cheap way out when the same shared list comes again: isHeld() compares the size and the
    // data pointer, not the entries. It can succeed because setEntries() ends by sharing the
    // caller's list.
    if (sameLook && m_model->isHeld(entries))
        return;
    // Removing and inserting rows can move the scroll bar, so its position is put back afterwards;
    // the bar limits it to the new range by itself.
    const int scroll = m_list->verticalScrollBar()->value();
    m_model->setEntries(entries);
    m_list->verticalScrollBar()->setValue(scroll);
    // Needed even if no entry differs, as the own nick's look may have changed and setEntries()
    // then reports nothing to the view.
    repaintRows();
}

void MemberPanel::repaintRows()
{
    // The viewport is what the rows are painted on. The repaint is only scheduled, and the rows'
    // layout is left alone.
    m_list->viewport()->update();
}

void MemberPanel::setRoleImages(RoleImageCache *images)
{
    // The delegate keeps a plain pointer, so the cache must live as long as it is set here. With a
    // cache, each update repaints the rows, which replaces blank badges by the pictures that have
    // come.
    m_delegate->images = images;
    if (images)
        connect(images, &RoleImageCache::updated, m_list->viewport(),
                qOverload<>(&QWidget::update));
}

QString MemberPanel::filter() const
{
    return m_search->text();
}

void MemberPanel::clearFilter()
{
    // Clearing sends textChanged, which hides the clear button and emits filterChanged() with an
    // empty text.
    m_search->clear();
}

MemberNameLine MemberPanel::nameLine(const QString &nick) const
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const MemberListEntry *e = m_model->entry(row);
        // The nick must match exactly, including case. Headers are passed over, so one with the
        // same text is never taken for a member.
        if (!e || e->kind != MemberListEntry::Kind::member || e->text != nick)
            continue;
        // The rectangle is in viewport coordinates, so the result holds only for the present
        // scroll position and width.
        return m_delegate->nameLineIn(m_list->visualRect(m_model->index(row)), *e,
                                      m_list->font());
    }
    return {};
}

QRect MemberPanel::kissButtonRect(const QString &nick) const
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const MemberListEntry *e = m_model->entry(row);
        if (e && e->kind == MemberListEntry::Kind::member && e->text == nick)
            return kissRect(m_list->visualRect(m_model->index(row)), *e, m_delegate->context);
    }
    return {};
}

QRect MemberPanel::buzzButtonRect(const QString &nick) const
{
    const QRect kiss = kissButtonRect(nick);
    // The same offset as in buzzRect(), which would need the entry itself and not just the nick.
    return kiss.isNull() ? QRect() : kiss.translated(kButtonSize, 0);
}

bool MemberPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Where the click ended decides whether it hit a row's button.
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonRelease)
        m_releasePos = static_cast<QMouseEvent *>(event)->position().toPoint();
    // The release is only noted, not used up, so the list still turns it into a click.
    return QWidget::eventFilter(watched, event);
}

void MemberPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_colours.panel());
}
