/*
 * Builds the engine's write request from the window's fields.
 */
#include "shell/window_requests.h"

namespace klv {

TWriteRequest WindowWriteRequest(const TConfigurator& c) {
    return {c.View.edModulCustomID, c.Model.Channels, c.View.lbAMIntervallIndex};
}

} // namespace klv
