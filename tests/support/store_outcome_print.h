// Readable store outcomes in test failure messages.
#pragma once

#include "files/store_outcome.h"

#include <ostream>

namespace klv {

// Maps each kind to the name of its enumerator, and gives "?" for any value that matches none of
// the listed cases.
inline const char* KindName(TStoreOutcomeKind kind) {
    switch (kind) {
    case TStoreOutcomeKind::None:
        return "None";
    case TStoreOutcomeKind::UnreadKept:
        return "UnreadKept";
    case TStoreOutcomeKind::WriteFailed:
        return "WriteFailed";
    case TStoreOutcomeKind::NotSavedUnread:
        return "NotSavedUnread";
    case TStoreOutcomeKind::ReadFailed:
        return "ReadFailed";
    }
    return "?";
}

// GoogleTest finds PrintTo overloads by argument-dependent lookup in this namespace and uses them
// for values in failure messages.
inline void PrintTo(TStoreOutcomeKind kind, std::ostream* os) {
    *os << KindName(kind);
}

// Prints as {Kind, "Path", "Reason"}, writing path and reason between quotes as they are, without
// escaping.
inline void PrintTo(const TStoreOutcome& o, std::ostream* os) {
    *os << "{" << KindName(o.Kind) << ", \"" << o.Path << "\", \"" << o.Reason << "\"}";
}

} // namespace klv
