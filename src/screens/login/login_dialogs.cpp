/*
 * Implements the modal dialogs for ZNC credentials, channel choice, credits and theme choice,
 * along with the delegates that paint their list rows. The credentials and channel dialogs store
 * their result in a member before they close, and their owner reads it afterwards; the theme
 * dialog hands its choice to a callback instead. In both lists a row number doubles as an index
 * into a list of entries, so items have to be added in the same order as that data. Small helpers
 * in unnamed namespaces give the captions, fields and cards a common look.
 */
#include "login_dialogs.h"

#include "screens/login/login_widgets.h"
#include "ui/theme.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// ChannelPickerDialog::rebuild() writes these roles and ChannelRowDelegate reads them, so both
// sides change together. They start above Qt::UserRole to stay clear of the roles Qt defines.
enum Roles { NameRole = Qt::UserRole + 1, UsersRole, DescriptionRole };

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(UiTheme::fontPx(12, QFont::DemiBold));
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QLineEdit *iconField(const QString &glyph, const QString &hint, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setPlaceholderText(hint);
    // Read aloud by its hint, with the first letter raised ("usuario" → "Usuario").
    QString name = hint;
    // "Buscar canal..." is announced as "Buscar canal". The emptiness test below it guards
    // name[0], which needs at least one character.
    name.remove(QStringLiteral("..."));
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    field->setAccessibleName(name);
    addFieldGlyph(field, glyph, field->palette().color(QPalette::Highlight), name);
    field->setMinimumHeight(38);
    return field;
}

// A picker row: the name and a user-count pill, the description under them.
class ChannelRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Has to agree with the offsets in paint(). A 54-pixel row leaves 50 after the 2-pixel inset
    // at top and bottom, and the description ends at 30 + 18 = 48. A 38-pixel row leaves 34, and
    // the name ends at 6 + 24 = 30.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const bool withDescription = !index.data(DescriptionRole).toString().isEmpty();
        return {200, withDescription ? 54 : 38};
    }

    // Paints the whole row without calling the base class, so the hover and selection tint exists
    // only because it is drawn here. The pill is measured before the name, since the name gets the
    // width that remains.
    void paint(QPainter *p, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        // The view uses the same painter for its other rows, so pen, brush, font and render hint
        // are put back by restore() at the end.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QPalette &pal = option.palette;
        const QRectF r = QRectF(option.rect).adjusted(4, 2, -4, -2);
        if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected)) {
            p->setPen(Qt::NoPen);
            p->setBrush(UiTheme::withAlpha(pal.color(QPalette::Highlight), 0.10));
            p->drawRoundedRect(r, 8, 8);
        }
        const QString name = index.data(NameRole).toString();
        const int count = index.data(UsersRole).toInt();
        const QString users = QString::number(count);
        const QString description = index.data(DescriptionRole).toString();

        // Only a count the directory gave: the built-in suggestions have none.
        QRectF pill(r.right() - 8, r.top() + 8, 0, 20);
        // The pill starts with zero width at its right edge and grows leftwards only when a count
        // is shown. A number 24 pixels wide gives a pill of 24 + 16 = 40.
        if (ChannelDirectory::showsUserCount({name, count, description})) {
            const QFont pillFont = UiTheme::fontPx(12, QFont::Bold);
            const qreal pillW = QFontMetrics(pillFont).horizontalAdvance(users) + 16;
            pill.setLeft(pill.right() - pillW);
            p->setPen(Qt::NoPen);
            p->setBrush(UiTheme::withAlpha(pal.color(QPalette::Highlight), 0.15));
            p->drawRoundedRect(pill, 10, 10);
            p->setFont(pillFont);
            p->setPen(pal.color(QPalette::Highlight));
            p->drawText(pill, Qt::AlignCenter, users);
        }

        const QFont nameFont = UiTheme::fontPx(14, QFont::Bold);
        p->setFont(nameFont);
        p->setPen(pal.color(QPalette::Text));
        // The name stops 8 pixels before the pill. With r starting at 0 and 400 wide, the pill's
        // right edge is 392: without a count the name runs from 10 to 384, and with a 40-pixel
        // pill it runs from 10 to 344.
        const QRectF nameRect(r.left() + 10, r.top() + 6, pill.left() - r.left() - 18, 24);
        p->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(nameFont).elidedText(name, Qt::ElideRight, int(nameRect.width())));
        if (!description.isEmpty()) {
            const QFont small = UiTheme::fontPx(12);
            p->setFont(small);
            p->setPen(pal.color(QPalette::PlaceholderText));
            // The description starts where the name's 24-pixel box ends and uses the full row
            // width, because the pill ends above it at 28.
            const QRectF d(r.left() + 10, r.top() + 30, r.width() - 20, 18);
            p->drawText(
                d, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(small).elidedText(ChannelDirectory::shortDescription(description),
                                               Qt::ElideRight, int(d.width())));
        }
        p->restore();
    }
};

} // namespace

