/*
 * Joins a text field with a modal suggestion picker, so a channel can be typed or chosen. The
 * arrow action, a left click and the Down key all lead to openPicker(), which allows one dialog at
 * a time. The dialog's result comes back through its finished signal, which either fills the field
 * and emits picked() or runs the reload callback. The suggestions are not stored here: they are
 * asked for through m_entries whenever they are needed.
 */
#include "login_channel_field.h"

#include "screens/login/login_dialogs.h"
#include "screens/login/login_widgets.h"
#include "ui/theme.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

LoginChannelField::LoginChannelField(std::function<QList<ChannelDirectoryEntry>()> entries,
                                     std::function<void()> reload, QWidget *parent)
    : QWidget(parent)
    , m_entries(std::move(entries))
    , m_reload(std::move(reload))
    , m_field(new QLineEdit(this))
{
    auto *label = new QLabel(QStringLiteral("Canal"), this);
    label->setFont(UiTheme::fontPx(12, QFont::DemiBold));
    label->setForegroundRole(QPalette::PlaceholderText);
    m_field->setObjectName(QStringLiteral("channelField"));
    m_field->setPlaceholderText(QStringLiteral("Escribe o selecciona un canal"));
    m_field->setFont(UiTheme::fontPx(15));
    m_field->setMinimumHeight(42);
    const QColor primary = palette().color(QPalette::Highlight);
    m_field->setAccessibleName(QStringLiteral("Canal"));
    m_field->setAccessibleDescription(m_field->placeholderText());
    addFieldGlyph(m_field, QStringLiteral("#"), primary, QStringLiteral("Canal"));
    m_dropDown = m_field->addAction(LoginGlyphs::icon(QStringLiteral("▾"), primary),
                                    QLineEdit::TrailingPosition);
    m_dropDown->setText(QStringLiteral("Ver canales disponibles"));
    m_dropDown->setToolTip(QStringLiteral("Desplegar"));
    reachableByTab(m_dropDown);
    connect(m_dropDown, &QAction::triggered, this, [this] {
        m_field->setFocus();
        openPicker();
    });
    m_field->installEventFilter(this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(label);
    column->addWidget(m_field);
    // Must follow the creation of m_dropDown, whose visibility it sets.
    refresh();
}

void LoginChannelField::refresh()
{
    // A missing callback counts as no suggestions and hides the arrow.
    const bool any = m_entries && !m_entries().isEmpty();
    m_dropDown->setVisible(any);
}

bool LoginChannelField::eventFilter(QObject *watched, QEvent *event)
{
    // A click into the field opens the suggestions too, once the press is done.
    // Down (or Alt+Down) opens them from the keyboard.
    if (watched == m_field && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down) {
        // Returning true consumes the key, so the line edit does not handle it as well.
        openPicker();
        return true;
    }
    if (watched == m_field && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton)
            QTimer::singleShot(0, this, &LoginChannelField::openPicker);
    }
    return QWidget::eventFilter(watched, event);
}

void LoginChannelField::openPicker()
{
    // The QPointer turns null once the dialog is destroyed, which is what lets the picker open
    // again.
    if (m_dialog)
        return;
    // The reload is started before the dialog is built, because the dialog reads the entries in
    // its constructor.
    if (m_entries && m_entries().isEmpty() && m_reload)
        m_reload();
    auto *dialog = new ChannelPickerDialog(m_entries, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog = dialog;
    // WA_DeleteOnClose defers the deletion to the event loop, so the dialog can still be read in
    // this handler. Closing without a choice or a retry changes nothing.
    connect(dialog, &QDialog::finished, this, [this, dialog](int) {
        if (const std::optional<QString> name = dialog->picked()) {
            m_field->setText(*name);
            m_field->setCursorPosition(int(name->size()));
            m_field->clearFocus();
            Q_EMIT picked(*name);
        } else if (dialog->retryChosen() && m_reload) {
            m_reload();
        }
    });
    // open() returns at once, which is why the result is handled in the lambda above and not after
    // this call.
    dialog->open();
}
