// A compiled help file (CHM) opened through chmlib: its objects by path, the
// context numbers with their topics, the default topic and the contents.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "help/chm_index.h"

struct chmFile;

namespace klv {

class TChmFile {
  public:
    // nullptr when the file is missing or is no CHM file.
    static std::unique_ptr<TChmFile> Open(const std::string& path);
    ~TChmFile();
    TChmFile(const TChmFile&) = delete;
    TChmFile& operator=(const TChmFile&) = delete;

    // The content of an object ("/start.html"); nullopt when there is none.
    std::optional<std::string> Read(const std::string& path) const;
    bool Contains(const std::string& path) const;

    // The topic of a context number as an object path; empty when the file
    // maps no topic to it or the topic is not in the file.
    std::string TopicOf(int context) const;
    const std::map<int, std::string>& Contexts() const { return m_contexts; }
    std::string DefaultTopic() const;
    const std::string& Title() const { return m_system.Title; }
    const std::vector<TChmTopic>& Contents() const { return m_contents; }

  private:
    explicit TChmFile(chmFile* handle);
    // A topic path as stored (some compilers store the path they read the
    // file from): the longest tail of it that names an object in the file.
    std::string ResolveStored(const std::string& stored) const;

    chmFile* m_handle;
    TChmSystem m_system;
    std::map<int, std::string> m_contexts;
    std::vector<TChmTopic> m_contents;
};

} // namespace klv
