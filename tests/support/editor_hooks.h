// The configurator's hooks pointed at a channel editor, as the program wires
// them, for tests that run the panels without the program.
#pragma once

#include "editing/channel_panel.h"
#include "shell/display_hooks.h"

namespace klv::test {

class EditorHooks {
  public:
    EditorHooks(TConfigurator& c, TChannelEditor& editor) : m_c(c) {
        hooks.ChannelPanels = &editor;
        c.SetHooks(hooks);
    }
    ~EditorHooks() { m_c.SetHooks(DefaultDisplayHooks()); }
    EditorHooks(const EditorHooks&) = delete;
    EditorHooks& operator=(const EditorHooks&) = delete;

    TDisplayHooks hooks;

  private:
    TConfigurator& m_c;
};

} // namespace klv::test
