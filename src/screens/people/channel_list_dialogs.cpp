#include "channel_list_dialogs.h"

#include "screens/chat/chat_screen_dialogs.h"
#include "screens/chat/chat_widgets.h"
#include "services/irc/irc_service.h"
#include "ui/painted_row_delegate.h"
#include "ui/theme.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QListView>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <numeric>

namespace {

const QColor kBlue(0x21, 0x96, 0xF3);
const QColor kAmber(0xFF, 0xB3, 0x00);

QLabel *plainLabel(const QString &text, QWidget *parent, double pt = 0, bool bold = false)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    if (pt > 0)
        f.setPointSizeF(pt);
    f.setBold(bold);
    l->setFont(f);
    return l;
}

QString usersText(int users)
{
    return users == 1 ? QStringLiteral("1 usuario") : QStringLiteral("%1 usuarios").arg(users);
}

// A symbol drawn as an icon: a field's action shows icons, not text.
QIcon symbolIcon(const QString &symbol, const QColor &colour)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = QApplication::font();
    f.setPixelSize(22);
    f.setBold(true);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(pm.rect(), Qt::AlignCenter, symbol);
    return QIcon(pm);
}

// A field's icon or button from an action, named for screen readers.
void addFieldAction(QLineEdit *field, QAction *action, QLineEdit::ActionPosition position,
                    const QString &name)
{
    action->setIcon(symbolIcon(action->text(), field->palette().color(QPalette::PlaceholderText)));
    field->addAction(action, position);
    for (QToolButton *b : field->findChildren<QToolButton *>()) {
        if (b->defaultAction() == action)
            b->setAccessibleName(name);
    }
}

bool isOfficial(const QString &channel)
{
    return channel.toLower() == QLatin1String("#parlanet");
}

