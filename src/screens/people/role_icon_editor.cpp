/*
 * Lets the user give each role its own icon, an emoji or a picture from an address. The editor
 * shows one preview button per role; a click opens a choice sheet, whose chosen(address) comes
 * back to choose(), which redraws the preview and hands the new set to the notifier at once.
 * Pictures arrive through detached coroutines that may outlast the widgets, so these hold guarded
 * pointers and test them after the wait. Dynamic properties on buttons and labels carry the state
 * of each load, and iconValue must be set before loadInto() starts, since a late answer is
 * recognised by it.
 */
#include "role_icon_editor.h"

#include "services/web/web_request.h"
#include "state/app/app_start.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace {

// Wording for one card: title heads it and names its preview button, shortName sits below and also
// ends the choice sheet's heading.
struct RoleRow
{
    RoleIcons::Role role;
    QString title;
    QString shortName;
};

// List order is the order of the cards. The list is built on first use and lives until exit, so
// the returned reference stays valid.
const QList<RoleRow> &roleRows()
{
    static const QList<RoleRow> rows{
        {RoleIcons::Role::owner, QStringLiteral("Dueño del Canal"), QStringLiteral("Dueño")},
        {RoleIcons::Role::op, QStringLiteral("Operador"), QStringLiteral("Operador")},
        {RoleIcons::Role::halfOp, QStringLiteral("Halfop"), QStringLiteral("Halfop")},
        {RoleIcons::Role::voice, QStringLiteral("Voz"), QStringLiteral("Voz")},
        {RoleIcons::Role::member, QStringLiteral("Usuario Normal"), QStringLiteral("Usuario")},
        {RoleIcons::Role::robot, QStringLiteral("Robot"), QStringLiteral("Robot")},
    };
    return rows;
}

QString iconOf(const RoleBadges &set, RoleIcons::Role role)
{
    switch (role) {
    case RoleIcons::Role::owner:
        return set.owner;
    case RoleIcons::Role::op:
        return set.op;
    case RoleIcons::Role::halfOp:
        return set.halfOp;
    case RoleIcons::Role::voice:
        return set.voice;
    case RoleIcons::Role::member:
        return set.member;
    case RoleIcons::Role::robot:
        return set.robot;
    }
    // Reached only by a value outside the enumerators, which gets an empty icon.
    return {};
}

// An image icon: the picture once it came, "?" when it could not be had.
QCoro::Task<> loadInto(QPointer<QPushButton> button, QNetworkAccessManager *network, QString url)
{
    QCoro::Task<WebResponse> getting = webGet(*network, QNetworkRequest(QUrl(url)), 6000);
    const WebResponse response = co_await std::move(getting);
    // The button may be gone, or may show another icon by now. If A is picked and then B, a late
    // answer for A finds B in iconValue and is dropped instead of painting over B.
    if (!button || button->property("iconValue").toString() != url)
        co_return;
    QPixmap image;
    // At most 1 MiB of picture.
    if (response.status == 200 && response.body.size() <= 1 << 20)
        image.loadFromData(response.body);
    // A null image covers every failure alike: a status other than 200, a body over the limit, or
    // bytes that do not decode.
    if (image.isNull()) {
        button->setIcon(QIcon());
        button->setText(QStringLiteral("?"));
        button->setProperty("iconFailed", true);
        co_return;
    }
    // Removes the "…" that showIcon() put there for the wait, or it would stand beside the
    // picture.
    button->setText(QString());
    button->setIcon(QIcon(image));
    // A 56 x 56 preview gets a 48 x 48 icon, 4 pixels clear on each side.
    button->setIconSize(button->size() - QSize(8, 8));
    button->setProperty("iconLoaded", true);
}

