#pragma once

#include <atomic>

/** Reading and writing a setting of the processor the same way whether it is a plain field (the
    message thread's own) or an atomic (one the audio thread reads too), so the code that walks
    the settings (state, editor links) needs one form for both. */
namespace SettingFields
{
template <typename Value>
Value valueOf (const std::atomic<Value>& field)
{
    return field.load();
}

template <typename Value>
Value valueOf (const Value& field)
{
    return field;
}

template <typename Value>
void store (std::atomic<Value>& field, Value value)
{
    field.store (value);
}

template <typename Value>
void store (Value& field, Value value)
{
    field = value;
}
} // namespace SettingFields