// One card per channel: the "#" square, name, official badge, user pill, topic, "Unirse".
class ChannelCardDelegate : public QStyledItemDelegate
{
public:
    ChannelCardDelegate(const ChatColours &colours, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_colours(colours)
    {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool topic = !index.data(ChannelCardModel::TopicRole).toString().isEmpty();
        const int line = option.fontMetrics.height();
        return QSize(option.rect.width(), std::max(72, 24 + line * (topic ? 4 : 2)));
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect card = option.rect.adjusted(6, 4, -6, -4);
        const bool hot = option.state & (QStyle::State_MouseOver | QStyle::State_Selected);
        const QPalette &pal = option.palette;
        QPainterPath frame;
        frame.addRoundedRect(card, 12, 12);
        p->fillPath(frame, hot ? ChatColours::withAlpha(m_colours.primary, 0.12)
                               : pal.color(QPalette::Base));
        p->setPen(QPen(ChatColours::withAlpha(pal.color(QPalette::Text), 0.15), 1));
        p->drawPath(frame);

        const QRect square(card.left() + 12, card.top() + 12, 48, 48);
        QLinearGradient g(square.topLeft(), square.bottomRight());
        g.setColorAt(0, m_colours.headerFrom());
        g.setColorAt(1, m_colours.headerTo());
        QPainterPath sq;
        sq.addRoundedRect(square, 10, 10);
        p->fillPath(sq, g);
        QFont f = option.font;
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.5);
        p->setFont(f);
        p->setPen(m_colours.headerText());
        p->drawText(square, Qt::AlignCenter, QStringLiteral("#"));

        // The "Unirse" button at the right end.
        QFont bf = option.font;
        bf.setBold(true);
        const QFontMetrics bfm(bf);
        const QString joinText =
            ChannelBrowserList::cardActionLabel(index.data(ChannelCardModel::JoinedRole).toBool());
        const QRect join(card.right() - 16 - bfm.horizontalAdvance(joinText) - 20,
                         card.center().y() - 16, bfm.horizontalAdvance(joinText) + 20, 32);
        QPainterPath jb;
        jb.addRoundedRect(join, 16, 16);
        p->fillPath(jb, m_colours.primary);
        p->setFont(bf);
        p->setPen(ChatColours::contrastText(m_colours.primary));
        p->drawText(join, Qt::AlignCenter, joinText);

        // Name, badge and users pill on the first line.
        const int left = square.right() + 12;
        const int right = join.left() - 12;
        QFont nf = option.font;
        nf.setBold(true);
        nf.setPointSizeF(nf.pointSizeF() * 1.15);
        const QFontMetrics nfm(nf);
        const QString users = QString::number(index.data(ChannelCardModel::UsersRole).toInt());
        QFont sf = option.font;
        sf.setPointSizeF(sf.pointSizeF() * 0.9);
        const QFontMetrics sfm(sf);
        const QString pillText = QStringLiteral("👥 ") + users;
        const int pillW = sfm.horizontalAdvance(pillText) + 16;
        const bool official = index.data(ChannelCardModel::OfficialRole).toBool();
        const QString badge = QStringLiteral("✔ Canal Oficial");
        const int badgeW = official ? sfm.horizontalAdvance(badge) + 14 : 0;
        const int top = card.top() + 12;
        const int nameW = std::max(20, right - left - pillW - (official ? badgeW + 8 : 0) - 8);
        const QString name =
            nfm.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, nameW);
        p->setFont(nf);
        p->setPen(pal.color(QPalette::Text));
        p->drawText(QRect(left, top, nameW, nfm.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
        int x = left + nfm.horizontalAdvance(name) + 8;
        p->setFont(sf);
        if (official) {
            const QRect b(x, top + (nfm.height() - sfm.height() - 4) / 2, badgeW, sfm.height() + 4);
            QPainterPath bp;
            bp.addRoundedRect(b, 6, 6);
            p->fillPath(bp, ChatColours::withAlpha(kAmber, 0.2));
            p->setPen(kAmber.darker(130));
            QFont bold = sf;
            bold.setBold(true);
            p->setFont(bold);
            p->drawText(b, Qt::AlignCenter, badge);
            p->setFont(sf);
            x = b.right() + 8;
        }
        const QRect pill(right - pillW, top + (nfm.height() - sfm.height() - 4) / 2, pillW,
                         sfm.height() + 4);
        QPainterPath pp;
        pp.addRoundedRect(pill, pill.height() / 2.0, pill.height() / 2.0);
        p->fillPath(pp, ChatColours::withAlpha(m_colours.primary, 0.18));
        p->setPen(pal.color(QPalette::Text));
        p->drawText(pill, Qt::AlignCenter, pillText);

        // The topic, up to four lines.
        const QString topic = index.data(ChannelCardModel::TopicRole).toString();
        if (!topic.isEmpty()) {
            p->setPen(pal.color(QPalette::PlaceholderText));
            const QRect t(left, top + nfm.height() + 4, right - left,
                          card.bottom() - 8 - (top + nfm.height() + 4));
            const QFontMetrics fm(option.font);
            p->setFont(option.font);
            const int lines = std::max(1, std::min(4, t.height() / fm.height()));
            QString text = topic;
            QTextLayout layout(text, option.font);
            layout.beginLayout();
            QStringList out;
            for (int i = 0; i < lines; ++i) {
                QTextLine l = layout.createLine();
                if (!l.isValid())
                    break;
                l.setLineWidth(t.width());
                out.append(text.mid(l.textStart(), l.textLength()));
            }
            layout.endLayout();
            if (!out.isEmpty()) {
                const qsizetype used =
                    std::accumulate(out.cbegin(), out.cend(), qsizetype(0),
                                    [](qsizetype n, const QString &s) { return n + s.size(); });
                if (used < text.size())
                    out.last() =
                        fm.elidedText(out.last() + text.mid(used), Qt::ElideRight, t.width());
            }
            for (int i = 0; i < out.size(); ++i)
                p->drawText(QRect(t.left(), t.top() + i * fm.height(), t.width(), fm.height()),
                            Qt::AlignLeft | Qt::AlignVCenter, out[i].trimmed());
        }
        p->restore();
    }

private:
    ChatColours m_colours;
};

} // namespace

