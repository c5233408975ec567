#pragma once

#include <QObject>
#include <type_traits>
#include <utility>

// Shared state that screens watch: a value and a `changed` signal. Screens connect to
// `changed` and rebuild from value().
class StateNotifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void changed();
};

// A notifier holding one value. Every set() replaces the value and tells the watchers; a plain
// value (bool, number) equal to the one held is not a change.
template<typename T> class ValueNotifier : public StateNotifier
{
public:
    explicit ValueNotifier(T initial = T{}, QObject *parent = nullptr)
        : StateNotifier(parent)
        , m_value(std::move(initial))
    {}

    const T &value() const { return m_value; }

    void set(T value)
    {
        if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
            if (value == m_value)
                return;
        }
        m_value = std::move(value);
        Q_EMIT changed();
    }

private:
    T m_value;
};