// ---- ZncCredentialsDialog ----

ZncCredentialsDialog::ZncCredentialsDialog(QWidget *parent)
    : QDialog(parent)
    , m_user(iconField(QStringLiteral("👤"), QStringLiteral("usuario"), this))
    , m_password(iconField(QStringLiteral("🔒"), QStringLiteral("contraseña"), this))
    , m_connect(new QPushButton(QStringLiteral("Conectar"), this))
    , m_cancel(new QPushButton(QStringLiteral("Cancelar"), this))
{
    setWindowTitle(QStringLiteral("Conexión ZNC"));
    setModal(true);
    setMinimumWidth(380);
    m_password->setEchoMode(QLineEdit::Password);
    m_user->setObjectName(QStringLiteral("zncUser"));
    m_password->setObjectName(QStringLiteral("zncPassword"));
    UiTheme::setButtonRole(m_connect, "primary");
    UiTheme::setButtonRole(m_cancel, "flat");
    // Enter in the user field reaches the dialog, which clicks its default button, so that path
    // also goes through tryAccept() and does nothing while the button is disabled.
    m_connect->setDefault(true);

    auto *title = new QLabel(QStringLiteral("Conexión ZNC"), this);
    title->setFont(UiTheme::fontPx(18, QFont::DemiBold));
    auto *text = new QLabel(QStringLiteral("Introduce tu usuario y contraseña de ZNC:"), this);
    text->setWordWrap(true);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(8);
    column->addWidget(title);
    column->addWidget(text);
    column->addSpacing(8);
    column->addWidget(caption(QStringLiteral("Usuario"), this));
    column->addWidget(m_user);
    column->addSpacing(4);
    column->addWidget(caption(QStringLiteral("Contraseña"), this));
    column->addWidget(m_password);
    column->addSpacing(12);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(m_cancel);
    actions->addWidget(m_connect);
    column->addLayout(actions);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_connect, &QPushButton::clicked, this, &ZncCredentialsDialog::tryAccept);
    connect(m_password, &QLineEdit::returnPressed, this, &ZncCredentialsDialog::tryAccept);
    // "Conectar" waits for both, and says so while it waits.
    auto refresh = [this] {
        // Applies the same trimmed test as tryAccept(), so a field holding only spaces leaves the
        // button disabled. If one test changes, the other has to follow.
        const bool ready =
            !m_user->text().trimmed().isEmpty() && !m_password->text().trimmed().isEmpty();
        m_connect->setEnabled(ready);
        m_connect->setToolTip(ready ? QString()
                                    : QStringLiteral("Escribe tu usuario y tu contraseña de ZNC"));
    };
    connect(m_user, &QLineEdit::textChanged, this, refresh);
    connect(m_password, &QLineEdit::textChanged, this, refresh);
    // textChanged fires only on a change, so this first call is what disables the button while
    // both fields are still empty.
    refresh();
}

// Checks the fields again although the button is disabled when one is blank, because returnPressed
// on the password field arrives whatever the state of the button.
void ZncCredentialsDialog::tryAccept()
{
    const QString user = m_user->text().trimmed();
    const QString password = m_password->text().trimmed();
    if (user.isEmpty() || password.isEmpty())
        return;
    // "usuario" and "clave" are stored as "usuario:clave". The member is filled before accept(),
    // since accept() emits the signals on which a caller may read it.
    m_credentials = user + u':' + password;
    accept();
}

