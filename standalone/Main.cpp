// The standalone program's entry point.

#include "standalone/CrashHandler.h"
#include "standalone/OrvelonStandaloneApplication.h"

namespace
{
juce::JUCEApplicationBase* createApplicationInstance()
{
    return new OrvelonStandaloneApplication();
}
} // namespace

int main (int argc, char* argv[])
{
    CrashHandler::install();
    // JUCE's main calls through this pointer to create the application object, so it has to be set
    // before the call below.
    juce::JUCEApplicationBase::createInstance = &createApplicationInstance;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