// A cell's picture (40 x 40), or the error sign in its place when it could not be had.
QCoro::Task<> loadPicture(QPointer<QLabel> picture, QNetworkAccessManager *network, QString url)
{
    QCoro::Task<WebResponse> getting = webGet(*network, QNetworkRequest(QUrl(url)), 6000);
    const WebResponse response = co_await std::move(getting);
    // The label goes with its sheet, which may close during the wait. No address check is needed
    // as in loadInto(), because a cell keeps one address for life.
    if (!picture)
        co_return;
    QPixmap image;
    if (response.status == 200 && response.body.size() <= 1 << 20)
        image.loadFromData(response.body);
    if (image.isNull()) {
        picture->setText(QStringLiteral("⚠️"));
        picture->setProperty("pictureState", QStringLiteral("failed"));
        co_return;
    }
    // The longer side becomes 40: an 80 x 40 picture shrinks to 40 x 20 and the label centres it.
    picture->setPixmap(image.scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    picture->setProperty("pictureState", QStringLiteral("loaded"));
}

} // namespace

// Starts m_pending from the notifier's present value and draws each preview from it. The notifier
// is held by reference and must outlive the editor. m_network has to exist before the loop, as
// showIcon() may start a download there.
RoleIconEditor::RoleIconEditor(RoleIconNotifier &icons, QString imageBase,
                               const ChatColours &colours, QWidget *parent)
    : QDialog(parent)
    , m_icons(icons)
    , m_imageBase(std::move(imageBase))
    , m_colours(colours)
    , m_save(new QPushButton(QStringLiteral("Guardar Cambios"), this))
    , m_network(new QNetworkAccessManager(this))
{
    setWindowTitle(QStringLiteral("Configurar Emoticonos"));
    setObjectName(QStringLiteral("roleIconEditor"));
    setAccessibleName(windowTitle());
    resize(480, 620);
    auto *v = new QVBoxLayout(this);
    v->setSpacing(16);
    auto *info = new QLabel(QStringLiteral("ⓘ  Selecciona emoticonos de JoyPixels para cada rol de "
                                           "usuario. Puedes usar emojis Unicode o imágenes desde "
                                           "JoyPixels."),
                            this);
    info->setWordWrap(true);
    info->setStyleSheet(
        QStringLiteral("QLabel { font-size: 14px; color: %1; background: %2;"
                       " border-radius: 10px; padding: 10px; }")
            .arg(colours.textSecondary.name(QColor::HexArgb), colours.surface.name()));
    v->addWidget(info);
    for (const RoleRow &r : roleRows()) {
        auto *card = new QFrame(this);
        card->setObjectName(QStringLiteral("roleRow"));
        // The object name in the selector keeps the border on the card. QLabel derives from
        // QFrame, so a bare QFrame rule would frame both texts too.
        card->setStyleSheet(
            QStringLiteral("QFrame#roleRow { border: 1px solid %1;"
                           " border-radius: 10px; }")
                .arg(ChatColours::withAlpha(colours.primary, 0.3).name(QColor::HexArgb)));
        auto *h = new QHBoxLayout(card);
        auto *texts = new QVBoxLayout;
        auto *title = new QLabel(r.title, card);
        title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
        auto *shortName = new QLabel(r.shortName, card);
        shortName->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;")
                                     .arg(colours.textSecondary.name(QColor::HexArgb)));
        texts->addWidget(title);
        texts->addWidget(shortName);
        h->addLayout(texts, 1);
        auto *preview = new QPushButton(card);
        preview->setFixedSize(56, 56);
        // Push buttons in a dialog are auto-default unless told otherwise, so Enter could open a
        // choice sheet.
        preview->setAutoDefault(false);
        preview->setAccessibleName(QStringLiteral("Cambiar icono de ") + r.title);
        preview->setToolTip(preview->accessibleName());
        preview->setStyleSheet(
            QStringLiteral("QPushButton { font-size: 32px; border: none;"
                           " border-radius: 10px; background: %1; }")
                .arg(ChatColours::withAlpha(colours.primary, 0.1).name(QColor::HexArgb)));
        const RoleIcons::Role role = r.role;
        connect(preview, &QPushButton::clicked, this, [this, role] { openChoices(role); });
        h->addWidget(preview);
        m_previews.insert(int(role), preview);
        m_pending.insert(int(role), iconOf(icons.value(), role));
        showIcon(preview, m_pending.value(int(role)), 32);
        v->addWidget(card);
    }
    v->addStretch(1);
    m_save->setAccessibleName(m_save->text());
    m_save->setStyleSheet(QStringLiteral("QPushButton { font-size: 16px; font-weight: 700;"
                                         " padding: 10px; }"));
    // Only reports and closes. Leaving the dialog another way keeps the choices too, just without
    // the notice.
    connect(m_save, &QPushButton::clicked, this, [this] {
        // Every choice is already in force.
        Q_EMIT notice(QStringLiteral("Emoticonos guardados correctamente"));
        accept();
    });
    v->addWidget(m_save);
}