// ---- "/list" result ----

ChannelListDialog::ChannelListDialog(const QList<ChannelListEntry> &entries,
                                     const std::optional<QString> &pattern,
                                     const ChatColours &colours, QWidget *parent)
    : QDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    resize(480, 560);
    const QString title =
        QStringLiteral("Lista de Canales") +
        (pattern && !pattern->isEmpty() ? QStringLiteral(" (%1)").arg(*pattern) : QString());
    setWindowTitle(title);
    setAccessibleName(title);
    auto *v = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    QLabel *icon = plainLabel(QStringLiteral("☰"), this, 14);
    icon->setStyleSheet(QStringLiteral("color: %1;").arg(kBlue.name()));
    head->addWidget(icon);
    head->addWidget(plainLabel(title, this, 13, true), 1);
    v->addLayout(head);
    if (entries.isEmpty()) {
        m_empty = QStringLiteral("No se encontraron canales");
        v->addWidget(plainLabel(m_empty, this), 1, Qt::AlignCenter);
    } else {
        m_list = new QListWidget(this);
        m_list->setAccessibleName(QStringLiteral("Canales"));
        m_list->setUniformItemSizes(true);
        m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_list->setMouseTracking(true);
        // A big network answers with tens of thousands of channels: painted rows.
        m_list->setItemDelegate(new PaintedRowDelegate(colours.accent, m_list));
        for (const ChannelListEntry &e : entries) {
            const QString topic = ChannelBrowserList::plainTopic(e.topic);
            const QString shownTopic = topic.isEmpty() ? QStringLiteral("Sin topic") : topic;
            auto *item = new QListWidgetItem(m_list);
            PaintedRow row;
            row.title = e.channel;
            row.wrapped = shownTopic;
            row.trail = QString::number(e.users);
            row.trailPill = true;
            PaintedRowDelegate::setRow(
                item, row,
                QStringList{e.channel, shownTopic, usersText(e.users)}.join(QStringLiteral(" | ")));
            item->setToolTip(QStringLiteral("Unirse a %1").arg(e.channel));
        }
        auto joinItem = [this](QListWidgetItem *item) {
            const QString ch = PaintedRowDelegate::row(item).title;
            accept();
            Q_EMIT joinRequested(ch);
        };
        connect(m_list, &QListWidget::itemClicked, this, joinItem);
        connect(m_list, &QListWidget::itemActivated, this, joinItem);
        v->addWidget(m_list, 1);
    }
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *close = buttons->addButton(QStringLiteral("Cerrar"), QDialogButtonBox::RejectRole);
    close->setAccessibleName(QStringLiteral("Cerrar"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    v->addWidget(buttons);
}

QStringList ChannelListDialog::shownRows() const
{
    if (!m_list)
        return {m_empty};
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i)
        out.append(m_list->item(i)->text());
    return out;
}

// ---- Browser ----

void ChannelCardModel::setEntries(const QList<ChannelListEntry> &entries,
                                  const QSet<QString> &joined)
{
    beginResetModel();
    m_entries = entries;
    m_joined = joined;
    endResetModel();
}

int ChannelCardModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant ChannelCardModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const ChannelListEntry &e = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return e.channel;
    case UsersRole:
        return e.users;
    case TopicRole:
        return e.topic;
    case OfficialRole:
        return isOfficial(e.channel);
    case JoinedRole:
        return isJoined(e);
    case Qt::AccessibleTextRole:
        return QStringList{e.channel,
                           isOfficial(e.channel) ? QStringLiteral("Canal Oficial") : QString(),
                           usersText(e.users), e.topic,
                           isJoined(e) ? QStringLiteral("ya estás en el canal") : QString()}
            .filter(QRegularExpression(QStringLiteral("\\S")))
            .join(QStringLiteral(", "));
    case Qt::ToolTipRole:
        return ChannelBrowserList::cardActionTip(e.channel, isJoined(e));
    default:
        return {};
    }
}

