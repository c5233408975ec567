#include "screens/moderation/server_reply_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

ServerReplyDialog::ServerReplyDialog(const QString &title, const QList<ServerInfoResult::Row> &rows,
                                     const ChatColours &colours, QWidget *parent)
    : QDialog(parent)
    , m_title(title)
    , m_rows(rows)
{
    setObjectName(QStringLiteral("serverReplyDialog"));
    setWindowTitle(title);
    setAccessibleName(title);
    setModal(true);
    resize(560, rows.isEmpty() ? 180 : 460);
    auto *column = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("ℹ️  ") + title, this);
    QFont hf = heading->font();
    hf.setBold(true);
    hf.setPointSizeF(hf.pointSizeF() * 1.15);
    heading->setFont(hf);
    column->addWidget(heading);
    if (rows.isEmpty()) {
        auto *none = new QLabel(ServerInfoResult::noResultsText(), this);
        none->setObjectName(QStringLiteral("noResults"));
        none->setAlignment(Qt::AlignCenter);
        QFont nf = none->font();
        nf.setItalic(true);
        none->setFont(nf);
        column->addWidget(none, 1);
    } else {
        m_list = new QListWidget(this);
        m_list->setObjectName(QStringLiteral("serverReplyRows"));
        m_list->setAccessibleName(QStringLiteral("Respuesta del servidor"));
        m_list->setWordWrap(true);
        m_list->setSelectionMode(QAbstractItemView::NoSelection);
        const QColor info = colours.primary.isValid() ? colours.primary : QColor(0x1E88E5);
        for (const ServerInfoResult::Row &r : rows) {
            QString icon = QStringLiteral("ℹ️ ");
            QColor colour = info;
            if (r.icon == ServerInfoResult::Icon::Error) {
                icon = QStringLiteral("❌ ");
                colour = QColor(0xF44336);
            } else if (r.icon == ServerInfoResult::Icon::Success) {
                icon = QStringLiteral("✅ ");
                colour = QColor(0x4CAF50);
            }
            auto *item = new QListWidgetItem(icon + r.text, m_list);
            item->setForeground(r.icon == ServerInfoResult::Icon::Info ? m_list->palette().text()
                                                                       : QBrush(colour));
        }
        column->addWidget(m_list, 1);
    }
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *close =
        buttons->addButton(ServerInfoResult::closeText(), QDialogButtonBox::AcceptRole);
    close->setAccessibleName(ServerInfoResult::closeText());
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    column->addWidget(buttons);
}

QStringList ServerReplyDialog::rowTexts() const
{
    QStringList out;
    for (const ServerInfoResult::Row &r : m_rows)
        out.append(r.text);
    return out;
}