// ---- ChannelPickerDialog ----

ChannelPickerDialog::ChannelPickerDialog(std::function<QList<ChannelDirectoryEntry>()> entries,
                                         QWidget *parent)
    : QDialog(parent)
    , m_entries(std::move(entries))
    , m_search(iconField(QStringLiteral("🔍"), QStringLiteral("Buscar canal..."), this))
    , m_count(new QLabel(this))
    , m_body(new QStackedWidget(this))
    , m_list(new QListWidget(m_body))
    , m_noMatch(new QLabel(QStringLiteral("No se encontraron canales"), m_body))
    , m_failed(new QWidget(m_body))
    , m_retry(new QPushButton(QStringLiteral("Reintentar"), m_failed))
{
    setWindowTitle(QStringLiteral("Canales disponibles"));
    setModal(true);
    // Despite its name this is the size of the parent's window, with 1024 x 768 standing in when
    // there is no parent.
    const QSize screen = parent && parent->window() ? parent->window()->size() : QSize(1024, 768);
    // Leaves a margin inside small windows and caps the size in large ones. A 400 x 600 window
    // gives 352 x 360, while 1024 x 768 gives 480 x 420.
    resize(qMin(screen.width() - 48, 480), qMin(int(screen.height() * 0.6), 420));

    auto *title = new QLabel(QStringLiteral("Canales disponibles"), this);
    title->setFont(UiTheme::fontPx(16, QFont::DemiBold));
    m_count->setFont(UiTheme::fontPx(12, QFont::Bold));
    m_count->setAlignment(Qt::AlignCenter);
    m_count->setMinimumWidth(28);
    const QColor primary = palette().color(QPalette::Highlight);
    m_count->setFixedHeight(22);
    // The alpha of 38 out of 255 is about 0.15, the strength ChannelRowDelegate uses for its
    // pills. The radius is half the fixed height of 22, which makes the ends round.
    m_count->setStyleSheet(QStringLiteral("QLabel { background: rgba(%1,%2,%3,38); color: %4;"
                                          " border-radius: 11px; padding: 0px 10px; }")
                               .arg(primary.red())
                               .arg(primary.green())
                               .arg(primary.blue())
                               .arg(primary.name()));

    // The list does not take ownership of a delegate, so passing the list as its parent is what
    // gets it deleted.
    m_list->setItemDelegate(new ChannelRowDelegate(m_list));
    m_list->setAccessibleName(QStringLiteral("Canales disponibles"));
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->setFrameShape(QFrame::NoFrame);
    // Mouse moves then reach the list with no button held, which serves the hover tint drawn by
    // the delegate.
    m_list->setMouseTracking(true);
    // Rows are 38 or 54 pixels high depending on their description, so the view may not reuse one
    // size for all of them.
    m_list->setUniformItemSizes(false);
    m_noMatch->setAlignment(Qt::AlignCenter);
    m_noMatch->setForegroundRole(QPalette::PlaceholderText);

    auto *failedColumn = new QVBoxLayout(m_failed);
    auto *cloud = new QLabel(QStringLiteral("☁"), m_failed);
    cloud->setFont(UiTheme::fontPx(36));
    cloud->setAlignment(Qt::AlignCenter);
    cloud->setForegroundRole(QPalette::PlaceholderText);
    auto *failedText = new QLabel(QStringLiteral("No se pudieron cargar los canales"), m_failed);
    failedText->setAlignment(Qt::AlignCenter);
    m_retry->setIcon(LoginGlyphs::icon(QStringLiteral("⟳"), primary));
    UiTheme::setButtonRole(m_retry, "flat");
    failedColumn->addStretch(1);
    failedColumn->addWidget(cloud);
    failedColumn->addWidget(failedText);
    failedColumn->addWidget(m_retry, 0, Qt::AlignHCenter);
    failedColumn->addStretch(1);

    // rebuild() selects these pages by widget pointer and not by index, so their order here
    // carries no meaning. A new page has to be added to the stack before it can be made current.
    m_body->addWidget(m_list);
    m_body->addWidget(m_noMatch);
    m_body->addWidget(m_failed);

    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    titleRow->addWidget(m_count);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(12);
    column->addLayout(titleRow);
    column->addWidget(m_search);
    column->addWidget(m_body, 1);

    // Each edit of the search text filters the list anew.
    connect(m_search, &QLineEdit::textChanged, this, &ChannelPickerDialog::rebuild);
    // Enter takes the typed name, listed or not; Down walks into the list.
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        // When no name comes back the dialog stays open. Otherwise m_picked is set before
        // accept(), because the finished handler reads it.
        if (const std::optional<QString> name =
                ChannelDirectory::nameForEnter(m_search->text(), m_shown)) {
            m_picked = *name;
            accept();
        }
    });
    m_search->installEventFilter(this);
    // A click serves the mouse and activation serves the keyboard inside the list. Both pass the
    // row number on to pick().
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { pick(m_list->row(item)); });
    connect(m_list, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { pick(m_list->row(item)); });
    connect(m_retry, &QPushButton::clicked, this, [this] {
        // Retrying closes the dialog as a rejection, and this flag is what tells it apart from a
        // plain cancel. It is set before reject() because LoginChannelField reads it while
        // finished is being emitted.
        m_retryChosen = true;
        reject();
    });
    // Runs last because it needs the stack's pages in place to choose the first one.
    rebuild();
    m_search->setFocus();
}

