#include "files/store_file.h"

namespace klv {

TStoreOutcome LoadStoreFile(IFileSystem& fs, const std::string& path, const TStoreFileRules& rules,
                            const TStoreTake& take) {
    const bool candidate =
        rules.ExactSize ? fs.Exists(path) && fs.Size(path) == *rules.ExactSize : fs.Exists(path);
    if (candidate) {
        const auto content = fs.ReadAll(path);
        if (!content) {
            // The file may well hold the user's data: a default written over
            // it would lose that for good.
            return {TStoreOutcomeKind::UnreadKept, path, {}};
        }
        // The size may have changed since it was asked for; the decoder
        // checks it again and may refuse.
        if (take(*content))
            return {};
    }
    if (!rules.DefaultContent)
        return {};
    return WriteStoreFile(fs, path, *rules.DefaultContent);
}

TStoreOutcome WriteStoreFile(IFileSystem& fs, const std::string& path, std::string_view bytes) {
    std::string reason = fs.WriteAtomic(path, bytes);
    if (reason.empty())
        return {};
    return {TStoreOutcomeKind::WriteFailed, path, std::move(reason)};
}

TStoreUpdateRead ReadStoreForUpdate(IFileSystem& fs, const std::string& path) {
    if (!fs.Exists(path))
        return {};
    auto content = fs.ReadAll(path);
    if (!content)
        return {std::nullopt, NotSavedBecauseUnread(path)};
    return {std::move(content), {}};
}

TStoreOutcome NotSavedBecauseUnread(const std::string& path) {
    return {TStoreOutcomeKind::NotSavedUnread, path, {}};
}

} // namespace klv
