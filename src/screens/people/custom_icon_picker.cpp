/*
 * Builds a dialog that picks one icon for one nick. An icon is a plain string: an emoji, or
 * "asset:" plus a picture's path. A click on a cell goes through select(), which changes the
 * pending choice in m_selection and has refresh() redraw the preview, buttons and cells from it.
 * Only the save button writes the choice to the CustomIconNotifier, while the remove button acts
 * on the stored icon at once. refresh() walks m_cells, so the constructor fills that list before
 * its first call.
 */
#include "custom_icon_picker.h"

#include "state/avatars/avatar_tile_values.h"
#include "state/people/role_icons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

const QList<std::pair<QString, QString>> &CustomIconPicker::avatars()
{
    static const QList<std::pair<QString, QString>> list{
        {QStringLiteral("assets/avatars/avatar_llorando.png"), QStringLiteral("Llorando")}};
    return list;
}

// The table is turned into strings once, on the first call; later calls return the same list by
// reference.
const QStringList &CustomIconPicker::emojis()
{
    // Sequences keep their zero-width joiners.
    static const QStringList list = [] {
        // clang-format off
        static const char16_t *const cells[] = {
        u"😀", u"😃", u"😄", u"😁", u"😆", u"😅", u"🤣", u"😂",
        u"🙂", u"🙃", u"😉", u"😊", u"😇", u"🥰", u"😍", u"🤩",
        u"😘", u"😗", u"😚", u"😙", u"😋", u"😛", u"😜", u"🤪",
        u"😝", u"🤑", u"🤗", u"🤭", u"🤫", u"🤔", u"🤐", u"🤨",
        u"😐", u"😑", u"😶", u"😏", u"😒", u"🙄", u"😬", u"🤥",
        u"😌", u"😔", u"😪", u"🤤", u"😴", u"😷", u"🤒", u"🤕",
        u"🤢", u"🤮", u"🤧", u"🥵", u"🥶", u"😶‍🌫️", u"😵", u"😵‍💫",
        u"🤯", u"🤠", u"🥳", u"😎", u"🤓", u"🧐", u"😕", u"😟",
        u"🙁", u"☹️", u"😮", u"😯", u"😲", u"😳", u"🥺", u"😦",
        u"😧", u"😨", u"😰", u"😥", u"😢", u"😭", u"😱", u"😖",
        u"😣", u"😞", u"😓", u"😩", u"😫", u"🥱", u"😤", u"😡",
        u"😠", u"🤬", u"😈", u"👿", u"💀", u"☠️", u"💩", u"🤡",
        u"👹", u"👺", u"👻", u"👽", u"👾", u"🤖", u"😺", u"😸",
        u"😹", u"😻", u"😼", u"😽", u"🙀", u"😿", u"😾", u"🙈",
        u"🙉", u"🙊", u"💋", u"💌", u"💘", u"💝", u"💖", u"💗",
        u"💓", u"💞", u"💕", u"💟", u"❣️", u"💔", u"❤️‍🔥", u"❤️‍🩹",
        u"❤️", u"🧡", u"💛", u"💚", u"💙", u"💜", u"🖤", u"🤍",
        u"🤎", u"💯", u"💢", u"💥", u"💫", u"💦", u"💨", u"🕳️",
        u"💣", u"💬", u"👁️‍🗨️", u"🗨️", u"🗯️", u"💭", u"💤", u"👋",
        u"🤚", u"🖐️", u"✋", u"🖖", u"👌", u"🤌", u"🤏", u"✌️",
        u"🤞", u"🤟", u"🤘", u"🤙", u"👈", u"👉", u"👆", u"🖕",
        u"👇", u"☝️", u"👍", u"👎", u"✊", u"👊", u"🤛", u"🤜",
        u"👏", u"🙌", u"👐", u"🤲", u"🤝", u"🙏", u"✍️", u"💅",
        u"🤳", u"💪", u"🦾", u"🦿", u"🦵", u"🦶", u"👂", u"🦻",
        u"👃", u"🧠", u"🫀", u"🫁", u"🦷", u"🦴", u"👀", u"👁️",
        u"👅", u"👄", u"💋", u"🩸", u"👶", u"🧒", u"👦", u"👧",
        u"🧑", u"👱", u"👨", u"🧔", u"👨‍🦰", u"👨‍🦱", u"👨‍🦳", u"👨‍🦲",
        u"👩", u"👩‍🦰", u"🧓", u"👴", u"👵", u"🙍", u"🙎", u"🙅",
        u"🙆", u"💁", u"🙋", u"🧏", u"🙇", u"🤦", u"🤷", u"👮",
        u"🕵️", u"💂", u"🥷", u"👷", u"🤴", u"👸", u"👳",
        };
        // clang-format on
        QStringList out;
        // One entry can be several UTF-16 units (😀 takes two, a joined sequence more), so the
        // cells are null-terminated strings and fromUtf16 reads each one up to its terminator.
        for (const char16_t *c : cells)
            out.append(QString::fromUtf16(c));
        return out;
    }();
    return list;
}