// Asks the callback for the entries, filters them by the search text and fills the list from
// scratch. m_shown and the list rows are replaced together, which keeps row i of the list equal to
// m_shown[i], as pick() requires.
void ChannelPickerDialog::rebuild()
{
    // The entries are fetched on every rebuild and not kept, so a directory that changed since the
    // last edit shows up with the next one. A missing callback is treated as an empty directory.
    const QList<ChannelDirectoryEntry> all =
        m_entries ? m_entries() : QList<ChannelDirectoryEntry>();
    m_shown = all.isEmpty() ? all : ChannelDirectory::rowsFor(all, m_search->text());
    // Counts the rows that passed the filter, not the whole directory.
    m_count->setText(QString::number(m_shown.size()));
    m_list->clear();
    for (const ChannelDirectoryEntry &e : std::as_const(m_shown)) {
        // Passing m_list to the constructor appends the item and gives the list ownership of it,
        // so clear() also deletes it.
        auto *item = new QListWidgetItem(e.name, m_list);
        item->setData(NameRole, e.name);
        item->setData(UsersRole, e.users);
        item->setData(DescriptionRole, e.description);
        item->setToolTip(e.description);
        // Read as the row shows it: the name, the user count when known, the description.
        QStringList spoken{e.name};
        if (ChannelDirectory::showsUserCount(e))
            spoken.append(QStringLiteral("%1 usuarios").arg(e.users));
        if (!e.description.isEmpty())
            spoken.append(e.description);
        // An entry with 25 users could be read as "#ayuda, 25 usuarios, Dudas". Parts that are
        // unknown or empty are left out together with their comma.
        item->setData(Qt::AccessibleTextRole, spoken.join(QStringLiteral(", ")));
    }
    // The unfiltered list is tested first, because m_shown is empty in both cases. With 12 entries
    // and no match the "not found" label appears; with no entries at all the retry page does.
    if (all.isEmpty())
        m_body->setCurrentWidget(m_failed);
    else if (m_shown.isEmpty())
        m_body->setCurrentWidget(m_noMatch);
    else
        m_body->setCurrentWidget(m_list);
}

