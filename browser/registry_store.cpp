/*
 * Keeps a tree of registry keys in memory and moves it to and from a text file in registry-export
 * form. Each key sits in a map under its lower-cased path with trailing backslashes trimmed, and
 * each value sits under its lower-cased name, so lookups ignore case while Serialize writes the
 * spelling first stored. Parse and Load rebuild the map from text and clear it on any error; Save
 * writes a temporary file, syncs it and renames it over the target. ModifyRegistry joins these
 * under an exclusive lock on a sibling .lock file: it loads, applies the change, and saves only if
 * the load succeeded and the change returned true.
 */
#include "browser/registry_store.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace rt417 {

namespace {

// Only ASCII letters are folded; other bytes, including those of multi-byte UTF-8 letters, pass
// unchanged, so "É" and "é" name different keys.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Drops every trailing backslash, so "A\B\" and "A\B" are the same key; a key made only of
// backslashes trims to empty.
std::string_view TrimKey(std::string_view key) {
    while (!key.empty() && key.back() == '\\')
        key.remove_suffix(1);
    return key;
}

// Escapes backslash, quote, newline, return, tab and zero so that each value stays on one line;
// ReadQuoted reverses exactly these six escapes.
void AppendQuoted(std::string& out, std::string_view s) {
    out.push_back('"');
    for (char c : s) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\0':
            out += "\\0";
            break;
        default:
            out.push_back(c);
        }
    }
    out.push_back('"');
}

// A quoted text at s[pos]; pos moves past it. nullopt when malformed.
std::optional<std::string> ReadQuoted(std::string_view s, std::size_t& pos) {
    if (pos >= s.size() || s[pos] != '"')
        return std::nullopt;
    std::string out;
    for (++pos; pos < s.size(); ++pos) {
        const char c = s[pos];
        if (c == '"') {
            ++pos;
            return out;
        }
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        // A backslash as the last character leaves the escape unfinished, so the text is
        // malformed.
        if (++pos >= s.size())
            return std::nullopt;
        switch (s[pos]) {
        case '\\':
            out.push_back('\\');
            break;
        case '"':
            out.push_back('"');
            break;
        case 'n':
            out.push_back('\n');
            break;
        case 'r':
            out.push_back('\r');
            break;
        case 't':
            out.push_back('\t');
            break;
        case '0':
            out.push_back('\0');
            break;
        // Only the six escapes that AppendQuoted writes are accepted; any other is malformed.
        default:
            return std::nullopt;
        }
    }
    // Reaching the end of the line without a closing quote is malformed.
    return std::nullopt;
}

} // namespace

std::filesystem::path TRegistryStore::DefaultPath() {
    // A non-empty RT417_REGISTRY wins outright; an empty one counts as unset.
    if (const char* env = std::getenv(kRegistryEnv); env && *env)
        return env;
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".config";
    else
        base = std::filesystem::temp_directory_path();
    // With neither XDG_CONFIG_HOME nor HOME set, the file goes under the system temp folder, e.g.
    // /tmp/rt417/registry.reg.
    return base / "rt417" / "registry.reg";
}

bool TRegistryStore::KeyExists(std::string_view key) const {
    return m_keys.count(Lower(TrimKey(key))) != 0;
}

void TRegistryStore::CreateKey(std::string_view key) {
    key = TrimKey(key);
    // Registers each prefix up to a backslash, then the whole key: for "A\B\C" the finds give "A",
    // then "A\B", then, once find returns npos, "A\B\C". Searching from at + 1 skips the backslash
    // just found. An existing entry keeps the spelling it was first created with.
    for (std::size_t at = 0; at != std::string_view::npos;) {
        at = key.find('\\', at + 1);
        const std::string_view prefix = key.substr(0, at);
        auto& k = m_keys[Lower(prefix)];
        if (k.Path.empty())
            k.Path = std::string(prefix);
    }
}

void TRegistryStore::SetValue(std::string_view key, std::string_view name, std::string_view value) {
    CreateKey(key);
    // Key and value names are both stored lower-cased, so setting "Foo" after "FOO" replaces the
    // value and takes the new spelling.
    m_keys[Lower(TrimKey(key))].Values[Lower(name)] = {std::string(name), std::string(value)};
}

std::optional<std::string> TRegistryStore::Value(std::string_view key,
                                                 std::string_view name) const {
    const auto k = m_keys.find(Lower(TrimKey(key)));
    if (k == m_keys.end())
        return std::nullopt;
    const auto v = k->second.Values.find(Lower(name));
    if (v == k->second.Values.end())
        return std::nullopt;
    return v->second.Data;
}

void TRegistryStore::DeleteTree(std::string_view key) {
    const std::string k = Lower(TrimKey(key));
    // Matching on k plus a backslash keeps sibling keys that only share the prefix: deleting "A\B"
    // leaves "A\BC".
    const std::string children = k + "\\";
    for (auto it = m_keys.begin(); it != m_keys.end();) {
        if (it->first == k || it->first.compare(0, children.size(), children) == 0)
            it = m_keys.erase(it);
        else
            ++it;
    }
}

std::vector<std::string> TRegistryStore::SubKeys(std::string_view key) const {
    const std::string children = Lower(TrimKey(key)) + "\\";
    std::vector<std::string> out;
    // A direct child starts with the key plus a backslash and has no later backslash. Its name is
    // cut from the stored spelling; this works because folding keeps the length.
    for (const auto& [lower, k] : m_keys)
        if (lower.compare(0, children.size(), children) == 0 &&
            lower.find('\\', children.size()) == std::string::npos)
            out.push_back(k.Path.substr(children.size()));
    return out;
}

