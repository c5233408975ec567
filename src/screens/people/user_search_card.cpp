/*
 * Builds the user search card and keeps it in step with a shared UserSearch. Enter, the search
 * button and the lens icon inside the field lead to the same searchUser() call with the field's
 * current text. The card holds no search state of its own: UserSearch::changed triggers refresh(),
 * which reads the state back and redraws the button, spinner and error line. The search is held by
 * reference, so it has to outlive the card.
 */
#include "user_search_card.h"

#include "screens/chat/chat_widgets.h"
#include "state/people/user_search.h"
#include "ui/drawn_icon.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

UserSearchCard::UserSearchCard(UserSearch &search, const ChatColours &colours, QWidget *parent)
    : QFrame(parent)
    , m_search(search)
    , m_field(new QLineEdit(this))
    , m_button(new QPushButton(QStringLiteral("🔍"), this))
    , m_spinner(new SpinnerWidget(20, m_button))
    , m_error(new QLabel(this))
{
    setObjectName(QStringLiteral("userSearchCard"));
    setAccessibleName(QStringLiteral("Buscar Usuario"));
    // The selector names this one frame. QLabel derives from QFrame, so a bare QFrame rule would
    // also paint the title and error labels.
    setStyleSheet(QStringLiteral("QFrame#userSearchCard { background: %1; border-radius: 12px; }")
                      .arg(colours.surface.name()));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(16, 16, 16, 16);
    v->setSpacing(0);
    auto *title = new QLabel(QStringLiteral("Buscar Usuario"), this);
    QFont tf = title->font();
    tf.setPointSizeF(13.5);
    tf.setBold(true);
    title->setFont(tf);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(colours.text.name()));
    v->addWidget(title);
    v->addSpacing(12);

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_field->setPlaceholderText(QStringLiteral("Nick del usuario..."));
    m_field->setAccessibleName(QStringLiteral("Nick del usuario"));
    // The pixmap is made in device pixels, 36 x 36 at a ratio of 2, and the ratio is set before
    // painting, so the 18 x 18 rectangle still covers it all.
    const QIcon lens = drawnIcon(18, [](QIcon &into, qreal dpr) {
        QPixmap pm(QSize(18, 18) * dpr);
        pm.setDevicePixelRatio(dpr);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.drawText(QRect(0, 0, 18, 18), Qt::AlignCenter, QStringLiteral("🔍"));
        p.end();
        into.addPixmap(pm);
    });
    QAction *lensAction = m_field->addAction(lens, QLineEdit::LeadingPosition);
    lensAction->setText(QStringLiteral("Buscar"));
    connect(lensAction, &QAction::triggered, this,
            [this] { m_search.searchUser(m_field->text()); });
    // QLineEdit creates the tool button for an action itself, so it can only be found and named
    // after addAction().
    for (QToolButton *b : m_field->findChildren<QToolButton *>())
        b->setAccessibleName(QStringLiteral("Buscar"));
    m_field->setMinimumHeight(48);
    m_field->setStyleSheet(
        QStringLiteral("QLineEdit { color: %1; border: 1px solid %2; border-radius: 8px;"
                       " padding: 0 10px; }")
            .arg(colours.text.name(),
                 ChatColours::withAlpha(colours.primary, 0.3).name(QColor::HexArgb)));
    row->addWidget(m_field, 1);
    m_button->setFixedSize(48, 48);
    m_button->setAccessibleName(QStringLiteral("Buscar usuario"));
    m_button->setToolTip(QStringLiteral("Buscar usuario"));
    m_button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                       " border-radius: 8px; font-size: 18px; }"
                       "QPushButton:disabled { background: %2; }")
            .arg(colours.primary.name(),
                 ChatColours::withAlpha(colours.primary, 0.5).name(QColor::HexArgb)));
    m_spinner->setColour(Qt::white);
    // The spinner is a child of the button, outside any layout. 14 centres it: (48 - 20) / 2.
    m_spinner->move(14, 14);
    m_spinner->hide();
    row->addWidget(m_button);
    v->addLayout(row);

    m_error->setStyleSheet(QStringLiteral("color: #F44336; margin-top: 8px;"));
    m_error->setWordWrap(true);
    m_error->hide();
    v->addWidget(m_error);

    auto run = [this] { m_search.searchUser(m_field->text()); };
    connect(m_field, &QLineEdit::returnPressed, this, run);
    connect(m_button, &QPushButton::clicked, this, run);
    connect(&m_search, &UserSearch::changed, this, &UserSearchCard::refresh);
    // The first call shows a search that was already running, or an error already present, when
    // the card was built.
    refresh();
}

void UserSearchCard::refresh()
{
    const bool searching = m_search.isSearching();
    m_button->setEnabled(!searching);
    // The symbol is cleared during a search because the spinner sits on the same spot.
    m_button->setText(searching ? QString() : QStringLiteral("🔍"));
    m_button->setToolTip(searching ? QStringLiteral("Buscando…")
                                   : QStringLiteral("Buscar usuario"));
    m_spinner->setVisible(searching);
    m_error->setText(m_search.errorText());
    m_error->setVisible(!m_search.errorText().isEmpty());
}
