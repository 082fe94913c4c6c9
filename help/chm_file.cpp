/*
 * Wraps a CHM file opened with chm_lib and collects, once in the constructor, what help lookups
 * need: the #SYSTEM data, a map from context numbers to existing topic paths, and the parsed
 * contents sitemap. Read and Contains resolve objects by path. TopicOf answers from the map, and
 * DefaultTopic checks that its candidate exists in the file. The object owns the handle and closes
 * it in the destructor.
 */
#include "help/chm_file.h"

#include <chm_lib.h>

namespace klv {

namespace {

// Objects larger than this are not read whole (a damaged directory entry).
constexpr LONGUINT64 kMaxObjectSize = 64u * 1024u * 1024u;

} // namespace

std::unique_ptr<TChmFile> TChmFile::Open(const std::string& path) {
    // A null handle from chm_open returns nullptr, so no object is built from it.
    chmFile* handle = chm_open(path.c_str());
    if (!handle)
        return nullptr;
    return std::unique_ptr<TChmFile>(new TChmFile(handle));
}

TChmFile::TChmFile(chmFile* handle) : m_handle(handle) {
    // Each part is optional: without #SYSTEM, m_system keeps its defaults; without #IVB or
    // #STRINGS there are no contexts.
    if (auto system = Read("/#SYSTEM"))
        m_system = ParseChmSystem(*system);
    const auto ivb = Read("/#IVB");
    const auto strings = Read("/#STRINGS");
    if (ivb && strings) {
        for (const auto& [context, stored] : ParseContextMap(*ivb, *strings)) {
            std::string topic = ResolveStored(stored);
            // Contexts whose stored path resolves to nothing are dropped, so TopicOf gives empty
            // for them.
            if (!topic.empty())
                m_contexts.emplace(context, std::move(topic));
        }
    }
    if (!m_system.ContentsFile.empty())
        if (auto hhc = Read(ChmObjectPath(m_system.ContentsFile)))
            m_contents = ParseSitemap(*hhc);
}

TChmFile::~TChmFile() {
    chm_close(m_handle);
}

std::optional<std::string> TChmFile::Read(const std::string& path) const {
    chmUnitInfo info{};
    if (chm_resolve_object(m_handle, path.c_str(), &info) != CHM_RESOLVE_SUCCESS)
        return std::nullopt;
    // The 64 MiB cap keeps a damaged length from causing a huge allocation.
    if (info.length > kMaxObjectSize)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(info.length), '\0');
    // An empty object returns an empty string, which is distinct from nullopt.
    if (info.length == 0)
        return bytes;
    const LONGINT64 got =
        chm_retrieve_object(m_handle, &info, reinterpret_cast<unsigned char*>(bytes.data()), 0,
                            static_cast<LONGINT64>(info.length));
    // Zero or a negative count is a failure; a shorter positive count is kept and trimmed below.
    if (got <= 0)
        return std::nullopt;
    bytes.resize(static_cast<std::size_t>(got));
    return bytes;
}

bool TChmFile::Contains(const std::string& path) const {
    chmUnitInfo info{};
    return chm_resolve_object(m_handle, path.c_str(), &info) == CHM_RESOLVE_SUCCESS;
}

// Drops leading segments until a path exists. Example: /a/b/c.htm, if not found, tries /b/c.htm,
// then /c.htm, then gives empty.
std::string TChmFile::ResolveStored(const std::string& stored) const {
    std::string path = ChmObjectPath(stored);
    while (!path.empty()) {
        if (Contains(path))
            return path;
        const std::size_t next = path.find('/', 1);
        if (next == std::string::npos)
            break;
        path.erase(0, next);
    }
    return {};
}

std::string TChmFile::TopicOf(int context) const {
    const auto it = m_contexts.find(context);
    return it == m_contexts.end() ? std::string() : it->second;
}

std::string TChmFile::DefaultTopic() const {
    if (!m_system.DefaultTopic.empty()) {
        const std::string path = ChmObjectPath(m_system.DefaultTopic);
        if (Contains(path))
            return path;
    }
    // Falls back to the first contents entry whose Local path exists; empty when there is none.
    for (const TChmTopic& t : m_contents)
        if (!t.Local.empty() && Contains(ChmObjectPath(t.Local)))
            return ChmObjectPath(t.Local);
    return {};
}

} // namespace klv