std::string TRegistryStore::Serialize() const {
    // Keys come out in the order of their lower-case paths, so a parent precedes its children.
    // Each key's default value is written first as @=, and named values follow in lower-case name
    // order.
    std::string out = "; per-user component registry\n";
    for (const auto& [lower, k] : m_keys) {
        out += "\n[" + k.Path + "]\n";
        if (const auto d = k.Values.find(""); d != k.Values.end()) {
            out += "@=";
            AppendQuoted(out, d->second.Data);
            out += '\n';
        }
        for (const auto& [name, v] : k.Values) {
            if (name.empty())
                continue;
            AppendQuoted(out, v.Name);
            out += '=';
            AppendQuoted(out, v.Data);
            out += '\n';
        }
    }
    return out;
}

TRegistryOutcome TRegistryStore::Parse(std::string_view text) {
    // The map is cleared here and again by fail, so a malformed text never leaves a partial
    // registry.
    m_keys.clear();
    std::string current;
    bool haveKey = false;
    auto fail = [this] {
        m_keys.clear();
        return TRegistryOutcome::Malformed;
    };
    while (!text.empty()) {
        const auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // The last line may lack a newline; CRLF line ends are accepted by dropping the carriage
        // return.
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Blank lines and lines starting with ; or # are comments.
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[') {
            // A header needs at least one character between the brackets.
            if (line.back() != ']' || line.size() < 3)
                return fail();
            current = std::string(TrimKey(line.substr(1, line.size() - 2)));
            // Every step of a key path has a name: no leading or doubled
            // backslash (such a key could not be written back as it was read).
            if (current.empty() || current[0] == '\\' || current.find("\\\\") != std::string::npos)
                return fail();
            CreateKey(current);
            haveKey = true;
            continue;
        }
        // A value line before any [key] header has no key to belong to.
        if (!haveKey)
            return fail();
        std::size_t pos = 0;
        std::string name;
        // @ stands for the default value, stored under the empty name.
        if (line[0] == '@') {
            pos = 1;
        } else {
            auto n = ReadQuoted(line, pos);
            if (!n)
                return fail();
            name = std::move(*n);
        }
        if (pos >= line.size() || line[pos] != '=')
            return fail();
        ++pos;
        auto value = ReadQuoted(line, pos);
        // Nothing may follow the closing quote of the value, not even spaces.
        if (!value || pos != line.size())
            return fail();
        SetValue(current, name, *value);
    }
    return TRegistryOutcome::Ok;
}

TRegistryOutcome TRegistryStore::Load(const std::filesystem::path& file) {
    m_keys.clear();
    std::error_code ec;
    // Only a file known to be absent reads as an empty registry. An error while checking gives
    // Unreadable, and ModifyRegistry then does not save.
    if (!std::filesystem::exists(file, ec))
        return ec ? TRegistryOutcome::Unreadable : TRegistryOutcome::Ok;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return TRegistryOutcome::Unreadable;
    std::ostringstream buf;
    buf << in.rdbuf();
    if (in.bad())
        return TRegistryOutcome::Unreadable;
    return Parse(buf.str());
}

TRegistryOutcome TRegistryStore::Save(const std::filesystem::path& file) const {
    std::error_code ec;
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    // The temporary name carries the process id, so two processes saving at once never write into
    // the same temporary file.
    const std::filesystem::path temp =
        file.string() + ".new" + std::to_string(static_cast<long>(::getpid()));
    const std::string text = Serialize();
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return TRegistryOutcome::WriteFailed;
    std::size_t done = 0;
    bool ok = true;
    // write may take only part of the text, so the loop runs until all is written; a zero or
    // negative return stops it.
    while (ok && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        ok = n > 0;
        if (ok)
            done += static_cast<std::size_t>(n);
    }
    // ok is combined after each call, so fsync and close run even after a failed write. The data
    // reaches the disk before the rename makes it the registry.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok)
        std::filesystem::rename(temp, file, ec);
    // On any failure the temporary file is removed and the old registry file is left untouched.
    if (!ok || ec) {
        std::filesystem::remove(temp, ec);
        return TRegistryOutcome::WriteFailed;
    }
    return TRegistryOutcome::Ok;
}

TRegistryOutcome ModifyRegistry(const std::filesystem::path& file,
                                const std::function<bool(TRegistryStore&)>& change) {
    std::error_code ec;
    // The folder is created here as well because the lock file lives beside the registry file; a
    // failure shows up when the lock is opened.
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    const std::string lockName = file.string() + ".lock";
    // The lock is a separate file because Save replaces the registry by rename, and a lock held on
    // the old file would not cover the new one.
    const int lock = ::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0)
        return TRegistryOutcome::WriteFailed;
    ::flock(lock, LOCK_EX);
    TRegistryStore store;
    TRegistryOutcome outcome = store.Load(file);
    // A file that cannot be read is never overwritten: its entries would be lost.
    if (outcome == TRegistryOutcome::Ok && change(store))
        outcome = store.Save(file);
    ::flock(lock, LOCK_UN);
    ::close(lock);
    return outcome;
}

} // namespace rt417
