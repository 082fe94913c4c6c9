// What the link menus of the window state show, for tests.
#pragma once

#include <string>
#include <vector>

#include "protocol/configurator.h"

namespace klv::test {

// The captions of the ticked entries of the three submenus.
inline std::vector<std::string> Ticked(const TConfigurator& c) {
    std::vector<std::string> ticked;
    for (const auto* menu : {&c.View.mnVCOM, &c.View.mnMAC, &c.View.mnIPN})
        for (const auto& e : *menu)
            if (e.Checked)
                ticked.push_back(e.Caption);
    return ticked;
}

} // namespace klv::test