// The initializers run in the order the header declares the members: m_nick is trimmed before
// m_selection uses it, so " Ana " is looked up as "Ana". The dialog starts with the stored icon as
// its choice, or with none.
CustomIconPicker::CustomIconPicker(const QString &nick, CustomIconNotifier &icons,
                                   const ChatColours &colours, QWidget *parent)
    : QDialog(parent)
    , m_nick(nick.trimmed())
    , m_icons(icons)
    , m_colours(colours)
    , m_selection(icons.iconFor(m_nick))
    , m_preview(new QLabel(this))
    , m_remove(new QPushButton(QStringLiteral("Eliminar icono personalizado"), this))
    , m_save(new QPushButton(QStringLiteral("✓ Guardar"), this))
{
    const QString title = QStringLiteral("Seleccionar Icono para ") + m_nick;
    setWindowTitle(title);
    setObjectName(QStringLiteral("customIconPicker"));
    setAccessibleName(title);
    resize(520, 640);
    auto *v = new QVBoxLayout(this);

    auto *previewBox = new QWidget(this);
    previewBox->setObjectName(QStringLiteral("iconPreviewBox"));
    previewBox->setStyleSheet(
        QStringLiteral("QWidget#iconPreviewBox { border-radius: 12px; background:"
                       " qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2); }")
            .arg(colours.primary.name(), colours.secondary.name()));
    auto *pv = new QVBoxLayout(previewBox);
    pv->setContentsMargins(24, 24, 24, 24);
    // The style below draws a 3 px border inside these 120 px, leaving 120 - 2 * 3 = 114 for the
    // picture, which is the size refresh() draws. The radius of 60, half the side, makes the
    // circle. Change these numbers together.
    m_preview->setFixedSize(120, 120);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setAccessibleName(QStringLiteral("Vista previa"));
    m_preview->setStyleSheet(QStringLiteral("QLabel { color: white; font-size: 60px;"
                                            " background: rgba(255,255,255,51);"
                                            " border: 3px solid rgba(255,255,255,77);"
                                            " border-radius: 60px; }"));
    pv->addWidget(m_preview, 0, Qt::AlignHCenter);
    auto *previewLabel = new QLabel(QStringLiteral("Vista previa"), previewBox);
    previewLabel->setStyleSheet(QStringLiteral("color: white; font-weight: 700; font-size: 16px;"
                                               " background: transparent;"));
    pv->addWidget(previewLabel, 0, Qt::AlignHCenter);
    v->addWidget(previewBox);

    m_remove->setAccessibleName(m_remove->text());
    // Removal takes effect at once and leaves the dialog open. The pending choice is reset before
    // refresh(), so the preview falls back to the nick's letter and saving is disabled until an
    // icon is clicked.
    connect(m_remove, &QPushButton::clicked, this, [this] {
        m_icons.removeIcon(m_nick);
        m_selection.reset();
        refresh();
        Q_EMIT notice(QStringLiteral("Icono personalizado eliminado para ") + m_nick);
    });
    v->addWidget(m_remove);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setAccessibleName(QStringLiteral("Iconos"));
    auto *body = new QWidget(scroll);
    auto *bv = new QVBoxLayout(body);
    auto *avatarsHeading = new QLabel(QStringLiteral("Avatares"), body);
    avatarsHeading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    bv->addWidget(avatarsHeading);
    auto *strip = new QHBoxLayout;
    for (const auto &[path, label] : avatars()) {
        auto *cell = new QPushButton(body);
        cell->setFixedSize(72, 88);
        // With no path for the asset, the null string gives a null pixmap and the cell takes the
        // text form below; it can still be clicked.
        const QPixmap image(
            CustomIconNotifier::assetPath(QStringLiteral("asset:") + path).value_or(QString()));
        if (image.isNull())
            cell->setText(QStringLiteral("🚫\n") + label);
        else {
            cell->setIcon(QIcon(image));
            cell->setIconSize(QSize(64, 64));
            cell->setText(label);
        }
        cell->setAccessibleName(label);
        cell->setToolTip(label);
        const QString value = QStringLiteral("asset:") + path;
        // The slot holds its own copy of the value, since it runs long after the loop's variables
        // are gone.
        connect(cell, &QPushButton::clicked, this, [this, value] { select(value); });
        m_cells.append({value, cell});
        strip->addWidget(cell);
    }
    strip->addStretch(1);
    bv->addLayout(strip);

    auto *grid = new QGridLayout;
    grid->setSpacing(8);
    grid->setContentsMargins(16, 16, 16, 16);
    int i = 0;
    for (const QString &e : emojis()) {
        if (i >= 300)
            break;
        auto *cell = new QPushButton(e, body);
        cell->setFixedSize(52, 52);
        cell->setAccessibleName(QStringLiteral("Icono ") + e);
        connect(cell, &QPushButton::clicked, this, [this, e] { select(e); });
        m_cells.append({e, cell});
        // Six cells to a row: i = 13 lands in row 13 / 6 = 2, column 13 % 6 = 1. The check above
        // stops at 300 cells, whatever the list's length.
        grid->addWidget(cell, i / 6, i % 6);
        ++i;
    }
    bv->addLayout(grid);
    // Set once the layouts are in place: a QScrollArea does not show a widget whose layout is
    // added later.
    scroll->setWidget(body);
    v->addWidget(scroll, 1);

    m_save->setAccessibleName(QStringLiteral("Guardar"));
    m_save->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white;"
                                         " border-radius: 18px; padding: 8px 18px;"
                                         " font-weight: 700; }"
                                         "QPushButton:disabled { background: gray; }")
                              .arg(colours.primary.name()));
    // The button is disabled without a choice, and the check also guards the dereference below.
    // The icon is stored before notice() goes out, and the dialog closes last.
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (!m_selection)
            return;
        m_icons.setIcon(m_nick, *m_selection);
        Q_EMIT notice(QStringLiteral("Icono actualizado para ") + m_nick);
        accept();
    });
    v->addWidget(m_save, 0, Qt::AlignRight);
    refresh();
}

