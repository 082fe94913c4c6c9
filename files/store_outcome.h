// The outcome of loading or saving one store file (sysfile.cfg, settings.ini,
// emsg.bin, iplist.txt, memotxt.txt, configuration and description files,
// the label register).
//
// An outcome is data: what happened, to which file, and the system's own
// reason when it gave one. No sentence for the user is composed here; the Qt
// layer turns outcomes into text in the user's language
// (shell/qt_store_messages.h).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace klv {

enum class TStoreOutcomeKind : std::uint8_t {
    // Nothing to report: read, written, or absent where absence is allowed.
    // A missing or wrongly sized store replaced by its default is no failure
    // either; the stores define that as ordinary.
    None,
    // Start-up: the file exists but cannot be read. It may hold the user's
    // data, so it is left unchanged and the run goes on with defaults.
    UnreadKept,
    // The file could not be written (a default at start-up or a save at
    // close). The old file, if any, is left exactly as it was.
    WriteFailed,
    // Close: not written because the file could not be read (at start-up or
    // now); writing would lose what it holds. It is left unchanged.
    NotSavedUnread,
    // A file the user asked for (a configuration, a description, the label
    // register) exists but could not be read; the operation was not done.
    ReadFailed,
};

struct TStoreOutcome {
    TStoreOutcomeKind Kind = TStoreOutcomeKind::None;
    std::string Path;   // the file concerned; empty for None
    std::string Reason; // the system's reason, untranslated; may be empty

    bool Failed() const { return Kind != TStoreOutcomeKind::None; }

    friend bool operator==(const TStoreOutcome&, const TStoreOutcome&) = default;
};

// A store's value at start-up and how it was got. The value is always usable:
// on any failure it is the store's default.
template <class T> struct TStoreLoad {
    T Value{};
    TStoreOutcome Outcome;

    // The file exists but could not be read: the close must not write the
    // run's state (grown from defaults) over what the file may still hold.
    bool Unread() const { return Outcome.Kind == TStoreOutcomeKind::UnreadKept; }
};

// Appends the outcome to the list when it is a failure.
inline void CollectFailure(std::vector<TStoreOutcome>& outcomes, TStoreOutcome outcome) {
    if (outcome.Failed())
        outcomes.push_back(std::move(outcome));
}

} // namespace klv
