// The rules the store files share, written once.
//
// Start-up (LoadStoreFile):
//
//   is the file the store?  (exists, and of the store's size when it has one)
//     yes -> read it
//            cannot read  -> UnreadKept: left unchanged, defaults used
//            taken        -> done
//            not taken    -> as "no" (a decoder that refuses the content)
//     no  -> the default content, when the store has one, written as a new
//            file (WriteFailed when that fails); defaults used
//
// A file of the wrong size is never read: only a file that could be the
// store is protected when it cannot be read; anything else is replaced.
//
// Close, for a store updated in place (settings.ini, the iplist.txt merge):
// ReadStoreForUpdate reads what is there so that the new content keeps it; a
// file that exists but cannot be read must not be written over.
#pragma once

#include "files/store_outcome.h"
#include "ports/file_system.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace klv {

struct TStoreFileRules {
    // The only size a file can have to be the store; nullopt: any size.
    std::optional<std::int64_t> ExactSize;
    // Written when the file is not the store (missing, wrong size, content
    // not taken); nullopt: nothing is written, the store is optional.
    std::optional<Bytes> DefaultContent;
};

// Takes the content of the file into the caller's value; false when the
// content is not the store (the caller's value must then stay the default).
using TStoreTake = std::function<bool(std::string_view content)>;

// Start-up: see the header comment. take is called at most once.
TStoreOutcome LoadStoreFile(IFileSystem& fs, const std::string& path, const TStoreFileRules& rules,
                            const TStoreTake& take);

// Replaces the file as a whole; WriteFailed with the system's reason when
// that fails (the old file stays as it was).
TStoreOutcome WriteStoreFile(IFileSystem& fs, const std::string& path, std::string_view bytes);

// Close, before updating a store in place. Content is nullopt when the file
// does not exist (no failure); when it exists but cannot be read, Outcome is
// NotSavedUnread and the caller writes nothing.
struct TStoreUpdateRead {
    std::optional<Bytes> Content;
    TStoreOutcome Outcome;
};
TStoreUpdateRead ReadStoreForUpdate(IFileSystem& fs, const std::string& path);

// Close: the outcome for a store that was not read at start-up and is
// therefore not written.
TStoreOutcome NotSavedBecauseUnread(const std::string& path);

} // namespace klv
