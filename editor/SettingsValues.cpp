#include "editor/SettingsValues.h"

namespace
{
// Set only while members() builds its list from a prototype bundle.
std::vector<SettingsValues::Member>* membersBeingCollected = nullptr;
} // namespace

juce::Value SettingsValues::named (juce::Value SettingsValues::*member, const char* name, const juce::var& initial)
{
    if (membersBeingCollected != nullptr)
        membersBeingCollected->push_back ({ name, member });

    return juce::Value (initial);
}

const std::vector<SettingsValues::Member>& SettingsValues::members()
{
    // Each member's initialiser names it; building one bundle therefore lists them all, in order.
    static const std::vector<Member> list = []
    {
        std::vector<Member> collected;
        membersBeingCollected = &collected;
        {
            const SettingsValues prototype;
        }
        membersBeingCollected = nullptr;
        return collected;
    }();

    return list;
}

juce::Value* SettingsValues::findValue (const juce::String& name)
{
    for (const auto& member : members())
        if (name == member.name)
            return &(this->*member.value);

    return nullptr;
}