bool ChannelPickerDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Down moves into the list only while the list page is showing and has a row to land on. The
    // key is then consumed; in the other cases the base class handles the event.
    if (watched == m_search && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down && m_list->count() > 0 &&
        m_body->currentWidget() == m_list) {
        m_list->setFocus();
        m_list->setCurrentRow(0);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Gives the message of the page that stands in for the list, or an empty string while the list
// itself is showing. The failure text repeats the literal used in the constructor, so the two are
// edited together.
QString ChannelPickerDialog::emptyText() const
{
    if (m_body->currentWidget() == m_noMatch)
        return m_noMatch->text();
    if (m_body->currentWidget() == m_failed)
        return QStringLiteral("No se pudieron cargar los canales");
    return QString();
}

void ChannelPickerDialog::pick(int row)
{
    // QListWidget::row() gives -1 for an item it does not hold, and such a row leaves the dialog
    // open with nothing picked.
    if (row < 0 || row >= m_shown.size())
        return;
    m_picked = m_shown.at(row).name;
    accept();
}

// ---- CreditsDialog ----

namespace {

// A rounded card tinted with the colour.
QFrame *creditsCard(const QColor &tint, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("creditsCard"));
    // The #creditsCard selector keeps the background and border on the frame, so the labels inside
    // do not inherit them. The cards share the object name but each carries its own style sheet,
    // which lets their tints differ.
    card->setStyleSheet(QStringLiteral("#creditsCard { background: %1; border: 1px solid %2;"
                                       " border-radius: 14px; }")
                            .arg(UiTheme::css(UiTheme::withAlpha(tint, 0.12)),
                                 UiTheme::css(UiTheme::withAlpha(tint, 0.35))));
    return card;
}

QLabel *creditsText(const QString &text, int px, QFont::Weight weight, QWidget *parent,
                    bool italic = false)
{
    auto *l = new QLabel(text, parent);
    QFont f = UiTheme::fontPx(px, weight);
    f.setItalic(italic);
    l->setFont(f);
    l->setWordWrap(true);
    // Keeps text such as the "</>" badge from being interpreted as markup.
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

CreditsDialog::CreditsDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("creditsDialog"));
    setWindowTitle(QStringLiteral("Créditos y Apoyos"));
    // Reads the title back, so it has to come after setWindowTitle(). The band's heading further
    // down takes its text the same way.
    setAccessibleName(windowTitle());
    setModal(true);
    setMaximumWidth(500);
    const QColor green(0x4C, 0xAF, 0x50);
    const QColor red(0xF4, 0x43, 0x36);
    auto *column = new QVBoxLayout(this);
    // No margin at the sides or top lets the coloured band reach the dialog's edges; the content
    // layout below adds its own side margins.
    column->setContentsMargins(0, 0, 0, 20);
    column->setSpacing(12);

    auto *band = new QWidget(this);
    band->setObjectName(QStringLiteral("creditsBand"));
    // Makes this plain QWidget paint the background given by its style sheet, without which the
    // white labels would lose their coloured ground.
    band->setAttribute(Qt::WA_StyledBackground);
    band->setStyleSheet(QStringLiteral("#creditsBand { background: qlineargradient(x1:0, y1:0, "
                                       "x2:1, y2:0, stop:0 %1, stop:1 %2); border-top-left-radius:"
                                       " 16px; border-top-right-radius: 16px; }"
                                       " #creditsBand QLabel { color: white; }")
                            .arg(UiTheme::css(UiTheme::primary()),
                                 UiTheme::css(UiTheme::secondary())));
    auto *bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(20, 16, 20, 16);
    bandRow->addWidget(creditsText(QStringLiteral("ℹ️"), 20, QFont::Normal, band));
    bandRow->addWidget(creditsText(windowTitle(), 20, QFont::Bold, band), 1);
    column->addWidget(band);

    auto *content = new QVBoxLayout;
    content->setContentsMargins(20, 0, 20, 0);
    content->setSpacing(12);
    // The programming credit as the app gives it; no person is named.
    QFrame *lead = creditsCard(UiTheme::primary(), this);
    auto *leadRow = new QHBoxLayout(lead);
    leadRow->setContentsMargins(14, 12, 14, 12);
    auto *badge = creditsText(QStringLiteral("</>"), 13, QFont::Bold, lead);
    // A 36-pixel square with a radius of 18 comes out as a circle.
    badge->setFixedSize(36, 36);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 18px;")
                             .arg(UiTheme::css(UiTheme::withAlpha(UiTheme::primary(), 0.25))));
    leadRow->addWidget(badge);
    auto *leadText = new QVBoxLayout;
    leadText->addWidget(
        creditsText(QStringLiteral("Programador Principal"), 11, QFont::Normal, lead));
    leadText->addWidget(
        creditsText(QStringLiteral("El equipo de Tertulix"), 18, QFont::Bold, lead));
    leadRow->addLayout(leadText, 1);
    content->addWidget(lead);

    auto *pair = new QHBoxLayout;
    pair->setSpacing(12);
    QFrame *free = creditsCard(green, this);
    auto *freeRow = new QHBoxLayout(free);
    freeRow->addWidget(creditsText(QStringLiteral("🎉"), 16, QFont::Normal, free));
    freeRow->addWidget(creditsText(QStringLiteral("Uso completamente gratuito"), 13,
                                   QFont::DemiBold, free),
                       1);
    pair->addWidget(free, 1);
    QFrame *thanks = creditsCard(red, this);
    auto *thanksRow = new QHBoxLayout(thanks);
    thanksRow->addWidget(creditsText(QStringLiteral("❤️"), 16, QFont::Normal, thanks));
    thanksRow->addWidget(creditsText(QStringLiteral("Gracias por usar Parlanet IRC"), 13,
                                     QFont::DemiBold, thanks, true),
                         1);
    pair->addWidget(thanks, 1);
    content->addLayout(pair);

    QFrame *community = creditsCard(UiTheme::secondary(), this);
    auto *communityColumn = new QVBoxLayout(community);
    communityColumn->setContentsMargins(14, 12, 14, 12);
    communityColumn->setSpacing(8);
    communityColumn->addWidget(creditsText(
        QStringLiteral("👥  Agradecimientos a la comunidad Parlanet:"), 14, QFont::Bold, community));
    communityColumn->addWidget(creditsText(
        QStringLiteral("A quienes moderan los canales, a los DJ de Vexaria Radio y a toda la "
                       "comunidad de Parlanet."),
        13, QFont::Normal, community));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(6);
    const char *contributions[] = {"Feedback y contribuciones", "Aportes y sugerencias",
                                   "Apoyo y contribuciones",    "Testeo y avisos de fallos",
                                   "Ayuda incansable durante años",
                                   "Estar siempre ahí ayudándome"};
    // Fills the grid column by column, three rows deep: i = 4 goes to row 4 % 3 = 1, column 4 / 3
    // = 1. The bound has to match the length of the array, and another entry would open a third
    // column.
    for (int i = 0; i < 6; ++i)
        grid->addWidget(creditsText(QStringLiteral("•  ") + QString::fromUtf8(contributions[i]),
                                    12, QFont::Normal, community),
                        i % 3, i / 3);
    communityColumn->addLayout(grid);
    communityColumn->addWidget(creditsText(
        QStringLiteral("Gracias a todos por hacer de Tertulix una mejor aplicación."), 12,
        QFont::Normal, community, true));
    content->addWidget(community);
    content->addWidget(creditsText(QStringLiteral("Hecho con Qt, QCoro y qtkeychain."), 11,
                                   QFont::Normal, this));

    auto *close = new QPushButton(QStringLiteral("Cerrar"), this);
    close->setAccessibleName(QStringLiteral("Cerrar"));
    close->setFont(UiTheme::fontPx(15, QFont::Bold));
    close->setMinimumHeight(44);
    UiTheme::setButtonRole(close, "primary");
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    content->addWidget(close);
    column->addLayout(content);

    // At most 500 wide; a narrower window gives what it has.
    const int room = parent ? parent->window()->width() - 24 : 500;
    resize(std::clamp(room, 280, 500), sizeHint().height());
}