ChannelListBrowser::ChannelListBrowser(IRCService &service, const ChatColours &colours,
                                       QWidget *parent)
    : QDialog(parent)
    , m_service(service)
    , m_colours(colours)
    , m_request(new ChannelListRequest(service, this))
    , m_model(new ChannelCardModel(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Lista de Canales"));
    setAccessibleName(QStringLiteral("Lista de Canales"));
    const QRect screen =
        (parent && parent->screen() ? parent->screen() : QApplication::primaryScreen())
            ->availableGeometry();
    resize(std::max(560, int(screen.width() * 0.9)), std::max(480, int(screen.height() * 0.8)));
    if (parent)
        resize(std::min(width(), std::max(560, int(parent->window()->width() * 0.9))),
               std::min(height(), std::max(480, int(parent->window()->height() * 0.8))));

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 12);

    // Header.
    auto *header = new GradientHeader(this);
    header->setColours(colours);
    auto *hh = new QHBoxLayout(header);
    hh->setContentsMargins(16, 12, 12, 12);
    // One ink that reads across the whole gradient, for the texts and the close button alike.
    const QString ink = colours.headerText().name();
    QLabel *icon = plainLabel(QStringLiteral("☰"), header, 16);
    icon->setStyleSheet(QStringLiteral("color: %1; background: rgba(255,255,255,50);"
                                       " border-radius: 8px; padding: 4px 10px;")
                            .arg(ink));
    hh->addWidget(icon);
    auto *titles = new QVBoxLayout;
    QLabel *title = plainLabel(QStringLiteral("Lista de Canales"), header, 15, true);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(ink));
    titles->addWidget(title);
    m_count = plainLabel(QString(), header);
    m_count->setStyleSheet(QStringLiteral("color: %1;").arg(ink));
    titles->addWidget(m_count);
    hh->addLayout(titles, 1);
    auto *close = new QToolButton(header);
    close->setText(QStringLiteral("✕"));
    close->setToolTip(QStringLiteral("Cerrar"));
    close->setAccessibleName(QStringLiteral("Cerrar"));
    close->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: transparent;"
                                        " border: none; font-size: 16px; padding: 2px 6px; }"
                                        "QToolButton:hover { background: rgba(255,255,255,40);"
                                        " border-radius: 6px; }")
                             .arg(ink) +
                         UiTheme::focusRing(QStringLiteral("QToolButton"), QColor(ink)));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    hh->addWidget(close, 0, Qt::AlignTop);
    v->addWidget(header);

    // Sort bar.
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(12, 8, 12, 0);
    const QList<std::pair<ChannelListSortColumn, QString>> columns{
        {ChannelListSortColumn::users, QStringLiteral("Usuarios")},
        {ChannelListSortColumn::name, QStringLiteral("Nombre")},
        {ChannelListSortColumn::topic, QStringLiteral("Temática")}};
    for (const auto &[column, label] : columns) {
        auto *b = new QPushButton(label, this);
        b->setProperty("label", label);
        b->setAccessibleName(QStringLiteral("Ordenar por ") + label.toLower());
        b->setCheckable(true);
        // Enter in the search box must not press a button of the dialog.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, column = column] {
            m_list.toggleSort(column);
            refresh();
        });
        bar->addWidget(b, 1);
        m_sorts.append(b);
    }
    m_refresh = new QToolButton(this);
    m_refresh->setText(QStringLiteral("⟳"));
    m_refresh->setToolTip(QStringLiteral("Recargar lista"));
    m_refresh->setAccessibleName(QStringLiteral("Recargar lista"));
    connect(m_refresh, &QToolButton::clicked, this, &ChannelListBrowser::load);
    bar->addWidget(m_refresh);
    v->addLayout(bar);

    // Search and the manual join.
    auto *searchRow = new QVBoxLayout;
    searchRow->setContentsMargins(12, 4, 12, 0);
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(QStringLiteral("Buscar por nombre o temática..."));
    m_search->setAccessibleName(QStringLiteral("Buscar canales"));
    addFieldAction(m_search, new QAction(QStringLiteral("🔍"), m_search), QLineEdit::LeadingPosition,
                   QStringLiteral("Buscar"));
    auto *clear = new QAction(QStringLiteral("✕"), m_search);
    clear->setToolTip(QStringLiteral("Borrar"));
    connect(clear, &QAction::triggered, m_search, &QLineEdit::clear);
    addFieldAction(m_search, clear, QLineEdit::TrailingPosition, QStringLiteral("Borrar"));
    clear->setVisible(false);
    connect(m_search, &QLineEdit::textChanged, this, [this, clear](const QString &text) {
        clear->setVisible(!text.isEmpty());
        m_list.setSearch(text);
        refresh();
    });
    searchRow->addWidget(m_search);
    m_manual = new QPushButton(QStringLiteral("+  Unirse a canal manualmente"), this);
    m_manual->setAccessibleName(QStringLiteral("Unirse a canal manualmente"));
    m_manual->setAutoDefault(false);
    connect(m_manual, &QPushButton::clicked, this, &ChannelListBrowser::openManualJoin);
    searchRow->addWidget(m_manual);
    v->addLayout(searchRow);

    // Body.
    m_body = new QStackedWidget(this);
    auto *message = new QWidget(m_body);
    auto *mv = new QVBoxLayout(message);
    mv->addStretch(1);
    auto *spinner = new SpinnerWidget(32, message);
    spinner->setColour(colours.primary);
    spinner->setAccessibleName(QStringLiteral("Cargando"));
    spinner->setObjectName(QStringLiteral("browserSpinner"));
    mv->addWidget(spinner, 0, Qt::AlignHCenter);
    m_bodyText = plainLabel(QString(), message);
    m_bodyText->setAlignment(Qt::AlignCenter);
    mv->addWidget(m_bodyText);
    mv->addStretch(1);
    m_body->addWidget(message);
    m_cards = new QListView(m_body);
    m_cards->setModel(m_model);
    m_cards->setItemDelegate(new ChannelCardDelegate(colours, m_cards));
    m_cards->setAccessibleName(QStringLiteral("Canales disponibles"));
    m_cards->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_cards->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_cards->setUniformItemSizes(false);
    m_cards->setMouseTracking(true);
    m_cards->setFrameShape(QFrame::NoFrame);
    m_cards->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto joinIndex = [this](const QModelIndex &i) {
        if (i.isValid())
            join(i.data(Qt::DisplayRole).toString());
    };
    connect(m_cards, &QListView::clicked, this, joinIndex);
    connect(m_cards, &QListView::activated, this, joinIndex);
    m_body->addWidget(m_cards);
    auto *bodyBox = new QVBoxLayout;
    bodyBox->setContentsMargins(8, 8, 8, 0);
    bodyBox->addWidget(m_body);
    v->addLayout(bodyBox, 1);

    connect(m_request, &ChannelListRequest::ready, this,
            [this](const QList<ChannelListEntry> &entries) {
                m_list.setEntries(entries);
                refresh();
            });
    connect(m_request, &ChannelListRequest::failed, this, [this](const QString &text) {
        refresh();
        m_bodyText->setText(text);
    });
    m_search->setFocus();
    load();
}