// Finds the label by its object name inside the cell. A null cell, a cell without that label and a
// picture still loading all give an empty string.
QString RoleChoiceSheet::pictureState(QPushButton *cell)
{
    auto *picture = cell ? cell->findChild<QLabel *>(QStringLiteral("cellPicture")) : nullptr;
    return picture ? picture->property("pictureState").toString() : QString();
}

void RoleIconEditor::showIcon(QPushButton *button, const QString &icon, int)
{
    // Must come before the load starts: loadInto() compares this value with its own address. Both
    // flags are reset with it, so the outcome of an earlier icon is not taken for this one's.
    button->setProperty("iconValue", icon);
    button->setProperty("iconLoaded", false);
    button->setProperty("iconFailed", false);
    // Without this an earlier picture would stay next to the new emoji or the "…".
    button->setIcon(QIcon());
    if (RoleIcons::isImageAddress(icon)) {
        button->setText(QStringLiteral("…"));
        // Not tied to this editor: the button's guard ends it when the editor goes.
        StartUp::runDetached(loadInto(button, m_network, icon), QStringLiteral("RoleIcons"));
    } else {
        button->setText(icon);
    }
}

// Updates the editor's own copy and preview, then the notifier. The new set is derived from the
// notifier's current value, so only this role changes even if others were altered elsewhere
// meanwhile. The role must have a row in roleRows(), because showIcon() uses the looked-up button
// without a null test.
void RoleIconEditor::choose(RoleIcons::Role role, const QString &icon)
{
    m_pending.insert(int(role), icon);
    showIcon(m_previews.value(int(role)), icon, 32);
    m_icons.set(RoleIcons::copyWith(m_icons.value(), role, icon));
}

RoleChoiceSheet *RoleIconEditor::openChoices(RoleIcons::Role role)
{
    QString shortName;
    for (const RoleRow &r : roleRows()) {
        if (r.role == role)
            shortName = r.shortName;
    }
    // The pending icon lets the sheet mark the current choice; the primary colour steps in when
    // the theme has no valid accent.
    auto *sheet = new RoleChoiceSheet(shortName, m_pending.value(int(role)), m_imageBase, m_network,
                                      m_colours.accent.isValid() ? m_colours.accent
                                                                 : m_colours.primary,
                                      this);
    // The sheet deletes itself once closed, so callers must not keep the returned pointer beyond
    // that. open() does not block; the answer comes through the signal connected below.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &RoleChoiceSheet::chosen, this,
            [this, role](const QString &address) { choose(role, address); });
    sheet->open();
    return sheet;
}

