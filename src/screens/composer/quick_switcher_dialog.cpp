/*
 * Lets the user jump to a conversation by typing part of its name. Typing, arrow keys and clicks
 * all work on m_results and m_selected: rebuild() computes the matches and redraws the list from
 * them, and choose() stores the picked name and accepts the dialog. Focus stays in the text field
 * throughout, so the list shows the selection but does not handle the keys.
 */
#include "screens/composer/quick_switcher_dialog.h"

#include "state/composer/quick_switch.h"
#include "ui/dialog_fit.h"
#include "ui/theme.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

QuickSwitcherDialog::QuickSwitcherDialog(const QStringList &candidates,
                                         const QMap<QString, int> &unread, const ColorTheme &theme,
                                         QWidget *parent)
    : QDialog(parent)
    , m_candidates(candidates)
    , m_unread(unread)
    , m_theme(theme)
{
    setWindowTitle(QStringLiteral("Saltar a canal o privado"));
    setAccessibleName(windowTitle());
    setMaximumSize(460, 460);
    // Above the middle of the window, where the eye is.
    DialogFit::setVerticalAlignment(this, -0.6);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(QStringLiteral("Saltar a canal o privado…"));
    m_field->setAccessibleName(QStringLiteral("Saltar a canal o privado"));
    // Up and Down arrive at the field, which has the focus; the filter turns them into moves in
    // the list.
    m_field->installEventFilter(this);
    layout->addWidget(m_field);
    m_list = new QListWidget(this);
    m_list->setAccessibleName(QStringLiteral("Conversaciones que coinciden"));
    m_list->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_list, 1);
    m_empty = new QLabel(QStringLiteral("Sin resultados"), this);
    m_empty->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(m_empty);
    auto *footer =
        new QLabel(QStringLiteral("↑↓ para moverte · Enter para ir · Esc para cerrar"), this);
    QFont f = footer->font();
    f.setPixelSize(11);
    footer->setFont(f);
    layout->addWidget(footer);
    // Each edit goes back to the first match, since the old position would point at an unrelated
    // name. textEdited reports user edits, not setText().
    connect(m_field, &QLineEdit::textEdited, this, [this] {
        m_selected = 0;
        rebuild();
    });
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        if (!m_results.isEmpty())
            choose(m_selected);
    });
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { choose(m_list->row(item)); });
    rebuild();
    m_field->setFocus();
}

bool QuickSwitcherDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress && !m_results.isEmpty()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const int n = int(m_results.size());
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            // The selection wraps at both ends. With 3 results, Down from 2 gives 3 % 3 = 0, and
            // Up from 0 gives (0 + 3 - 1) % 3 = 2; adding n keeps the value from going negative.
            m_selected = key == Qt::Key_Down ? (m_selected + 1) % n : (m_selected + n - 1) % n;
            rebuild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void QuickSwitcherDialog::rebuild()
{
    m_results = QuickSwitch::results(m_field->text(), m_candidates, m_unread);
    if (m_selected >= m_results.size())
        m_selected = 0;
    m_list->clear();
    for (const QString &name : std::as_const(m_results)) {
        const int count = m_unread.value(name);
        auto *item = new QListWidgetItem(
            (name.startsWith(u'#') ? QStringLiteral("# ") : QStringLiteral("👤 ")) + name +
                (count > 0 ? QStringLiteral("   %1").arg(count) : QString()),
            m_list);
        // Screen readers get words in place of the symbol and bare number: "ana" with 2 unread
        // shows as "👤 ana   2" and is read as "ana, 2 sin leer".
        item->setData(Qt::AccessibleTextRole,
                      count > 0 ? QStringLiteral("%1, %2 sin leer").arg(name).arg(count) : name);
    }
    if (!m_results.isEmpty())
        m_list->setCurrentRow(m_selected);
    m_list->setVisible(!m_results.isEmpty());
    m_empty->setVisible(m_results.isEmpty());
}

void QuickSwitcherDialog::choose(int row)
{
    if (row < 0 || row >= m_results.size())
        return;
    m_chosen = m_results.at(row);
    accept();
}
