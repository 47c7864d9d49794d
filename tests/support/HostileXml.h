#pragma once

#include <string>

namespace HostileXml
{
/** A DOCTYPE for `root` whose entities each hold ten of the one before, so that "&e9;" expands to
    a billion characters from a few hundred bytes. */
inline std::string entityExpansionDoctype (const std::string& root)
{
    std::string doctype = "<!DOCTYPE " + root + " [<!ENTITY e0 \"lol\">";

    for (int i = 1; i < 10; ++i)
    {
        doctype += "<!ENTITY e" + std::to_string (i) + " \"";

        for (int k = 0; k < 10; ++k)
            doctype += "&e" + std::to_string (i - 1) + ";";

        doctype += "\">";
    }

    return doctype + "]>";
}
} // namespace HostileXml