// ---- ThemePickerDialog ----

namespace {

// Paints a theme as a card with its colour swatch, its name and a tick on the current one. It
// holds copies of the themes and of the current name, so both stay as they were when the dialog
// was opened.
class ThemeRowDelegate : public QStyledItemDelegate
{
public:
    ThemeRowDelegate(const QList<ColorTheme> &themes, QString current, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_themes(themes)
        , m_current(std::move(current))
    {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return {300, 64};
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        // The colours are looked up by row number and not from the item's data, so the list must
        // hold one item per theme in the same order and must not be sorted.
        const ColorTheme &t = m_themes.at(index.row());
        const QColor first = UiTheme::color(t.primary);
        const QColor second = UiTheme::color(t.secondary);
        // The marked row is the one whose name equals the current theme's, whatever row the list
        // view has selected.
        const bool selected = t.name == m_current;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(option.rect).adjusted(2, 4, -2, -4);
        if (selected) {
            QLinearGradient bg(r.topLeft(), r.topRight());
            bg.setColorAt(0, UiTheme::withAlpha(first, 0.10));
            bg.setColorAt(1, UiTheme::withAlpha(second, 0.10));
            p->setBrush(bg);
            p->setPen(QPen(first, 2.5));
        } else {
            p->setBrush(option.state & QStyle::State_MouseOver
                            ? UiTheme::withAlpha(option.palette.color(QPalette::Text), 0.05)
                            : QColor(Qt::transparent));
            p->setPen(QPen(UiTheme::withAlpha(QColor(0xFF9E9E9E), 0.3), 1));
        }
        p->drawRoundedRect(r, 12, 12);
        // Centres the 40-pixel swatch: a 64-pixel row leaves r 56 high after its inset, so the
        // offset is (56 - 40) / 2 = 8.
        const QRectF square(r.left() + 8, r.top() + (r.height() - 40) / 2, 40, 40);
        QLinearGradient g(square.topLeft(), square.bottomRight());
        g.setColorAt(0, first);
        g.setColorAt(1, second);
        p->setPen(Qt::NoPen);
        p->setBrush(g);
        p->drawRoundedRect(square, 10, 10);
        p->setBrush(UiTheme::color(t.accent));
        p->setPen(QPen(Qt::white, 2));
        p->drawEllipse(square.center(), 10, 10);
        QFont f = UiTheme::fontPx(16, selected ? QFont::Bold : QFont::DemiBold);
        p->setFont(f);
        p->setPen(selected ? first : option.palette.color(QPalette::Text));
        // The name starts 62 pixels into the card and ends 58 before its right edge. The tick's
        // circle reaches only 33 pixels in from that edge, so the two do not overlap.
        p->drawText(QRectF(square.right() + 14, r.top(), r.width() - 120, r.height()),
                    Qt::AlignVCenter | Qt::AlignLeft, t.name);
        if (selected) {
            const QPointF c(r.right() - 22, r.center().y());
            p->setPen(Qt::NoPen);
            p->setBrush(first);
            p->drawEllipse(c, 11, 11);
            p->setPen(QPen(UiTheme::contrastOn(first), 2, Qt::SolidLine, Qt::RoundCap));
            // Two strokes that meet at (-1, 4) from the centre form the tick, drawn in the colour
            // contrastOn() returns for the disc beneath it.
            p->drawLine(c + QPointF(-5, 0), c + QPointF(-1, 4));
            p->drawLine(c + QPointF(-1, 4), c + QPointF(5, -4));
        }
        p->restore();
    }

private:
    QList<ColorTheme> m_themes;
    QString m_current;
};

} // namespace

ThemePickerDialog::ThemePickerDialog(const QList<ColorTheme> &themes, const QString &currentName,
                                     std::function<void(const ColorTheme &)> choose,
                                     QWidget *parent)
    : QDialog(parent)
    , m_themes(themes)
    , m_choose(std::move(choose))
    , m_list(new QListWidget(this))
{
    setWindowTitle(QStringLiteral("Seleccionar Tema"));
    setModal(true);
    resize(380, 520);
    auto *title = new QLabel(QStringLiteral("Seleccionar Tema"), this);
    title->setFont(UiTheme::fontPx(20, QFont::Bold));
    // The delegate and m_themes get the same list, and the loop below adds the items in that
    // order. This is what lets both paint() and chooseRow() use the bare row number.
    m_list->setItemDelegate(new ThemeRowDelegate(themes, currentName, m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    for (const ColorTheme &t : themes)
        new QListWidgetItem(t.name, m_list);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(12);
    column->addWidget(title);
    column->addWidget(m_list, 1);
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { chooseRow(m_list->row(item)); });
}

int ThemePickerDialog::rowCount() const
{
    return m_list->count();
}

// Runs the callback while the dialog is still open and closes it afterwards. A row out of range
// does nothing and leaves the dialog open, whereas a missing callback still closes it as accepted.
void ThemePickerDialog::chooseRow(int row)
{
    if (row < 0 || row >= m_themes.size())
        return;
    if (m_choose)
        m_choose(m_themes.at(row));
    accept();
}