QString ChannelListBrowser::countText() const
{
    return m_count->text();
}

QString ChannelListBrowser::bodyText() const
{
    return m_body->currentIndex() == 0 ? m_bodyText->text() : QString();
}

QPushButton *ChannelListBrowser::sortButton(ChannelListSortColumn column) const
{
    return m_sorts.value(int(column));
}

void ChannelListBrowser::load()
{
    m_request->start();
    refresh();
}

void ChannelListBrowser::refresh()
{
    const bool loading = m_request->isLoading();
    m_refresh->setEnabled(!loading);
    m_refresh->setToolTip(loading ? QStringLiteral("Recargar lista (esperando la lista actual)")
                                  : QStringLiteral("Recargar lista"));
    m_count->setText(m_list.countText());
    for (int i = 0; i < m_sorts.size(); ++i) {
        QPushButton *b = m_sorts[i];
        const bool on = int(m_list.sortColumn()) == i;
        b->setChecked(on);
        const QString label = b->property("label").toString();
        b->setText(on ? label + (m_list.ascending() ? QStringLiteral(" ↑") : QStringLiteral(" ↓"))
                      : label);
        QFont f = b->font();
        f.setBold(on);
        b->setFont(f);
        b->setStyleSheet(
            on ? QStringLiteral("QPushButton { background: %1; border: 2px solid %2; color: %2;"
                                " border-radius: 8px; padding: 6px; }")
                     .arg(ChatColours::withAlpha(m_colours.primary, 0.2).name(QColor::HexArgb),
                          m_colours.primary.name())
               : QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 8px;"
                                " padding: 6px; }")
                     .arg(ChatColours::withAlpha(m_colours.textSecondary, 0.3)
                              .name(QColor::HexArgb)));
    }
    auto *spinner = findChild<SpinnerWidget *>(QStringLiteral("browserSpinner"));
    if (loading) {
        m_bodyText->setText(QStringLiteral("Cargando canales..."));
        spinner->show();
        m_body->setCurrentIndex(0);
        return;
    }
    spinner->hide();
    QSet<QString> joined;
    for (const QString &ch : m_service.joinedChannels())
        joined.insert(ch.toLower());
    m_model->setEntries(m_list.shown(), joined);
    if (m_list.shown().isEmpty()) {
        m_bodyText->setText(QStringLiteral("📥\n") + m_list.emptyText());
        m_body->setCurrentIndex(0);
    } else {
        m_body->setCurrentIndex(1);
    }
}

