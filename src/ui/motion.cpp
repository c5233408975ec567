#include "ui/motion.h"

#include <QApplication>

namespace {

bool g_off = false;

} // namespace

bool UiMotion::animationsOff()
{
    return g_off;
}

void UiMotion::setAnimationsOff(bool off)
{
    // Menus, combo boxes and tooltips: Qt's own animations follow the same switch, back to the
    // platform's choice when it is on again.
    static const bool platformEffects = QApplication::isEffectEnabled(Qt::UI_General);
    const bool changed = g_off != off;
    g_off = off;
    QApplication::setEffectEnabled(Qt::UI_General, off ? false : platformEffects);
    if (changed)
        Q_EMIT changes().changed();
}

void UiMotion::follow(const ValueNotifier<bool> &disabled, QObject *context)
{
    setAnimationsOff(disabled.value());
    QObject::connect(&disabled, &StateNotifier::changed, context,
                     [&disabled] { setAnimationsOff(disabled.value()); });
}

int UiMotion::duration(int ms)
{
    return g_off ? 0 : ms;
}

UiMotionSignal &UiMotion::changes()
{
    static UiMotionSignal signal;
    return signal;
}
