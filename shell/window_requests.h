// The main window's fields turned into the engine's requests: what a button
// of the window asks the engine to do.
#pragma once

#include "protocol/configurator.h"
#include "protocol/sequences.h"

namespace klv {

// "Modul ueberschreiben": the name field, the editor's channels and the
// interval chosen in the list of the group "Automatische Meldungen".
TWriteRequest WindowWriteRequest(const TConfigurator& c);

} // namespace klv