void ChannelListBrowser::join(const QString &name)
{
    QString ch = name.trimmed().toLower();
    if (ch.isEmpty())
        return;
    if (!ch.startsWith(u'#'))
        ch.prepend(u'#');
    // Only a single name reaches the JOIN.
    if (!IrcCodec::isChannelName(ch))
        return;
    Q_EMIT joinRequested(ch);
    accept();
}

void ChannelListBrowser::openManualJoin()
{
    auto *d = new BrowserJoinDialog(this);
    connect(d, &BrowserJoinDialog::joinRequested, this, &ChannelListBrowser::join);
    d->open();
}

BrowserJoinDialog::BrowserJoinDialog(QWidget *parent)
    : QDialog(parent)
    , m_name(new QLineEdit(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Unirse a Canal"));
    setAccessibleName(QStringLiteral("Unirse a Canal"));
    auto *v = new QVBoxLayout(this);
    v->addWidget(plainLabel(QStringLiteral("Unirse a Canal"), this, 12, true));
    m_name->setPlaceholderText(QStringLiteral("#canal"));
    m_name->setAccessibleName(QStringLiteral("Nombre del canal"));
    addFieldAction(m_name, new QAction(QStringLiteral("#"), m_name), QLineEdit::LeadingPosition,
                   QStringLiteral("Canal"));
    v->addWidget(m_name);
    auto *problem = new QLabel(this);
    problem->setObjectName(QStringLiteral("joinNameProblem"));
    problem->setStyleSheet(QStringLiteral("color: #c62828;"));
    problem->hide();
    v->addWidget(problem);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *cancel =
        buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    cancel->setAccessibleName(QStringLiteral("Cancelar"));
    QPushButton *join = buttons->addButton(QStringLiteral("Unirse"), QDialogButtonBox::AcceptRole);
    join->setAccessibleName(QStringLiteral("Unirse"));
    join->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, this, [this, problem] {
        const QString text = m_name->text().trimmed();
        if (text.isEmpty())
            return;
        // The dialog stays with what was typed, so it can be put right.
        const QString ch = text.startsWith(u'#') ? text : u'#' + text;
        if (!IrcCodec::isChannelName(ch)) {
            problem->setText(kBadChannelNameText);
            problem->show();
            return;
        }
        accept();
        Q_EMIT joinRequested(text);
    });
    v->addWidget(buttons);
    m_name->setFocus();
}
