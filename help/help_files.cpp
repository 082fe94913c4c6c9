/*
 * Finds help files and data sheets through IFileSystem, so the lookups can run against any file
 * system given to them; ResolveDataSheet falls back on FindInFolders over the doc folders below
 * the shipped ones.
 */
#include "help/help_files.h"

#include "core/module_attr.h"

namespace klv {

std::optional<std::string> FindInFolders(IFileSystem& fs, const std::vector<std::string>& folders,
                                         std::string_view name) {
    if (name.empty())
        return std::nullopt;
    for (const std::string& folder : folders) {
        if (folder.empty())
            continue;
        std::string path = PathJoin(folder, name);
        if (fs.Exists(path))
            return path;
    }
    return std::nullopt;
}

std::optional<std::string> DataSheetPath(const std::string& docDir, std::string_view modelCode,
                                         std::string_view suffix) {
    const TModuleAttributes* attr = FindModuleAttr(modelCode);
    if (!attr)
        return std::nullopt;
    return PathJoin(docDir, attr->DataSheet + std::string(suffix));
}

std::string ResolveDataSheet(IFileSystem& fs, const std::string& path,
                             const std::vector<std::string>& shippedFolders) {
    if (fs.Exists(path))
        return path;
    // Only '/' separates folders here. Example: "/data/x.pdf" missing, with shipped folder
    // "/opt/klv", checks "/opt/klv/doc/x.pdf".
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::vector<std::string> docFolders;
    for (const std::string& folder : shippedFolders)
        if (!folder.empty())
            docFolders.push_back(PathJoin(folder, "doc"));
    return FindInFolders(fs, docFolders, name).value_or(path);
}

} // namespace klv