// Takes any string, even one that has no cell: it is previewed and can be saved, though no cell
// lights up. Nothing is stored until the save button is clicked.
void CustomIconPicker::select(const QString &icon)
{
    m_selection = icon;
    refresh();
}

// Linear search by the exact icon value, with the "asset:" prefix for pictures. The first match
// wins if a value occurs twice; null when there is none.
QPushButton *CustomIconPicker::cellFor(const QString &icon) const
{
    for (const auto &[value, cell] : m_cells) {
        if (value == icon)
            return cell;
    }
    return nullptr;
}

// Empty while a picture is shown, because setting a pixmap clears the label's text.
QString CustomIconPicker::previewText() const
{
    return m_preview->text();
}

// Has to run after each change to m_selection or to the stored icon. The preview has three cases:
// a picture that loads, an emoji shown as text, and otherwise the nick's first letter, which
// covers both no choice and a picture that fails to load.
void CustomIconPicker::refresh()
{
    const std::optional<QString> asset =
        m_selection ? CustomIconNotifier::assetPath(*m_selection) : std::nullopt;
    QPixmap image = asset ? QPixmap(*asset) : QPixmap();
    if (!image.isNull()) {
        // Cropped to fill the circle.
        QPixmap round(114, 114);
        // A new QPixmap has undefined contents; without this the corners outside the circle could
        // show garbage.
        round.fill(Qt::transparent);
        QPainter p(&round);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addEllipse(QRectF(0, 0, 114, 114));
        p.setClipPath(clip);
        p.drawPixmap(round.rect(), image.scaled(114, 114, Qt::KeepAspectRatioByExpanding,
                                                Qt::SmoothTransformation));
        // The painter has to finish before the pixmap is handed to the label.
        p.end();
        m_preview->setPixmap(round);
    } else if (m_selection && !m_selection->startsWith(QLatin1String("asset:"))) {
        m_preview->setText(*m_selection);
    } else {
        m_preview->setText(AvatarTileValues::firstLetter(m_nick));
    }
    // Depends on the stored icon, not on the pending choice: for a nick with no icon, a click on a
    // cell does not bring this button up.
    m_remove->setVisible(m_icons.iconFor(m_nick).has_value());
    m_save->setEnabled(m_selection.has_value());
    m_save->setToolTip(m_selection ? QString() : QStringLiteral("Elige primero un icono"));
    for (const auto &[value, cell] : m_cells) {
        const bool on = m_selection && *m_selection == value;
        // Picture cells carry a word under the image and emoji cells a single glyph, hence the two
        // font sizes.
        const QString size = value.startsWith(QLatin1String("asset:")) ? QStringLiteral("11px")
                                                                       : QStringLiteral("26px");
        cell->setStyleSheet(
            // A small padding of its own: the platform style's would clip the avatar's label.
            on ? QStringLiteral("QPushButton { font-size: %3; border: 2px solid %1;"
                                " border-radius: 12px; background: %2; padding: 2px; }")
                     .arg(m_colours.primary.name(),
                          ChatColours::withAlpha(m_colours.primary, 0.3).name(QColor::HexArgb),
                          size)
               : QStringLiteral("QPushButton { font-size: %3; border: 1px solid %1;"
                                " border-radius: 12px; background: %2; padding: 2px; }")
                     .arg(ChatColours::withAlpha(m_colours.surface, 0.3).name(QColor::HexArgb),
                          m_colours.surface.name(), size));
    }
}
