#include "people_list_dialogs.h"

#include "ui/painted_row_delegate.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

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

void addTitle(QDialog *d, QVBoxLayout *v, const QString &channel)
{
    const QString title = QStringLiteral("Usuarios en ") + channel;
    d->setWindowTitle(title);
    d->setAccessibleName(title);
    auto *row = new QHBoxLayout;
    QLabel *icon = plainLabel(QStringLiteral("👥"), d, 14);
    icon->setStyleSheet(QStringLiteral("color: #2196F3;"));
    row->addWidget(icon);
    row->addWidget(plainLabel(title, d, 13, true), 1);
    v->addLayout(row);
}

void addClose(QDialog *d, QVBoxLayout *v)
{
    auto *buttons = new QDialogButtonBox(d);
    QPushButton *close = buttons->addButton(QStringLiteral("Cerrar"), QDialogButtonBox::RejectRole);
    close->setAccessibleName(QStringLiteral("Cerrar"));
    close->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
    v->addWidget(buttons);
}

} // namespace

WhoListDialog::WhoListDialog(const QList<PeopleLists::WhoRow> &rows, const QString &channel,
                             const ChatColours &colours, QWidget *parent)
    : QDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    resize(460, 520);
    auto *v = new QVBoxLayout(this);
    addTitle(this, v, channel);
    if (rows.isEmpty()) {
        m_empty = QStringLiteral("No se encontraron usuarios");
        v->addWidget(plainLabel(m_empty, this), 1, Qt::AlignCenter);
    } else {
        m_list = new QListWidget(this);
        m_list->setAccessibleName(QStringLiteral("Usuarios encontrados"));
        m_list->setSelectionMode(QAbstractItemView::NoSelection);
        m_list->setFocusPolicy(Qt::StrongFocus);
        m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // A big channel answers with thousands of entries: painted rows.
        m_list->setItemDelegate(new PaintedRowDelegate(colours.accent, m_list));
        for (const PeopleLists::WhoRow &r : rows) {
            PaintedRow row;
            row.title = r.nick;
            row.lines.append(r.address);
            if (!r.realname.isEmpty())
                row.lines.append(r.realname);
            row.trail = r.status;
            PaintedRowDelegate::setRow(new QListWidgetItem(m_list), row,
                                       QStringList{r.nick, r.address, r.realname, r.status}.join(
                                           QStringLiteral(" | ")));
        }
        v->addWidget(m_list, 1);
    }
    addClose(this, v);
}

QStringList WhoListDialog::shownRows() const
{
    if (!m_list)
        return {m_empty};
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i)
        out.append(m_list->item(i)->text());
    return out;
}

ChannelUsersDialog::ChannelUsersDialog(const QList<PeopleLists::MemberRow> &rows,
                                       const QString &channel, const ChatColours &, QWidget *parent)
    : QDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    resize(360, 520);
    auto *v = new QVBoxLayout(this);
    addTitle(this, v, channel);
    if (rows.isEmpty()) {
        m_rows.append(QStringLiteral("No hay usuarios en este canal"));
        v->addWidget(plainLabel(m_rows.first(), this), 1, Qt::AlignCenter);
    } else {
        auto *scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setAccessibleName(QStringLiteral("Usuarios del canal"));
        auto *body = new QWidget(scroll);
        auto *list = new QVBoxLayout(body);
        for (const PeopleLists::MemberRow &r : rows) {
            auto *h = new QHBoxLayout;
            if (!r.prefix.isEmpty()) {
                QLabel *badge = plainLabel(r.prefix, body, 9, true);
                QColor c(r.colour);
                QColor soft = c;
                soft.setAlphaF(0.2);
                badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 4px;"
                                                    " padding: 1px 5px;")
                                         .arg(c.name(), soft.name(QColor::HexArgb)));
                badge->setObjectName(QStringLiteral("badge"));
                h->addWidget(badge);
            }
            QLabel *nick = plainLabel(r.nick, body, 0, true);
            h->addWidget(nick, 1);
            list->addLayout(h);
            m_rows.append(r.prefix.isEmpty() ? r.nick : r.prefix + u' ' + r.nick);
        }
        list->addStretch(1);
        scroll->setWidget(body);
        v->addWidget(scroll, 1);
    }
    addClose(this, v);
}