RoleChoiceSheet::RoleChoiceSheet(const QString &shortName, const QString &pending,
                                 const QString &imageBase, QNetworkAccessManager *network,
                                 const QColor &accent, QWidget *parent)
    : QDialog(parent)
    , m_code(new QLineEdit(this))
{
    const QString title = QStringLiteral("Seleccionar Emoji para ") + shortName;
    setWindowTitle(title);
    setObjectName(QStringLiteral("roleChoiceSheet"));
    auto *v = new QVBoxLayout(this);
    auto *heading = new QLabel(title, this);
    heading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
    v->addWidget(heading);
    auto *grid = new QGridLayout;
    // Covers callers that pass an invalid colour.
    const QColor tint = accent.isValid() ? accent : QColor(0x7C4DFF);
    // The fill is the tint at alpha 77 of 255, about 30 percent, under a solid border.
    const QString selected =
        QStringLiteral("QPushButton { border-radius: 12px; border: 2px solid %1;"
                       " background: rgba(%2, %3, %4, 77); }")
            .arg(tint.name())
            .arg(tint.red())
            .arg(tint.green())
            .arg(tint.blue());
    const QString plain = QStringLiteral("QPushButton { border-radius: 12px; border: none; }");
    int i = 0;
    for (const RoleIcons::Choice &c : RoleIcons::joyPixelsChoices()) {
        // An address that cannot be formed becomes an empty string, which the checks below treat
        // as a failed picture.
        const QString address = RoleIcons::joyPixelsAddress(imageBase, c.code).value_or(QString());
        auto *b = new QPushButton(this);
        b->setAccessibleName(c.name);
        b->setToolTip(c.name);
        b->setCheckable(true);
        // Enter in the code field must not pick the first choice.
        b->setAutoDefault(false);
        // The empty test matters when the pending icon is empty as well: the two would compare
        // equal and tint a cell without an address. A pending plain emoji matches no cell.
        b->setChecked(!address.isEmpty() && address == pending);
        b->setStyleSheet(b->isChecked() ? selected : plain);
        // Less the 4 pixel margins, 84 leaves 76 across, the width the name is elided to. Of the
        // height, 6 + 40 + 2 + 4 are taken, leaving 24 for the name.
        b->setFixedSize(84, 76);
        auto *cell = new QVBoxLayout(b);
        cell->setContentsMargins(4, 6, 4, 4);
        cell->setSpacing(2);
        auto *picture = new QLabel(b);
        picture->setObjectName(QStringLiteral("cellPicture"));
        picture->setFixedSize(40, 40);
        picture->setAlignment(Qt::AlignCenter);
        // Clicks on the picture, and on the name below, go to the button underneath.
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        cell->addWidget(picture, 0, Qt::AlignHCenter);
        auto *name = new QLabel(b);
        QFont nf = name->font();
        nf.setPixelSize(10);
        name->setFont(nf);
        name->setAlignment(Qt::AlignCenter);
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        name->setText(QFontMetrics(nf).elidedText(c.name, Qt::ElideRight, 76));
        cell->addWidget(name);
        // Without a network or an address no load will ever end, so the failed state is set right
        // here.
        if (network && !address.isEmpty()) {
            StartUp::runDetached(loadPicture(picture, network, address),
                                 QStringLiteral("RoleIcons"));
        } else {
            picture->setText(QStringLiteral("⚠️"));
            picture->setProperty("pictureState", QStringLiteral("failed"));
        }
        // A cell whose download failed still answers with its address. chosen goes out before
        // accept(), so the editor has applied the icon when the sheet closes.
        connect(b, &QPushButton::clicked, this, [this, address] {
            Q_EMIT chosen(address);
            accept();
        });
        m_choices.append(b);
        // Four cells to a row: i = 5 lands in row 1, column 1, counted from zero.
        grid->addWidget(b, i / 4, i % 4);
        ++i;
    }
    v->addLayout(grid);
    m_code->setPlaceholderText(QStringLiteral("O ingresar código Unicode (ej: 1f451)"));
    m_code->setAccessibleName(QStringLiteral("Código Unicode"));
    connect(m_code, &QLineEdit::returnPressed, this, [this, imageBase] {
        const std::optional<QString> address =
            RoleIcons::joyPixelsAddress(imageBase, m_code->text());
        // A code that gives no address leaves the sheet open with the text in place, ready to be
        // corrected.
        if (!address)
            return;
        Q_EMIT chosen(*address);
        accept();
    });
    v->addWidget(m_code);
}
