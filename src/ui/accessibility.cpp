/*
 * Puts open popups into the application's accessible tree and builds accessible names from a
 * caption and a value. install() registers a factory through which Qt obtains the application's
 * interface; that interface looks up the popups anew at each query and numbers them after the
 * ordinary windows. The count, the lookup by index and the reverse lookup must keep to this same
 * numbering.
 */
#include "ui/accessibility.h"

#include <QAccessible>
#include <QAccessibleApplication>
#include <QApplication>
#include <QLabel>
#include <QWidget>

namespace {

bool g_installed = false;

QList<QWidget *> openPopups()
{
    QList<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // An exact match on the window type, so tooltips and dialogs stay out.
        if (w->windowType() == Qt::Popup && w->isVisible())
            out.append(w);
    }
    return out;
}

// The application as Qt describes it, with its open popups after its windows.
class ApplicationWithPopups : public QAccessibleApplication
{
public:
    int childCount() const override
    {
        return QAccessibleApplication::childCount() + int(openPopups().size());
    }

    QAccessibleInterface *child(int index) const override
    {
        const int windows = QAccessibleApplication::childCount();
        if (index < windows)
            return QAccessibleApplication::child(index);
        const QList<QWidget *> popups = openPopups();
        // With two windows and one popup, index 2 is popup 0 and index 3 yields null. The bounds
        // are checked because a menu may have closed since the count was taken.
        const int i = index - windows;
        return i >= 0 && i < popups.size() ? QAccessible::queryAccessibleInterface(popups.at(i))
                                           : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const int found = QAccessibleApplication::indexOfChild(child);
        if (found >= 0 || !child)
            return found;
        // An object that is not a widget casts to null, which is never in the list, so the result
        // is -1.
        const int i = int(openPopups().indexOf(qobject_cast<QWidget *>(child->object())));
        return i < 0 ? -1 : QAccessibleApplication::childCount() + i;
    }
};

QAccessibleInterface *factory(const QString &, QObject *object)
{
    // Null for everything else lets Qt go on to its other factories.
    if (object && object == QCoreApplication::instance())
        return new ApplicationWithPopups;
    return nullptr;
}

} // namespace

namespace AccessiblePopups {

void install()
{
    if (g_installed)
        return;
    g_installed = true;
    // Registered before the query below, which then either builds the new kind or returns an older
    // cached one to be dropped.
    QAccessible::installFactory(factory);
    // An interface made before this one (a test that asked early) would be cached for good.
    if (QAccessibleInterface *old = QAccessible::queryAccessibleInterface(qApp);
        old && !dynamic_cast<ApplicationWithPopups *>(old))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(old));
}

bool installed()
{
    return g_installed;
}

} // namespace AccessiblePopups

namespace AccessibleValues {

QString name(const QString &caption, const QString &value)
{
    const QString v = value.trimmed();
    return v.isEmpty() ? caption : caption + QStringLiteral(": ") + v;
}

void show(QLabel *label, const QString &caption, const QString &value)
{
    // The label shows the value untrimmed; only the spoken name is trimmed.
    label->setText(value);
    label->setAccessibleName(name(caption, value));
}

} // namespace AccessibleValues
