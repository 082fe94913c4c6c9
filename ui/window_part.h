// A part of the configurator's window: a tab, a group, a menu's entries or a
// dialog with the buttons that open it. A part builds its widgets when it is
// made (into the hosts the main window hands it by typed reference), renders
// them from the window state and sets its texts again after a language
// switch. It reaches the core through the program's state and its one hooks
// object, never through another part.
//
// The program registers every part; the main window renders the registry
// after each event and retranslates it after a language switch, in the
// order the parts were registered.
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace klv {

// Runs a forwarded event: the main window passes its Handle, which runs the
// handler and then renders the whole window.
using THandleEvent = std::function<void(const std::function<void()>&)>;

class TWindowPart {
  public:
    virtual ~TWindowPart() = default;
    // Shows the window state; called after every handled event and before
    // every pump of a waiting sequence, so it must be cheap when nothing
    // changed.
    virtual void Render() = 0;
    // Texts that are not tagged with a message id (lists filled from the
    // catalogue, composed captions) set again in the current language.
    virtual void Retranslate() {}
};

class TWindowParts {
  public:
    // The registry owns the part; it lives until the registry is cleared.
    template <class Part> Part& Add(std::unique_ptr<Part> part) {
        Part& ref = *part;
        m_parts.push_back(std::move(part));
        return ref;
    }
    void RenderAll() {
        for (const auto& p : m_parts)
            p->Render();
    }
    void RetranslateAll() {
        for (const auto& p : m_parts)
            p->Retranslate();
    }
    // Takes the parts down in the reverse order of registration, so that a
    // part never outlives one registered before it.
    void Clear() {
        while (!m_parts.empty())
            m_parts.pop_back();
    }
    ~TWindowParts() { Clear(); }
    std::size_t Size() const { return m_parts.size(); }

  private:
    std::vector<std::unique_ptr<TWindowPart>> m_parts;
};

} // namespace klv
